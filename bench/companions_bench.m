% Benchmark of kavrimo_spectra's companions of kavrimo, every ratio measured
% in one Octave session (run by scripts/bench_companions.sh): two partly
% correlated horizontal components of 16,396 samples at dt = 0.005 s (the
% length of a PEER record), 111 log-spaced periods from 0.01 to 10 s, 5 %
% damping unless said, the median of 15 rounds that time every call once
% (after one warm-up call of each).
% Prints each call's time and its ratio to kavrimo, then the ratios
%   'fourier', one component           / kavrimo              (target <= 3)
%   'fourier', 2, 5 and 10 %            / 'fourier', 5 %       (target <= 1.6)
%   'fourier', two components, RotD     / the same without     (target <= 2)
%   'none', two components, RotD        / the same without     (target <= 3)
% Needs the built modules on the path (KAVRIMO_MODULE_DIR).
addpath(getenv("KAVRIMO_MODULE_DIR"), fileparts(mfilename("fullpath")));
dt = 0.005;
n = 16396;
periods = logspace(-2, 1, 111);
randn("state", 1);
t = (1:n)' * dt;
z = randn(n, 2);
z(:, 2) = 0.4 * z(:, 1) + 0.9 * z(:, 2);
pair = filter(1, [1 -1.6 0.7], z) .* min(t / 5, 1) .* exp(-max(t - 25, 0) / 15);
pair = 0.3 * pair / max(abs(pair(:)));
one = pair(:, 1);
rotd = {"RotD", [0 50 100]};
none = {"Interpolation", "none"};

calls = {
  "kavrimo, 5 %",                           @() kavrimo(one, dt, periods, 0.05)
  "'none', 1 component",                    @() kavrimo_spectra(one, dt, periods, 0.05, none{:})
  "'fourier', 1 component",                 @() kavrimo_spectra(one, dt, periods, 0.05)
  "'fourier', 2, 5, 10 %",                  @() kavrimo_spectra(one, dt, periods, [0.02 0.05 0.1])
  "'fourier', 2 components",                @() kavrimo_spectra(pair, dt, periods, 0.05)
  "'fourier', 2 components, RotD",          @() kavrimo_spectra(pair, dt, periods, 0.05, rotd{:})
  "'none', 2 components",                   @() kavrimo_spectra(pair, dt, periods, 0.05, none{:})
  "'none', 2 components, RotD",             @() kavrimo_spectra(pair, dt, periods, 0.05, none{:}, rotd{:})
};
% Round by round, every call once per round, so that a change in the
% machine's load falls on all of them alike.
runs = 15;
taken = zeros(size(calls, 1), runs);
for k = 1:size(calls, 1)
  calls{k, 2}();
end
for r = 1:runs
  for k = 1:size(calls, 1)
    start = tic();
    calls{k, 2}();
    taken(k, r) = toc(start);
  end
end
times = median(taken, 2);

printf("%d samples at dt = %g s, %d periods (%g to %g s), median of %d rounds\n", ...
       n, dt, numel(periods), periods(1), periods(end), runs);
printf("  %-34s %9s %12s\n", "call", "time", "/ kavrimo");
for k = 1:size(calls, 1)
  printf("  %-34s %6.2f ms %11.2fx\n", calls{k, 1}, 1e3 * times(k), times(k) / times(1));
end
printf("ratio 'fourier' / kavrimo:                      %5.2f (target <= 3)\n", times(3) / times(1));
printf("ratio three damping ratios / one:               %5.2f (target <= 1.6)\n", times(4) / times(3));
printf("ratio 'fourier' RotD [0 50 100] / without:      %5.2f (target <= 2)\n", times(6) / times(5));
printf("ratio 'none' RotD [0 50 100] / without:         %5.2f (target <= 3)\n", times(8) / times(7));
