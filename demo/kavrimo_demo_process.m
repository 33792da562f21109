% KAVRIMO_DEMO_PROCESS  Processing a raw record and its intensity measures.
%
%   kavrimo_demo_process            processes a raw K-NET record shipped
%                                   with the tests (tests/data/records/knet/
%                                   CHB0021412312349.EW: NIED's counts, 68 s
%                                   at 100 Hz of a M 4.2 event, E-W) and
%                                   prints its measures
%   kavrimo_demo_process(FILE)      the same for the first acceleration
%                                   channel of FILE, any format that
%                                   kavrimo_read reads (in g); '' for the
%                                   K-NET record, 'synthetic' for a
%                                   synthetic record (below)
%   kavrimo_demo_process(FILE, PNGFILE)  also plots the raw and processed
%                                   acceleration, velocity and displacement
%                                   and the Husid build-up into the PNG file
%                                   PNGFILE and prints where
%   [M, P, raw] = kavrimo_demo_process(...)  also returns kavrimo_measures'
%                                   result for the processed record, the
%                                   processed record P and the raw one (both
%                                   kavrimo_process results, the raw one
%                                   only integrated)
%
%   The processing: the mean removed, a 5 % cosine taper at each end, zero
%   padding, acausal Butterworth filters of order 4 at 0.1 Hz and 25 Hz (at
%   most 0.8 times the Nyquist frequency), integration. The raw record is
%   the samples as kavrimo_read gives them (K-NET's already less the counts'
%   mean, as its header's peak is stated), only integrated. What to check by
%   eye: the raw record's velocity and displacement drift away (its
%   remaining offset and long-period noise integrated), the processed ones
%   return to zero; the Husid build-up rises from 0 to 1 through the strong
%   motion.
%
%   The synthetic record: 40 s at dt = 0.01 s, four sinusoids (0.4 to 6 Hz)
%   under a build-up and decay envelope, 0.25 g at its peak, on a baseline
%   offset of 0.01 g, as an uncorrected accelerogram may carry.
function varargout = kavrimo_demo_process(file, pngFile)
  g = 980.665;                                   % cm/s^2 in 1 g
  if nargin < 1 || isempty(file)
    file = fullfile(fileparts(mfilename('fullpath')), '..', 'tests', 'data', 'records', 'knet', ...
                    'CHB0021412312349.EW');
  end
  if strcmpi(file, 'synthetic')
    [record, dt] = synthetic_record();
    name = 'Synthetic raw record';
  else
    [record, dt, meta] = kavrimo_read(file);
    if isempty(record)
      error('kavrimo:demoRecord', 'kavrimo_demo_process: %s holds no samples', file);
    end
    name = kavrimo_record_name(file, meta);
    if ~isempty(meta.event) || ~isnan(meta.magnitude)
      name = sprintf('%s, %s', name, strtrim(sprintf('%s M %g', meta.event, meta.magnitude)));
    end
  end
  n = numel(record);
  band = [0.1, min(25, 0.8 * 0.5 / dt)];         % Hz
  raw = kavrimo_process(record, dt, 'Baseline', 'none');
  P = kavrimo_process(record, dt, 'Baseline', 'mean', 'Taper', 0.05, 'Bandpass', band);
  M = kavrimo_measures(P.acc, P.dt);
  R = kavrimo_measures(record, dt);

  fprintf('%s: %d samples, dt = %g s (%.1f s)\n', name, n, dt, n * dt);
  fprintf('Processing: %s\n\n', P.summary);
  fprintf('  measure                   raw    processed\n');
  table = {'PGA [g]', R.pga, M.pga
          'PGV [cm/s]', g * R.pgv, g * M.pgv
          'PGD [cm]', g * R.pgd, g * M.pgd
          'Arias [m/s]', R.arias, M.arias
          'D5-75 [s]', R.d5_75, M.d5_75
          'D5-95 [s]', R.d5_95, M.d5_95
          'CAV [cm/s]', g * R.cav, g * M.cav
          'CAV5 [cm/s]', g * R.cav5, g * M.cav5
          'bracketed [s]', R.bracketed, M.bracketed};
  for k = 1:size(table, 1)
    fprintf('  %-16s %12.5g %12.5g\n', table{k, :});
  end
  fprintf('\nThe processed record ends with velocity %.3g cm/s and displacement %.3g cm\n', ...
          g * P.vel(end), g * P.disp(end));

  if nargin >= 2 && ~isempty(pngFile)
    plot_record(pngFile, raw, P, M, name);
    fprintf('\nPlot (raw and processed acceleration, velocity, displacement, Husid build-up): %s\n', pngFile);
  end
  if nargout > 0
    varargout = {M, P, raw};
  end
end

% The synthetic raw record in g and its time step.
function [record, dt] = synthetic_record()
  dt = 0.01;
  t = (1:4000)' * dt;
  envelope = min(1, (t / 4).^2) .* exp(-0.2 * max(0, t - 12));
  f = [0.4 1.1 2.7 6];                             % Hz
  motion = envelope .* (sin(2 * pi * t * f + [0.3 1.9 4.1 2.2]) * [0.6; 1; 0.8; 0.4]);
  record = 0.25 * motion / max(abs(motion)) + 0.01;
end

% Raw (left) and processed (right) acceleration, velocity and displacement,
% each on its own scale, over the Husid build-up of both, titled with the
% record's name.
function plot_record(pngFile, raw, P, M, name)
  warning('off', 'Octave:gnuplot-graphics', 'local');
  graphics_toolkit('gnuplot');
  g = 980.665;
  figureHandle = figure('visible', 'off', 'paperunits', 'inches', 'paperposition', [0, 0, 11, 10]);
  cleanup = onCleanup(@() close(figureHandle));
  panels = {'acc', 1, 'acceleration (g)'; 'vel', g, 'velocity (cm/s)'; 'disp', g, 'displacement (cm)'};
  records = {raw, [0.5, 0.5, 0.5], 'raw'; P, [0, 0, 0.8], 'processed (padding included)'};
  for k = 1:3
    [field, scale, label] = panels{k, :};
    for j = 1:2
      [record, colour, heading] = records{j, :};
      axesHandle = subplot(4, 2, 2 * k - 2 + j);
      plot(axesHandle, record.time, scale * record.(field), '-', 'color', colour);
      grid(axesHandle, 'on');
      xlim(axesHandle, [record.time(1), record.time(end)]);
      ylabel(axesHandle, label, 'interpreter', 'none');
      if k == 1
        title(axesHandle, heading, 'interpreter', 'none');
      end
    end
  end
  axesHandle = subplot(4, 2, [7, 8]);
  R = kavrimo_measures(raw.acc, raw.dt);
  plot(axesHandle, raw.time, R.husid, '-', 'color', [0.5, 0.5, 0.5], ...
       P.time, M.husid, '-', 'color', [0.8, 0.3, 0], 'linewidth', 1.5);
  grid(axesHandle, 'on');
  xlim(axesHandle, [P.time(1), P.time(end)]);
  ylim(axesHandle, [0, 1]);
  legend(axesHandle, {'raw', 'processed'}, 'location', 'southeast');
  xlabel(axesHandle, 'time (s)');
  ylabel(axesHandle, 'Husid (Arias build-up)');
  title(axesHandle, sprintf('%s; processed: Arias intensity %.3g m/s, D5-75 %.2f s, D5-95 %.2f s', ...
                            name, M.arias, M.d5_75, M.d5_95), 'interpreter', 'none');
  print(figureHandle, pngFile, '-dpng', '-r100');
end
