% KAVRIMO_DEMO  The response spectra of a synthetic earthquake or of a record.
%
%   kavrimo_demo            prints a period / spectral-acceleration table
%   kavrimo_demo(FILE)      the same for the record in FILE, of any format
%                           kavrimo_read reads (its first acceleration
%                           channel; '' for the synthetic record)
%   kavrimo_demo(FILE, PNGFILE)  also plots SA, SV and SD against period
%                           into the PNG file PNGFILE and prints where
%   [periods, sa, record, dt] = kavrimo_demo(...)   also returns the data
%                           (the record in m/s^2)
%   kavrimo_demo(FOLDER)    the 5 % spectra of every record in FOLDER (any
%                           format kavrimo_read reads), by kavrimo_batch: one
%                           line per record, its PGA and its largest PSA
%   R = kavrimo_demo(FOLDER)  also returns kavrimo_batch's result
%
%   The record is made here, with no data file: 30 s of Gaussian white noise
%   at dt = 0.01 s (a fixed-seed generator, so every run gives the same
%   record), shaped by a Kanai-Tajimi filter (ground frequency 2.5 Hz,
%   damping 0.6) and a Clough-Penzien high-pass (0.25 Hz, 0.6), multiplied by
%   an envelope (build-up 0-2 s, strong motion 2-12 s, exponential decay
%   after) and scaled to a peak ground acceleration of 0.3 g. Unit: m/s^2
%   (g = 9.80665 m/s^2).
%
%   kavrimo then computes its spectrum for periods of 0 to 4 s at 5 %
%   damping. What to check by eye: SA at T = 0 equals the PGA; at short
%   periods (0.1-0.5 s) SA rises to about 2 to 3 times the PGA; at long
%   periods it falls well below the PGA.
function varargout = kavrimo_demo(file, pngFile)
  g = 9.80665;          % m/s^2
  if (nargin >= 1 && ! isempty(file) && isfolder(file))
    R = folder_spectra(file);
    if (nargout > 0)
      varargout = {R};
    end
    return;
  end
  if (nargin >= 1 && ! isempty(file))
    [record, dt, meta] = kavrimo_read(file);
    if (isempty(record))
      error("kavrimo:demoRecord", "kavrimo_demo: %s holds no samples", file);
    end
    record = record * g;                    % g -> m/s^2
    name = kavrimo_record_name(file, meta);
  else
    [record, dt] = synthetic_record(g);
    name = "Synthetic record";
  end
  n = numel(record);

  periods = [0 0.02 0.05 0.1 0.15 0.2 0.25 0.3 0.4 0.5 0.6 0.75 1 1.25 1.5 2 2.5 3 4];  % s
  zeta = 0.05;
  sa = kavrimo(record, dt, periods, zeta);            % m/s^2

  pga = max(abs(record));
  printf("%s: %d samples, dt = %g s (%.1f s), PGA = %.3f m/s^2 = %.3f g\n", ...
         name, n, dt, n * dt, pga, pga / g);
  printf("Acceleration response spectrum, %g %% damping:\n\n", 100 * zeta);
  printf("  period [s]   SA [m/s^2]   SA [g]   SA / PGA\n");
  for i = 1:numel(periods)
    printf("  %10.2f   %10.3f   %6.3f   %8.2f\n", periods(i), sa(i), sa(i) / g, sa(i) / pga);
  end
  [peak, at] = max(sa);
  printf("\nSA(0) = PGA: %s (%.3f m/s^2)\n", yes_no(sa(1) == pga), sa(1));
  printf("Largest SA: %.3f m/s^2 = %.2f x PGA, at T = %.2f s\n", peak, peak / pga, periods(at));
  printf("SA at T = %.0f s: %.2f x PGA\n", periods(end), sa(end) / pga);

  if (nargin >= 2 && ! isempty(pngFile))
    % A finer, log-spaced period list for the curves, from 0.01 s to 4 s.
    plotted = logspace(log10(0.01), log10(4), 200);
    [psa, psv, psd] = kavrimo(record, dt, plotted, zeta);   % m/s^2, m/s, m
    % The exact spectra of the band-limited record, for comparison.
    S = kavrimo_spectra(record, dt, plotted, zeta);
    curves = {"kavrimo SA (Newmark, one step per sample)", ...
              "kavrimo_spectra PSA (exact, Fourier-interpolated)", "kavrimo_spectra SA"};
    kavrimo_plot_spectra(pngFile, plotted, [psa(:), S.psa, S.sa] / g, 100 * psv, 100 * psd, ...
                         sprintf("%s, %g %% damping", name, 100 * zeta), ...
                         struct("acc", "g", "vel", "cm/s", "disp", "cm", "curves", {curves}));
    printf("\nSpectrum plot (SA of kavrimo, PSA and SA of kavrimo_spectra, SV, SD against period): %s\n", ...
           pngFile);
    [worst, at] = max(abs(psa(:) ./ S.sa - 1));
    printf("kavrimo's SA differs from the exact SA by up to %.1f %% (at T = %.3f s)\n", ...
           100 * worst, plotted(at));
  end
  if (nargout > 0)
    varargout = {periods, sa, record, dt};
  end
end

% Every record of a folder through kavrimo_batch, a line each.
function R = folder_spectra(folder)
  periods = logspace(log10(0.01), log10(4), 100);   % s
  R = kavrimo_batch(folder, periods, 0.05);
  printf("\nRecords in %s, 5 %% damping:\n\n", folder);
  printf("  %-28s %6s %8s %9s %12s %8s\n", "file", "comps", "samples", "dt [s]", "PGA [g]", "max PSA");
  for k = 1:numel(R)
    [~, base, ext] = fileparts(R(k).file);
    if (! isempty(R(k).error))
      printf("  %-28s  %s\n", [base ext], R(k).error.message);
      continue;
    end
    [peak, at] = max(R(k).psa(:));
    [i, ~, c] = ind2sub(size(R(k).psa), at);
    % (channels of different lengths: the longest)
    printf("  %-28s %6d %8d %9g %12.4f %8.4f g at %.2f s (component %d)\n", [base ext], ...
           numel(R(k).pga), max(R(k).npts), R(k).dt, max(R(k).pga), peak, R(k).periods(i), c);
  end
end

% The synthetic record, in m/s^2, and its time step.
function [record, dt] = synthetic_record(g)
  dt = 0.01;            % s
  duration = 30;        % s
  n = round(duration / dt);
  t = (1:n)' * dt;

  noise = gaussian_noise(n, 1);
  % Kanai-Tajimi: H(s) = (2 zg wg s + wg^2) / (s^2 + 2 zg wg s + wg^2)
  wg = 2 * pi * 2.5;  zg = 0.6;
  [b, a] = bilinear_biquad([0, 2 * zg * wg, wg^2], [1, 2 * zg * wg, wg^2], dt);
  x = filter(b, a, noise);
  % Clough-Penzien high-pass: H(s) = s^2 / (s^2 + 2 zf wf s + wf^2)
  wf = 2 * pi * 0.25;  zf = 0.6;
  [b, a] = bilinear_biquad([1, 0, 0], [1, 2 * zf * wf, wf^2], dt);
  x = filter(b, a, x);
  % Envelope: quadratic build-up, strong motion, exponential decay.
  envelope = min(1, (t / 2) .^ 2) .* exp(-0.25 * max(0, t - 12));
  record = x .* envelope;
  pga = 0.3 * g;
  record = record * (pga / max(abs(record)));
end

% Standard normal samples from a fixed seed, the same in Octave and MATLAB:
% the Park-Miller generator (exact in doubles) and the Box-Muller transform.
function z = gaussian_noise(n, seed)
  state = mod(seed, 2147483646) + 1;
  u = zeros(2 * ceil(n / 2), 1);
  for i = 1:numel(u)
    state = mod(16807 * state, 2147483647);
    u(i) = state / 2147483647;
  end
  u1 = u(1:2:end);
  u2 = u(2:2:end);
  r = sqrt(-2 * log(u1));
  z = [r .* cos(2 * pi * u2); r .* sin(2 * pi * u2)];
  z = z(1:n);
end

% The digital biquad of the analog H(s) = (B(1) s^2 + B(2) s + B(3)) /
% (A(1) s^2 + A(2) s + A(3)) by the bilinear transform s = (2/dt)(1 - 1/z)/(1 + 1/z).
function [b, a] = bilinear_biquad(B, A, dt)
  K = 2 / dt;
  b = [B(1) * K^2 + B(2) * K + B(3), 2 * (B(3) - B(1) * K^2), B(1) * K^2 - B(2) * K + B(3)];
  a = [A(1) * K^2 + A(2) * K + A(3), 2 * (A(3) - A(1) * K^2), A(1) * K^2 - A(2) * K + A(3)];
  b = b / a(1);
  a = a / a(1);
end

function s = yes_no(flag)
  if (flag)
    s = "yes";
  else
    s = "no";
  end
end
