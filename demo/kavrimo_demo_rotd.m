% KAVRIMO_DEMO_ROTD  RotD50 and RotD100 of a station's two horizontal records.
%
%   kavrimo_demo_rotd(FILE1, FILE2)  prints the 5 % PSA of both
%                           components (files of any format kavrimo_read
%                           reads, the first acceleration channel of each,
%                           in g) with their RotD50 and RotD100, for
%                           periods of 0 to 4 s
%   kavrimo_demo_rotd(FILE1, FILE2, PNGFILE)  also plots the four
%                           spectra against period into the PNG file
%                           PNGFILE and prints where
%   S = kavrimo_demo_rotd(...)   also returns kavrimo_spectra's result for
%                           the plotted periods (in g)
%
%   The two files must have the same time step; a longer record is cut to
%   the shorter one's length (the pair must share its instants). What to
%   check by eye: RotD100 lies at or above both components' PSA at every
%   period (RotD peaks are taken at the fine samples, so it may lack up to
%   about 2 % where a component's peak falls between them), RotD50 between
%   the two components at most periods.
function varargout = kavrimo_demo_rotd(file1, file2, pngFile)
  [h1, dt1, meta1] = kavrimo_read(file1);
  [h2, dt2, meta2] = kavrimo_read(file2);
  if (isempty(h1) || isempty(h2))
    error("kavrimo:demoRecord", "kavrimo_demo_rotd: a record holds no samples");
  end
  if (dt1 ~= dt2)
    error("kavrimo:demoRecord", ...
          "kavrimo_demo_rotd: the records' time steps differ (%g s and %g s)", dt1, dt2);
  end
  n = min(numel(h1), numel(h2));
  pair = [h1(1:n), h2(1:n)];                        % g
  dt = dt1;
  name = sprintf("%s and %s", kavrimo_record_name(file1, meta1), kavrimo_record_name(file2, meta2));
  zeta = 0.05;

  periods = [0 0.05 0.1 0.2 0.3 0.5 0.75 1 1.5 2 3 4];   % s
  S = kavrimo_spectra(pair, dt, periods, zeta, "RotD", [50 100]);
  printf("%s: %d samples per component, dt = %g s\n", name, n, dt);
  printf("PSA at %g %% damping (g):\n\n", 100 * zeta);
  printf("  period [s]   component 1   component 2    RotD50   RotD100\n");
  for i = 1:numel(periods)
    printf("  %10.2f   %11.4f   %11.4f   %7.4f   %7.4f\n", periods(i), S.psa(i, 1, 1), ...
           S.psa(i, 1, 2), S.rotd.psa(i, 1, 1), S.rotd.psa(i, 1, 2));
  end
  printf("\nPGA (g): %.4f and %.4f; RotD50 %.4f, RotD100 %.4f\n", S.pga, S.rotd.pga);

  if (nargin >= 3 && ! isempty(pngFile))
    plotted = logspace(log10(0.01), log10(10), 150);
    S = kavrimo_spectra(pair, dt, plotted, zeta, "RotD", [50 100]);
    plot_rotd(pngFile, plotted, [S.psa(:, 1, 1), S.psa(:, 1, 2), S.rotd.psa(:, 1, 1), ...
                                  S.rotd.psa(:, 1, 2)], ...
              {kavrimo_record_name(file1, meta1), kavrimo_record_name(file2, meta2), ...
               sprintf("%g %% damping", 100 * zeta)});
    printf("\nPSA plot (both components, RotD50, RotD100 against period): %s\n", pngFile);
  end
  if (nargout > 0)
    varargout = {S};
  end
end

% The spectra (one column each) against period on a log axis, into a PNG
% file, without a display (gnuplot toolkit); titleLines is a cell of lines.
function plot_rotd(pngPath, periods, psa, titleLines)
  warning("off", "Octave:gnuplot-graphics", "local");
  graphics_toolkit("gnuplot");
  figureHandle = figure("visible", "off", "paperunits", "inches", "paperposition", [0, 0, 9, 5.5]);
  cleanup = onCleanup(@() close(figureHandle));
  styles = {"-", [0.55, 0.55, 0.55], 1.2; "--", [0.55, 0.55, 0.55], 1.2; ...
            "-", [0, 0, 0.8], 2; "-", [0.85, 0.1, 0.1], 2};
  % Room above the axes for a title of several lines.
  axesHandle = axes("position", [0.08, 0.1, 0.88, 0.76]);
  hold(axesHandle, "on");
  for j = 1:columns(psa)
    semilogx(axesHandle, periods, psa(:, j), styles{j, 1}, "color", styles{j, 2}, ...
             "linewidth", styles{j, 3});
  end
  set(axesHandle, "xscale", "log");
  grid(axesHandle, "on");
  xlim(axesHandle, [min(periods), max(periods)]);
  legend(axesHandle, {"component 1", "component 2", "RotD50", "RotD100"}, "location", "northeast");
  xlabel(axesHandle, "Period T (s)", "interpreter", "none");
  ylabel(axesHandle, "PSA (g)", "interpreter", "none");
  % The title's lines as text objects stacked above the axes: the gnuplot
  % toolkit passes a line break inside a title on to gnuplot unescaped.
  lines = wrap_lines(titleLines, 100);
  for k = 1:numel(lines)
    text(axesHandle, 0.5, 1.02 + 0.045 * (numel(lines) - k), lines{k}, "units", "normalized", ...
         "horizontalalignment", "center", "verticalalignment", "bottom", ...
         "interpreter", "none", "fontsize", 10, "fontweight", "bold");
  end
  print(figureHandle, pngPath, "-dpng", "-r100");
end

% Lines of at most width characters, so that long file names stay inside the
% figure: each line broken at its last space before width, a word longer than
% width cut.
function wrapped = wrap_lines(lines, width)
  wrapped = {};
  for k = 1:numel(lines)
    rest = strtrim(lines{k});
    while (numel(rest) > width)
      cut = find(rest(1:width + 1) == " ", 1, "last");
      if (isempty(cut) || cut == 1)
        cut = width + 1;
      end
      wrapped{end + 1} = strtrim(rest(1:cut - 1));
      rest = strtrim(rest(cut:end));
    end
    wrapped{end + 1} = rest;
  end
end
