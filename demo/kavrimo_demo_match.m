% KAVRIMO_DEMO_MATCH  A real record matched to a design spectrum by wavelets.
%
%   kavrimo_demo_match            matches the PEER record shipped with the
%                                 tests (tests/data/records/peer/
%                                 RSN763_LOMAP_GIL067.AT2: Loma Prieta 1989,
%                                 Gilroy Array #1, 40 s at 200 Hz) and prints
%                                 the result
%   kavrimo_demo_match(FILE)      the same for the first acceleration channel
%                                 of FILE, any format that kavrimo_read reads
%                                 ('' for the PEER record)
%   kavrimo_demo_match(FILE, PNGFILE)  also plots the original and matched
%                                 records (acceleration, velocity,
%                                 displacement) and their spectra against the
%                                 target into the PNG file PNGFILE and prints
%                                 where
%   M = kavrimo_demo_match(...)   also returns kavrimo_match's result
%
%   The target: the design response spectrum of ASCE 7-22 Section 11.4.6 (the
%   two-period shape from SDS, SD1 and TL) for SDS = 0.9 g, SD1 = 0.6 g and
%   TL = 8 s, 5 % damping. The record is first scaled by one factor to the
%   target at 1 s, then matched at 60 periods from max(0.05, 2 DT) to 4 s
%   within 5 %. What to check by eye: the matched spectrum hugs the target
%   over the matched range while the original's scatters about it; the
%   matched record keeps the original's phasing (its strong motion where the
%   original's is), and its velocity and displacement end where the
%   original's do, with no baseline correction.
function varargout = kavrimo_demo_match(file, pngFile)
  g = 980.665;                                   % cm/s^2 in 1 g
  if nargin < 1 || isempty(file)
    file = fullfile(fileparts(mfilename('fullpath')), '..', 'tests', 'data', 'records', 'peer', ...
                    'RSN763_LOMAP_GIL067.AT2');
  end
  [record, dt, meta] = kavrimo_read(file);
  if isempty(record)
    error('kavrimo:demoRecord', 'kavrimo_demo_match: %s holds no samples', file);
  end
  name = kavrimo_record_name(file, meta);
  target = design_target();
  periods = logspace(log10(max(0.05, 2 * dt)), log10(4), 60);
  S = kavrimo_spectra(record, dt, 1, 0.05, 'Interpolation', 'none');
  factor = target.sa(1) / S.psa;
  scaled = factor * record;
  M = kavrimo_match(scaled, dt, target, 'Periods', periods);

  fprintf('%s: %d samples, dt = %g s, scaled by %.3f to the target at 1 s\n', name, numel(record), dt, factor);
  fprintf('Target: %s\n', target.name);
  fprintf('Matched at %d periods from %.3g to %.3g s: %d iterations, tolerance %s\n\n', numel(periods), ...
          periods(1), periods(end), M.iterations, yes_no(M.met, 'met', 'NOT met'));
  fprintf('  period [s]  target [g]  scaled [g]  matched [g]  misfit before  after\n');
  for k = round(linspace(1, numel(periods), 12))
    fprintf('  %9.3f  %10.4f  %10.4f  %11.4f  %12.1f %%  %5.1f %%\n', M.periods(k), M.target(k), ...
            M.original(k), M.spectrum(k), 100 * M.misfit(1, k), 100 * M.misfit(end, k));
  end
  fprintf('\n  largest misfit: %.1f %% before, %.1f %% after\n\n', 100 * max(abs(M.misfit(1, :))), ...
          100 * max(abs(M.misfit(end, :))));
  fprintf('  measure                   scaled      matched\n');
  m = M.measures;
  table = {'PGA [g]', m.pga
           'PGV [cm/s]', g * m.pgv
           'PGD [cm]', g * m.pgd
           'Arias [m/s]', m.arias
           'D5-95 [s]', m.d5_95
           'final velocity [cm/s]', g * m.final_velocity
           'final displacement [cm]', g * m.final_displacement};
  for k = 1:size(table, 1)
    fprintf('  %-24s %12.5g %12.5g\n', table{k, 1}, table{k, 2});
  end

  if nargin >= 2 && ~isempty(pngFile)
    plot_match(pngFile, scaled, M, name, target);
    fprintf('\nPlot (records and spectra against the target): %s\n', pngFile);
  end
  if nargout > 0
    varargout = {M};
  end
end

% The design spectrum, in the two-period shape of ASCE 7-22 Section 11.4.6: 0.4 SDS
% rising to SDS at T0 = 0.2 Ts, SDS to Ts = SD1 / SDS, SD1 / T to TL, then
% SD1 TL / T^2.
function target = design_target()
  SDS = 0.9;  SD1 = 0.6;  TL = 8;
  Ts = SD1 / SDS;  T0 = 0.2 * Ts;
  sa = @(T) (T < T0) .* SDS .* (0.4 + 0.6 * T / T0) + (T >= T0 & T <= Ts) * SDS ...
            + (T > Ts & T <= TL) .* SD1 ./ max(T, eps) + (T > TL) .* SD1 * TL ./ T.^2;
  target = struct('sa', sa, 'damping', 0.05, 'range', [0 Inf], ...
                  'name', sprintf('ASCE 7-22 Section 11.4.6 shape, SDS = %g g, SD1 = %g g, TL = %g s', SDS, SD1, TL));
end

function text = yes_no(flag, yes, no)
  text = no;
  if flag
    text = yes;
  end
end

% The scaled and matched records' acceleration, velocity and displacement
% over each other, and their spectra with the target, titled with the
% record's name.
function plot_match(pngFile, scaled, M, name, target)
  warning('off', 'Octave:gnuplot-graphics', 'local');
  graphics_toolkit('gnuplot');
  g = 980.665;
  figureHandle = figure('visible', 'off', 'paperunits', 'inches', 'paperposition', [0, 0, 11, 10]);
  cleanup = onCleanup(@() close(figureHandle));
  dt = M.dt;
  t = (1:numel(scaled))' * dt;
  integrate = @(x) dt * cumsum(([0; x(1:end - 1)] + x) / 2);
  histories = {scaled(:), M.record(:)};
  panels = {1, 'acceleration (g)'; g, 'velocity (cm/s)'; g, 'displacement (cm)'};
  for k = 1:3
    axesHandle = subplot(5, 1, k);
    plot(axesHandle, t, panels{k, 1} * histories{1}, '-', 'color', [0.6, 0.6, 0.6], ...
         t, panels{k, 1} * histories{2}, '-', 'color', [0, 0, 0.8]);
    grid(axesHandle, 'on');
    xlim(axesHandle, [t(1), t(end)]);
    ylabel(axesHandle, panels{k, 2}, 'interpreter', 'none');
    if k == 1
      legend(axesHandle, {'scaled', 'matched'}, 'location', 'northeast');
      title(axesHandle, name, 'interpreter', 'none');
    end
    histories = cellfun(integrate, histories, 'UniformOutput', false);
  end
  xlabel(axesHandle, 'time (s)');
  axesHandle = subplot(5, 1, [4, 5]);
  fine = logspace(log10(M.periods(1)), log10(M.periods(end)), 200);
  semilogx(axesHandle, fine, target.sa(fine), '-', 'color', [0.9, 0.4, 0], 'linewidth', 4, ...
           M.periods, M.original, 'o-', 'color', [0.6, 0.6, 0.6], ...
           M.periods, M.spectrum, '.-', 'color', [0, 0, 0.8], 'linewidth', 1.5);
  grid(axesHandle, 'on');
  legend(axesHandle, {'target', 'scaled', 'matched'}, 'location', 'southwest');
  xlabel(axesHandle, 'period (s)');
  ylabel(axesHandle, sprintf('PSA, %g %% damping (g)', 100 * M.damping));
  title(axesHandle, sprintf('%s; largest misfit %.1f %% before, %.1f %% after', target.name, ...
                            100 * max(abs(M.misfit(1, :))), 100 * max(abs(M.misfit(end, :)))), ...
        'interpreter', 'none');
  print(figureHandle, pngFile, '-dpng', '-r100');
end
