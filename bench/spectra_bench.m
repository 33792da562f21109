% Benchmark of kavrimo_spectra against kavrimo, side by side in one Octave
% session (run by scripts/bench.sh): PEER's 111 NGA-West2 periods (0.01 to
% 20 s) on a 16,000-sample record at dt = 0.005 s, best of several runs of
% each call. Prints each time and the ratios
%   kavrimo_spectra 'fourier', 5 %            / kavrimo, 5 %
%   kavrimo_spectra 'fourier', 2, 5 and 10 %  / kavrimo_spectra, 5 %
% and the interpolation factors used. Needs the built modules on the path
% (KAVRIMO_MODULE_DIR).
addpath(getenv("KAVRIMO_MODULE_DIR"), fileparts(mfilename("fullpath")));
periods = peer_periods();
dt = 0.005;
n = 16000;
% Filtered white noise under a build-up, strong-motion and decay envelope.
randn("state", 1);
t = (1:n)' * dt;
record = filter(1, [1 -1.6 0.7], randn(n, 1)) .* min(t / 5, 1) .* exp(-max(t - 25, 0) / 15);
record = 0.3 * record / max(abs(record));

runs = 15;
newmark = best_time(@() kavrimo(record, dt, periods, 0.05), runs);
one = best_time(@() kavrimo_spectra(record, dt, periods, 0.05), runs);
three = best_time(@() kavrimo_spectra(record, dt, periods, [0.02 0.05 0.1]), runs);
none = best_time(@() kavrimo_spectra(record, dt, periods, 0.05, "Interpolation", "none"), runs);
S = kavrimo_spectra(record, dt, periods, 0.05);

printf("%d samples at dt = %g s, %d periods (%g to %g s), best of %d runs\n", ...
       n, dt, numel(periods), periods(1), periods(end), runs);
printf("  kavrimo, 5 %%                            %8.2f ms\n", 1e3 * newmark);
printf("  kavrimo_spectra 'fourier', 5 %%          %8.2f ms\n", 1e3 * one);
printf("  kavrimo_spectra 'fourier', 2, 5, 10 %%   %8.2f ms\n", 1e3 * three);
printf("  kavrimo_spectra 'none', 5 %%             %8.2f ms\n", 1e3 * none);
printf("  factors: mean %.2f passes per period (%s)\n", mean(S.factors), ...
       strjoin(arrayfun(@(m) sprintf("%d x %d", nnz(S.factors == m), m), unique(S.factors)', ...
                        "UniformOutput", false), ", "));
printf("ratio kavrimo_spectra / kavrimo:          %.2f (target <= 4)\n", one / newmark);
printf("ratio three damping ratios / one:         %.2f (target <= 2)\n", three / one);
