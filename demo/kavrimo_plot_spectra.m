function kavrimo_plot_spectra(pngPath, periods, sa, sv, sd, titleText, units)
%KAVRIMO_PLOT_SPECTRA Write the response spectra of one record as a PNG.
%   kavrimo_plot_spectra(pngPath, periods, sa, sv, sd, titleText, units)
%   draws SA against period across the top, SV and SD against period side by
%   side below it, periods on a log axis, and prints the figure to pngPath
%   without a display (gnuplot toolkit). units is a struct with fields acc,
%   vel and disp naming the units for the axis labels. sa may hold several
%   curves, one per column, named by units.curves (a cell of strings) in a
%   legend. A zero period, which a log axis cannot show, is left out of the
%   curves.

  warning('off', 'Octave:gnuplot-graphics', 'local');
  graphics_toolkit('gnuplot');
  shown = periods(:) > 0;
  T = periods(shown);
  range = [min(T), max(T)];
  figureHandle = figure('visible', 'off', 'paperunits', 'inches', ...
                        'paperposition', [0, 0, 9, 7]);
  cleanup = onCleanup(@() close(figureHandle));

  panels = {
    subplot(2, 2, [1, 2]), sa, [0, 0, 0.8],   sprintf('SA (%s)', units.acc), titleText
    subplot(2, 2, 3),      sv, [0, 0.5, 0],   sprintf('SV (%s)', units.vel), 'Peak relative velocity'
    subplot(2, 2, 4),      sd, [0.8, 0.3, 0], sprintf('SD (%s)', units.disp), 'Peak relative displacement'
  };
  colours = [0, 0, 0.8; 0.85, 0.1, 0.1; 0.1, 0.6, 0.6];
  for k = 1:rows(panels)
    [axesHandle, values, colour, label, heading] = panels{k, :};
    values = reshape(values, numel(periods), []);
    if (columns(values) == 1)
      semilogx(axesHandle, T, values(shown), '-', 'color', colour, 'linewidth', 1.5);
    else
      hold(axesHandle, 'on');
      for j = 1:columns(values)
        semilogx(axesHandle, T, values(shown, j), '-', 'color', colours(j, :), 'linewidth', 1.5);
      end
      set(axesHandle, 'xscale', 'log');
      legend(axesHandle, units.curves, 'location', 'southwest', 'interpreter', 'none');
    end
    grid(axesHandle, 'on');
    xlim(axesHandle, range);
    % Names of files and stations are shown as they are, not as TeX.
    xlabel(axesHandle, 'Period T (s)', 'interpreter', 'none');
    ylabel(axesHandle, label, 'interpreter', 'none');
    title(axesHandle, heading, 'interpreter', 'none');
  end

  print(figureHandle, pngPath, '-dpng', '-r100');
end
