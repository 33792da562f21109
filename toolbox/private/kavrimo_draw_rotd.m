function h = kavrimo_draw_rotd(ax, o)
%KAVRIMO_DRAW_ROTD kavrimo_plot('rotd'): a pair's components, RotD percentiles, GMRotD and GMRotI.
  if (nargin == 0)
    h = {
      'Spectra', [], 'any',     []
      'Damping', 1,  'integer', [1 Inf]
    };
    return;
  end
  S = o.Spectra;
  if (~isstruct(S) || ~isscalar(S) || ~isfield(S, 'psa') || size(S.psa, 3) ~= 2 ...
      || ~((isfield(S, 'rotd') && ~isempty(S.rotd)) || (isfield(S, 'gmrot') && ~isempty(S.gmrot))))
    error('kavrimo:optionValue', ...
          'kavrimo_plot: the value of option ''Spectra'' must be kavrimo_spectra''s result for a pair with ''RotD'' or ''GMRot''');
  end
  z = o.Damping;
  if (z > numel(S.damping))
    error('kavrimo:optionValue', 'kavrimo_plot: the value of option ''Damping'' must be an index from 1 to %d', numel(S.damping));
  end
  T = S.periods(:);
  shown = T > 0;
  T = T(shown);
  hold(ax, 'on');
  curves = [];
  labels = {};
  colours = [0.55 0.55 0.55; 0.75 0.75 0.75];
  for c = 1:2
    curves(end + 1) = plot(ax, T, S.psa(shown, z, c), '-', 'color', colours(c, :), 'linewidth', 1);
    labels{end + 1} = sprintf('component %d', c);
  end
  h.components = curves;
  h.rotd = [];
  if (isfield(S, 'rotd') && ~isempty(S.rotd))
    blues = [0 0.25 0.7; 0.2 0.5 0.9; 0.45 0.7 1];
    for k = 1:numel(S.rotd.percentiles)
      h.rotd(end + 1) = plot(ax, T, S.rotd.psa(shown, z, k), '-', 'color', blues(mod(k - 1, 3) + 1, :), 'linewidth', 2);
      labels{end + 1} = sprintf('RotD%g', S.rotd.percentiles(k));
    end
  end
  h.gmrotd = [];
  h.gmroti = [];
  if (isfield(S, 'gmrot') && ~isempty(S.gmrot))
    for k = 1:numel(S.gmrot.percentiles)
      h.gmrotd(end + 1) = plot(ax, T, S.gmrot.d(shown, z, k), '--', 'color', [0.8 0.3 0], 'linewidth', 1.8);
      labels{end + 1} = sprintf('GMRotD%g', S.gmrot.percentiles(k));
      h.gmroti(end + 1) = plot(ax, T, S.gmrot.i(shown, z, k), ':', 'color', [0.1 0.6 0.2], 'linewidth', 2.2);
      labels{end + 1} = sprintf('GMRotI%g (%d deg)', S.gmrot.percentiles(k), S.gmrot.angle(z, k));
    end
  end
  set(ax, 'xscale', 'log', 'yscale', 'log');
  xlim(ax, [min(T) max(T)]);
  grid(ax, 'on');
  box(ax, 'on');
  xlabel(ax, 'Period T (s)');
  ylabel(ax, sprintf('PSA (g), %g %% damping', 100 * S.damping(z)));
  title(ax, 'Orientation-independent spectra of a pair', 'interpreter', 'none');
  h.legend = legend(ax, [h.components, h.rotd, reshape([h.gmrotd; h.gmroti], 1, [])], labels, ...
                    'location', 'southwest', 'interpreter', 'none');
end
