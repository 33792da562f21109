function h = kavrimo_draw_match(ax, o)
%KAVRIMO_DRAW_MATCH kavrimo_plot('match'): a matched record's spectrum and the original's against the target, or the records.
  if (nargin == 0)
    h = {
      'Match',  [],         'any',    []
      'Record', [],         'any',    []
      'Show',   'spectra',  'choice', {'spectra', 'acceleration', 'velocity', 'displacement'}
    };
    return;
  end
  M = o.Match;
  if (~isstruct(M) || ~isscalar(M) || ~all(isfield(M, {'record', 'dt', 'periods', 'target', 'original', 'spectrum', 'misfit'})))
    error('kavrimo:optionValue', 'kavrimo_plot: the value of option ''Match'' must be what kavrimo_match returns');
  end
  hold(ax, 'on');
  if (strcmp(o.Show, 'spectra'))
    T = M.periods(:);
    h.target = plot(ax, T, M.target, '-', 'color', [0.8 0.1 0.1], 'linewidth', 3);
    h.original = plot(ax, T, M.original, 'o-', 'color', [0.6 0.6 0.6], 'linewidth', 0.8);
    h.matched = plot(ax, T, M.spectrum, '.-', 'color', [0 0 0.8], 'linewidth', 1.5);
    set(ax, 'xscale', 'log', 'yscale', 'log');
    xlim(ax, [min(T) max(T)]);
    grid(ax, 'on');
    box(ax, 'on');
    xlabel(ax, 'Period T (s)');
    ylabel(ax, sprintf('%s (g), %g %% damping', upper(M.quantity), 100 * M.damping), 'interpreter', 'none');
    title(ax, sprintf('Matched in %d iterations: largest misfit %.1f %% before, %.1f %% after', M.iterations, ...
                      100 * max(abs(M.misfit(1, :))), 100 * max(abs(M.misfit(end, :)))), 'interpreter', 'none');
    h.legend = legend(ax, [h.target, h.original, h.matched], {'target', 'original', 'matched'}, ...
                      'location', 'southwest');
    return;
  end
  x = o.Record;
  if (~isempty(x) && (~isa(x, 'double') || numel(x) ~= numel(M.record)))
    error('kavrimo:optionValue', 'kavrimo_plot: the value of option ''Record'' must be the original record, %d samples', numel(M.record));
  end
  dt = M.dt;
  n = numel(M.record);
  t = (1:n)' * dt;
  integrate = @(a) dt * cumsum(([0; a(1:end - 1)] + a) / 2);
  histories = {x(:), M.record(:)};
  steps = find(strcmp(o.Show, {'acceleration', 'velocity', 'displacement'})) - 1;
  for k = 1:steps
    histories = cellfun(@(a) integrate(a), histories, 'UniformOutput', false);
  end
  % In g, as kavrimo_read gives records: velocity in cm/s, displacement in cm.
  factors = [1 980.665 980.665];
  histories = cellfun(@(a) factors(steps + 1) * a, histories, 'UniformOutput', false);
  units = {'acceleration (g)', 'velocity (cm/s)', 'displacement (cm)'};
  h.original = [];
  if (~isempty(x))
    h.original = plot(ax, t, histories{1}, '-', 'color', [0.6 0.6 0.6]);
  end
  h.matched = plot(ax, t, histories{2}, '-', 'color', [0 0 0.8]);
  xlim(ax, [t(1) t(end)]);
  grid(ax, 'on');
  box(ax, 'on');
  xlabel(ax, 'time (s)');
  ylabel(ax, units{steps + 1}, 'interpreter', 'none');
  names = {'matched'};
  shown = h.matched;
  if (~isempty(x))
    names = {'original', 'matched'};
    shown = [h.original, h.matched];
  end
  h.legend = legend(ax, shown, names, 'location', 'northeast');
end
