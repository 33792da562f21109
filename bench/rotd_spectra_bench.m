% Benchmark of kavrimo_spectra's 'RotD' option (run by scripts/bench.sh):
% two horizontal components of 16,000 samples at dt = 0.005 s, PEER's 111
% NGA-West2 periods (0.01 to 20 s), 5 % damping, best of several runs of
% each call. Prints each time and the ratio
%   [h1 h2] with 'RotD', [0 50 100]  /  the same call without 'RotD'
% for both Interpolation settings, and how many samples of each
% pseudo-acceleration trajectory survive the octagon filter. Needs the built
% modules on the path (KAVRIMO_MODULE_DIR).
addpath(getenv("KAVRIMO_MODULE_DIR"));
periods = [0.01 0.02 0.022 0.025 0.029 0.03 0.032 0.035 0.036 0.04 0.042 0.044 0.045 ...
           0.046 0.048 0.05 0.055 0.06 0.065 0.067 0.07 0.075 0.08 0.085 0.09 0.095 0.1 ...
           0.11 0.12 0.13 0.133 0.14 0.15 0.16 0.17 0.18 0.19 0.2 0.22 0.24 0.25 0.26 ...
           0.28 0.29 0.3 0.32 0.34 0.35 0.36 0.38 0.4 0.42 0.44 0.45 0.46 0.48 0.5 0.55 ...
           0.6 0.65 0.667 0.7 0.75 0.8 0.85 0.9 0.95 1 1.1 1.2 1.3 1.4 1.5 1.6 1.7 1.8 ...
           1.9 2 2.2 2.4 2.5 2.6 2.8 3 3.2 3.4 3.5 3.6 3.8 4 4.2 4.4 4.6 4.8 5 5.5 6 ...
           6.5 7 7.5 8 8.5 9 9.5 10 11 12 13 14 15 20];
dt = 0.005;
n = 16000;
% Two partly correlated filtered white noises under a build-up, strong-motion
% and decay envelope.
randn("state", 1);
t = (1:n)' * dt;
z = randn(n, 2);
z(:, 2) = 0.4 * z(:, 1) + 0.9 * z(:, 2);
pair = filter(1, [1 -1.6 0.7], z) .* min(t / 5, 1) .* exp(-max(t - 25, 0) / 15);
pair = 0.3 * pair / max(abs(pair(:)));
percentiles = [0 50 100];

% best_time(F, RUNS): the shortest of RUNS timed calls of F, in seconds.
function best = best_time(f, runs)
  f();   % warm-up: loads the modules, fills caches
  best = Inf;
  for k = 1:runs
    start = tic();
    f();
    best = min(best, toc(start));
  end
end

runs = 7;
printf("two components of %d samples at dt = %g s, %d periods (%g to %g s), 5 %%, best of %d runs\n", ...
       n, dt, numel(periods), periods(1), periods(end), runs);
for interpolation = {"fourier", "none"}
  plain = best_time(@() kavrimo_spectra(pair, dt, periods, 0.05, "Interpolation", interpolation{1}), runs);
  rotd = best_time(@() kavrimo_spectra(pair, dt, periods, 0.05, "Interpolation", interpolation{1}, ...
                                       "RotD", percentiles), runs);
  printf("  '%s': without RotD %8.2f ms, with RotD [0 50 100] %8.2f ms, ratio %.2f (target <= 2.5)\n", ...
         interpolation{1}, 1e3 * plain, 1e3 * rotd, rotd / plain);
end
