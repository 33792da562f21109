% KAVRIMO_DEMO_INELASTIC  Inelastic spectra and one yielding oscillator's response.
%
%   kavrimo_demo_inelastic            for Chopra's El Centro record shipped
%                                     with the tests (tests/data/records/
%                                     elcentro/elcentro_chopra.csv: 1940 N-S,
%                                     in g, dt = 0.02 s, its t = 0 row the
%                                     rest point): prints the constant-
%                                     ductility strengths Cy = fy / w at
%                                     T = 0.5 s, 5 %, elastoplastic, beside
%                                     Chopra's Dynamics of Structures, ch. 7
%   kavrimo_demo_inelastic(PNGFILE)   also plots into the PNG file PNGFILE
%                                     (and prints where): Cy against period
%                                     (0.05 to 3 s) for mu = 1, 1.5, 2, 4, 8;
%                                     the response of the T = 0.5 s
%                                     oscillator of mu = 4, its displacement,
%                                     its force-displacement loops and its
%                                     energies against time
%   [I, H] = kavrimo_demo_inelastic(...)  also returns kavrimo_inelastic's
%                                     result and kavrimo_response's history
%
%   What to check by eye: Cy falls with mu at every period, towards
%   Cy(mu = 1) / mu at long periods and towards Cy(mu = 1) at short ones;
%   the loops are parallelograms of slope k between the yield lines +-fy;
%   the input energy ends as damping plus hysteretic energy.
function varargout = kavrimo_demo_inelastic(pngFile)
  file = fullfile(fileparts(mfilename('fullpath')), '..', 'tests', 'data', 'records', 'elcentro', ...
                  'elcentro_chopra.csv');
  table = dlmread(file, ',', 1, 0);
  acc = table(2:end, 2);                       % the t = 0 row is the rest point
  dt = table(3, 1) - table(2, 1);
  fprintf('El Centro 1940 N-S (Chopra, Dynamics of Structures, Appendix 6): %d samples, dt = %g s\n\n', ...
          numel(acc), dt);

  mus = [1 1.5 2 4 8];
  at = kavrimo_inelastic(acc, dt, 0.5, 0.05, 'Ductility', mus);
  chopra = [1 NaN 0.37 0.195 0.12];
  fprintf('T = 0.5 s, zeta = 5 %%, elastoplastic: f0/w = %.3f (Chopra: 0.919)\n', at.cy(1));
  fprintf('   mu     Cy      fy/f0   Chopra   mu reached   runs\n');
  for j = 1:numel(mus)
    fprintf('  %4g  %7.4f  %7.4f  %6s   %10.6f  %5d\n', mus(j), at.cy(j), at.cy(j) / at.cy(1), ...
            shown(chopra(j)), at.mu(j), at.iterations(j));
  end

  periods = logspace(log10(0.05), log10(3), 60);
  I = kavrimo_inelastic(acc, dt, periods, 0.05, 'Ductility', mus);
  H = kavrimo_response(acc, dt, 0.5, 0.05, 'Strength', at.cy(4));
  e = H.energy;
  fprintf(['\nmu = 4: %d events; at the end the input energy %.4g = kinetic %.3g + damping %.4g' ...
           ' + strain %.3g + hysteretic %.4g (g^2 s^2)\n'], numel(H.events.time), e.input(end), ...
          e.kinetic(end), e.damping(end), e.strain(end), e.hysteretic(end));
  if nargin >= 1 && ~isempty(pngFile)
    plot_inelastic(pngFile, I, H);
    fprintf('\nPlot (Cy spectra, response, loops, energies): %s\n', pngFile);
  end
  if nargout > 0
    varargout = {I, H};
  end
end

function text = shown(x)
  text = '';
  if ~isnan(x)
    text = sprintf('%.3f', x);
  end
end

function plot_inelastic(pngFile, I, H)
  warning('off', 'Octave:gnuplot-graphics', 'local');
  graphics_toolkit('gnuplot');
  figureHandle = figure('visible', 'off', 'paperunits', 'inches', 'paperposition', [0, 0, 11, 9]);
  cleanup = onCleanup(@() close(figureHandle));
  axesHandle = subplot(2, 2, 1);
  plot(axesHandle, I.periods, squeeze(I.cy), '-', 'linewidth', 1.2);
  grid(axesHandle, 'on');
  xlabel(axesHandle, 'period (s)');
  ylabel(axesHandle, 'C_y = f_y / w');
  title(axesHandle, 'constant-ductility spectra, 5 %');
  legend(axesHandle, arrayfun(@(m) sprintf('mu = %g', m), I.targets, 'UniformOutput', false));
  axesHandle = subplot(2, 2, 2);
  plot(axesHandle, H.t, 9.80665 * 100 * H.u, '-', 'color', [0, 0, 0.8]);
  grid(axesHandle, 'on');
  xlabel(axesHandle, 'time (s)');
  ylabel(axesHandle, 'u (cm)');
  title(axesHandle, sprintf('T = %g s, C_y = %.3f', H.period, H.fy));
  axesHandle = subplot(2, 2, 3);
  plot(axesHandle, 9.80665 * 100 * H.u, H.fs, '-', 'color', [0.8, 0.3, 0]);
  grid(axesHandle, 'on');
  xlabel(axesHandle, 'u (cm)');
  ylabel(axesHandle, 'f_s / w');
  title(axesHandle, 'force-displacement loops');
  axesHandle = subplot(2, 2, 4);
  e = H.energy;
  plot(axesHandle, H.t, e.input, '-k', H.t, e.damping, '-b', H.t, e.damping + e.hysteretic, '-r');
  grid(axesHandle, 'on');
  xlabel(axesHandle, 'time (s)');
  ylabel(axesHandle, 'energy per unit mass (g^2 s^2)');
  legend(axesHandle, {'input', 'damping', 'damping + hysteretic'}, 'location', 'northwest');
  print(figureHandle, pngFile, '-dpng', '-r90');
end
