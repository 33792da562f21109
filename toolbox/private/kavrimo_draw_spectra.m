function h = kavrimo_draw_spectra(ax, o)
%KAVRIMO_DRAW_SPECTRA kavrimo_plot('spectra'): spectra against period on log axes.
  if (nargin == 0)
    h = {
      'Spectra',   [],       'any',    []
      'Periods',   [],       'any',    []
      'Values',    [],       'any',    []
      'Labels',    {},       'any',    []
      'Quantity',  'psa',    'choice', {'psa', 'sa', 'psv', 'sv', 'sd'}
      'Scale',     'loglog', 'choice', {'loglog', 'semilogx'}
      'Damping',   [],       'any',    []
      'Component', [],       'any',    []
    };
    return;
  end
  [T, Y, labels] = kavrimo_plot_curves(o);
  units = struct('psa', 'g', 'sa', 'g', 'psv', 'g*s', 'sv', 'g*s', 'sd', 'g*s^2');
  names = struct('psa', 'PSA', 'sa', 'SA', 'psv', 'PSV', 'sv', 'SV', 'sd', 'SD');
  shown = T > 0;
  h.curves = plot(ax, T(shown), Y(shown, :), 'linewidth', 1.5);
  set(ax, 'xscale', 'log');
  if (strcmp(o.Scale, 'loglog'))
    set(ax, 'yscale', 'log');
  end
  grid(ax, 'on');
  xlim(ax, [min(T(shown)) max(T(shown))]);
  xlabel(ax, 'Period T (s)');
  ylabel(ax, sprintf('%s (%s)', names.(o.Quantity), units.(o.Quantity)), 'interpreter', 'none');
  title(ax, sprintf('Response spectra: %s', names.(o.Quantity)), 'interpreter', 'none');
  h.legend = [];
  if (size(Y, 2) > 1 && size(Y, 2) <= 12)
    h.legend = legend(ax, labels, 'location', 'eastoutside', 'interpreter', 'none');
  end
end
