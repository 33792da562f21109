function h = kavrimo_draw_suite(ax, o)
%KAVRIMO_DRAW_SUITE kavrimo_plot('suite'): scaled spectra, their mean, the target, its fraction, the range.
  if (nargin == 0)
    h = {
      'Suite',    [], 'any',    []
      'Target',   [], 'any',    []
      'Fraction', [], 'number', [0 Inf]
      'Check',    [], 'any',    []
    };
    return;
  end
  s = o.Suite;
  if (~isstruct(s) || ~isscalar(s) || ~all(isfield(s, {'periods', 'sa', 'factor', 'measure'})))
    error('kavrimo:optionValue', 'kavrimo_plot: the value of option ''Suite'' must be what kavrimo_scale or kavrimo_select returns');
  end
  t = o.Target;
  if (~isstruct(t) || ~isscalar(t) || ~isfield(t, 'sa') || ~isa(t.sa, 'function_handle'))
    error('kavrimo:optionValue', 'kavrimo_plot: the value of option ''Target'' must be what kavrimo_target returns');
  end
  fraction = o.Fraction;
  if (isempty(fraction))
    fraction = 0.9;
    if (isfield(s, 'fraction'))
      fraction = s.fraction;
    end
  end
  range = s.range;
  if (~isempty(o.Check))
    range = o.Check.range;
  end
  T = s.periods(:);
  shown = T > 0 & T >= t.range(1) & T <= t.range(2);
  T = T(shown);
  used = ~any(isnan(s.factor), 2);
  Y = s.sa(shown, used);
  average = mean(Y, 2);
  want = t.sa(T);
  top = 1.6 * max([Y(:); want(:)]);
  bottom = max(min([Y(:); want(:)]) / 1.6, top * 1e-4);
  hold(ax, 'on');
  % The range first, so that the curves are drawn over it.
  h.range = patch(ax, [range(1) range(2) range(2) range(1)], [bottom bottom top top], [0.88 0.92 0.97], ...
                  'edgecolor', 'none');
  h.records = plot(ax, T, Y, '-', 'color', [0.6 0.6 0.6], 'linewidth', 0.6);
  h.mean = plot(ax, T, average, '-', 'color', [0 0 0], 'linewidth', 2.5);
  h.target = plot(ax, T, want, '-', 'color', [0.8 0.1 0.1], 'linewidth', 2);
  h.fraction = plot(ax, T, fraction * want, '--', 'color', [0.8 0.1 0.1], 'linewidth', 1.5);
  set(ax, 'xscale', 'log', 'yscale', 'log', 'layer', 'top');
  xlim(ax, [min(T) max(T)]);
  ylim(ax, [bottom top]);
  grid(ax, 'on');
  box(ax, 'on');
  xlabel(ax, 'Period T (s)');
  ylabel(ax, sprintf('%s PSA (g), %g %% damping', s.measure, 100 * s.damping), 'interpreter', 'none');
  title(ax, sprintf('%d scaled records (%s) against the target (%s)', nnz(used), s.measure, t.code), 'interpreter', 'none');
  h.legend = legend(ax, [h.records(1), h.mean, h.target, h.fraction, h.range], ...
                    {'scaled records', sprintf('mean of %d', nnz(used)), 'target', ...
                     sprintf('%g %% of the target', 100 * fraction), ...
                     sprintf('period range %g to %g s', range(1), range(2))}, ...
                    'location', 'southwest', 'interpreter', 'none');
end
