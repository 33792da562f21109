% Benchmark of kavrimo_spectra's 'RotD' option (run by scripts/bench.sh):
% two horizontal components of 16,000 samples at dt = 0.005 s, PEER's 111
% NGA-West2 periods (0.01 to 20 s), 5 % damping, best of several runs of
% each call. Prints each time and the ratio
%   [h1 h2] with 'RotD', [0 50 100]  /  the same call without 'RotD'
%   [h1 h2] with 'RotD' and 'GMRot', 50  /  with 'RotD' alone
% for both Interpolation settings, and how many samples of each
% pseudo-acceleration trajectory survive the octagon filter. Needs the built
% modules on the path (KAVRIMO_MODULE_DIR).
addpath(getenv("KAVRIMO_MODULE_DIR"), fileparts(mfilename("fullpath")));
periods = peer_periods();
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

runs = 7;
printf("two components of %d samples at dt = %g s, %d periods (%g to %g s), 5 %%, best of %d runs\n", ...
       n, dt, numel(periods), periods(1), periods(end), runs);
for interpolation = {"fourier", "none"}
  plain = best_time(@() kavrimo_spectra(pair, dt, periods, 0.05, "Interpolation", interpolation{1}), runs);
  rotd = best_time(@() kavrimo_spectra(pair, dt, periods, 0.05, "Interpolation", interpolation{1}, ...
                                       "RotD", percentiles), runs);
  printf("  '%s': without RotD %8.2f ms, with RotD [0 50 100] %8.2f ms, ratio %.2f (target <= 2.5)\n", ...
         interpolation{1}, 1e3 * plain, 1e3 * rotd, rotd / plain);
  gmrot = best_time(@() kavrimo_spectra(pair, dt, periods, 0.05, "Interpolation", interpolation{1}, ...
                                        "RotD", percentiles, "GMRot", 50), runs);
  printf("  '%s': with RotD and GMRot 50 %8.2f ms, ratio to RotD alone %.2f\n", ...
         interpolation{1}, 1e3 * gmrot, gmrot / rotd);
end
