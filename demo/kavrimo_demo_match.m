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
%   The target: kavrimo_target's ASCE 7-22 design response spectrum
%   (Section 11.4.5.2, the two-period shape from SDS, SD1 and TL) for
%   SDS = 0.9 g, SD1 = 0.6 g and TL = 8 s, 5 % damping. The record is first scaled by one factor to the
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

% The ASCE 7-22 design spectrum (kavrimo_target, Section 11.4.5.2) for
% SDS = 0.9 g, SD1 = 0.6 g and TL = 8 s, with a name for the printout.
function target = design_target()
  target = kavrimo_target('asce7-22', 'SDS', 0.9, 'SD1', 0.6, 'TL', 8);
  target.name = 'ASCE 7-22 design spectrum (Section 11.4.5.2), SDS = 0.9 g, SD1 = 0.6 g, TL = 8 s';
end

function text = yes_no(flag, yes, no)
  text = no;
  if flag
    text = yes;
  end
end

% The scaled and matched records' acceleration, velocity and displacement
% over each other, and their spectra with the target (kavrimo_plot's
% 'match'), titled with the record's name.
function plot_match(pngFile, scaled, M, name, target)
  warning('off', 'Octave:gnuplot-graphics', 'local');
  graphics_toolkit('gnuplot');
  figureHandle = figure('visible', 'off', 'paperunits', 'inches', 'paperposition', [0, 0, 11, 10]);
  cleanup = onCleanup(@() close(figureHandle));
  shows = {'acceleration', 'velocity', 'displacement'};
  for k = 1:3
    axesHandle = subplot(5, 1, k);
    kavrimo_plot(axesHandle, 'match', 'Match', M, 'Record', scaled, 'Show', shows{k});
    if k == 1
      title(axesHandle, name, 'interpreter', 'none');
    end
  end
  axesHandle = subplot(5, 1, [4, 5]);
  kavrimo_plot(axesHandle, 'match', 'Match', M, 'Title', sprintf('%s; largest misfit %.1f %% before, %.1f %% after', ...
               target.name, 100 * max(abs(M.misfit(1, :))), 100 * max(abs(M.misfit(end, :)))));
  print(figureHandle, pngFile, '-dpng', '-r100');
end
