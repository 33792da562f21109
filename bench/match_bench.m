% Benchmark of kavrimo_match against one kavrimo_spectra(..., 'Interpolation',
% 'none') of the same record, the ratio measured in one Octave session (run
% by scripts/bench_match.sh): the real record RSN763_LOMAP_GIL067.AT2 of the
% tests' data (7,999 samples at dt = 0.005 s) and a 16,396-sample record made
% of it twice over and its first 398 samples, each matched at 100 periods
% evenly spaced in log from 0.02 to 10 s, 5 % damping, to a two-period design
% spectrum (SDS = 0.9 g, SD1 = 0.6 g, TL = 8 s, the shape of ASCE 7-22
% Section 11.4.6) with the record scaled by one factor to it at 1 s first. The
% shortest of 5 timed calls of each (after one warm-up call).
% Prints each time, the iterations and whether the tolerance was met, then
%   kavrimo_match / kavrimo_spectra 'none'     (target <= 100)
% Needs the built modules on the path (KAVRIMO_MODULE_DIR).
addpath(getenv("KAVRIMO_MODULE_DIR"), fileparts(mfilename("fullpath")));
here = fileparts(mfilename("fullpath"));
[x, dt] = kavrimo_read(fullfile(here, "..", "tests", "data", "records", "peer", "RSN763_LOMAP_GIL067.AT2"));
records = {x, [x; x; x(1:16396 - 2 * numel(x))]};
periods = logspace(log10(0.02), 1, 100);
SDS = 0.9;  SD1 = 0.6;  TL = 8;  Ts = SD1 / SDS;  T0 = 0.2 * Ts;
design = @(T) (T < T0) .* SDS .* (0.4 + 0.6 * T / T0) + (T >= T0 & T <= Ts) * SDS ...
              + (T > Ts & T <= TL) .* SD1 ./ max(T, eps) + (T > TL) .* SD1 * TL ./ T.^2;
target = struct("sa", design);
runs = 5;
for k = 1:numel(records)
  record = records{k};
  S = kavrimo_spectra(record, dt, 1, 0.05, "Interpolation", "none");
  record = record * design(1) / S.psa;
  spectra = best_time(@() kavrimo_spectra(record, dt, periods, 0.05, "Interpolation", "none"), runs);
  match = best_time(@() kavrimo_match(record, dt, target, "Periods", periods), runs);
  M = kavrimo_match(record, dt, target, "Periods", periods);
  printf("%6d samples: kavrimo_spectra 'none' %7.2f ms, kavrimo_match %8.1f ms (%d iterations, met %d, largest misfit %.3f)\n", ...
         numel(record), 1e3 * spectra, 1e3 * match, M.iterations, M.met, max(abs(M.misfit(end, :))));
  printf("        kavrimo_match / kavrimo_spectra 'none' = %.1f (target <= 100)\n", match / spectra);
end
