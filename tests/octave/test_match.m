% kavrimo_match on real records of the tests' data (PEER, GeoNet and CSMIP
% files), each scaled at 1 s to a design spectrum first: the matched
% spectrum, recomputed by kavrimo_spectra(..., 'Interpolation', 'none'), within
% the tolerance of the target at every matched period; the matched record's
% final velocity and displacement, integrated here, those of the original to
% within 1e-9 of its peak velocity and displacement, with no baseline
% correction; a record already on target returned unchanged; a target out of
% reach within the iterations reported as not met; every bad input refused
% with its kavrimo: error naming the argument.
addpath(getenv("KAVRIMO_TEST_DIR"));
kavrimo_test_setup();
data = fullfile(getenv("KAVRIMO_TEST_DIR"), "..", "data", "records");

% A two-period design spectrum (SDS 0.9 g, SD1 0.6 g, TL 8 s), in the shape
% of ASCE 7-22 Section 11.4.6.
SDS = 0.9;  SD1 = 0.6;  TL = 8;  Ts = SD1 / SDS;  T0 = 0.2 * Ts;
design = @(T) (T < T0) .* SDS .* (0.4 + 0.6 * T / T0) + (T >= T0 & T <= Ts) * SDS ...
              + (T > Ts & T <= TL) .* SD1 ./ max(T, eps) + (T > TL) .* SD1 * TL ./ T.^2;
target = struct("sa", design);

% The trapezoidal integral from rest at t = 0, written here.
integral = @(x, dt) dt * cumsum(([0; x(1:end - 1)] + x) / 2);

function x = scaled_to(x, dt, value)
  S = kavrimo_spectra(x, dt, 1, 0.05, "Interpolation", "none");
  x = x * value / S.psa;
end

% The records: file, periods to match, spectrum matched, iterations. The
% GeoNet record starts 15 times above the target at short periods and needs
% more iterations than the others.
records = {
  "peer/RSN763_LOMAP_GIL067.AT2",       logspace(log10(0.02), 1, 100),     "psa", 30
  "geonet/20180212_211557_WPWS_20.V2A", logspace(log10(0.05), log10(4), 40), "psa", 80
  "dmg/CE58667.V2",                     logspace(log10(0.05), log10(4), 40), "sa",  30
};
for k = 1:rows(records)
  [file, periods, quantity, most] = records{k, :};
  [x, dt] = kavrimo_read(fullfile(data, file));
  x = scaled_to(x, dt, design(1));
  M = kavrimo_match(x, dt, target, "Periods", periods, "Spectrum", quantity, "MaxIterations", most);
  name = sprintf("%s (%s)", file, quantity);
  S = kavrimo_spectra(M.record, dt, periods, 0.05, "Interpolation", "none");
  got = S.(quantity);
  want = design(periods(:));
  kavrimo_case([name ": met"], M.met, sprintf("largest misfit %g", max(abs(M.misfit(end, :)))));
  kavrimo_case([name ": the recomputed spectrum within 5 % of the target at every period"], ...
                max(abs(got ./ want - 1)) <= 0.05, sprintf("%g", max(abs(got ./ want - 1))));
  kavrimo_case([name ": M.spectrum and M.misfit are the recomputed spectrum's"], ...
                max(abs(M.spectrum ./ got - 1)) < 1e-12 && max(abs(M.misfit(end, :).' - (got ./ want - 1))) < 1e-12, ...
                sprintf("%g", max(abs(M.spectrum ./ got - 1))));
  kavrimo_case([name ": one misfit row per iteration and the original's"], ...
                rows(M.misfit) == M.iterations + 1 && columns(M.misfit) == numel(periods), ...
                sprintf("%dx%d, %d iterations", rows(M.misfit), columns(M.misfit), M.iterations));
  kavrimo_case([name ": same length and time step"], ...
                isequal(size(M.record), size(x)) && M.dt == dt, mat2str(size(M.record)));
  % Drift: the wavelets add none, so the final velocity and displacement
  % are the original's, to rounding.
  v0 = integral(x, dt);  v = integral(M.record, dt);
  d0 = integral(v0, dt); d = integral(v, dt);
  kavrimo_case([name ": final velocity the original's within 1e-9 of its PGV"], ...
                abs(v(end) - v0(end)) <= 1e-9 * max(abs(v0)), sprintf("%g vs %g", v(end), v0(end)));
  kavrimo_case([name ": final displacement the original's within 1e-9 of its PGD"], ...
                abs(d(end) - d0(end)) <= 1e-9 * max(abs(d0)), sprintf("%g vs %g", d(end), d0(end)));
  kavrimo_case([name ": M.measures' final velocity and displacement"], ...
                abs(M.measures.final_velocity(2) - v(end)) <= 1e-12 * max(abs(v)) ...
                && abs(M.measures.final_displacement(2) - d(end)) <= 1e-12 * max(abs(d)), ...
                sprintf("%g %g", M.measures.final_velocity(2), M.measures.final_displacement(2)));
  Mo = kavrimo_measures(x, dt);
  Mm = kavrimo_measures(M.record, dt);
  kavrimo_case([name ": M.measures are kavrimo_measures' [original matched]"], ...
                isequal(M.measures.pga, [Mo.pga Mm.pga]) && isequal(M.measures.pgv, [Mo.pgv Mm.pgv]) ...
                && isequal(M.measures.pgd, [Mo.pgd Mm.pgd]) && isequal(M.measures.arias, [Mo.arias Mm.arias]) ...
                && isequal(M.measures.d5_95, [Mo.d5_95 Mm.d5_95]), "");
end

% A table target, and a row record comes back a row.
[x, dt] = kavrimo_read(fullfile(data, "peer/RSN763_LOMAP_GIL067.AT2"));
x = scaled_to(x, dt, design(1)).';
table = [logspace(-2, 1, 30).', design(logspace(-2, 1, 30).')];
periods = logspace(log10(0.1), log10(3), 25);
M = kavrimo_match(x, dt, table, "Periods", periods, "Tolerance", 0.1);
S = kavrimo_spectra(M.record, dt, periods, 0.05, "Interpolation", "none");
want = exp(interp1(log(table(:, 1)), log(table(:, 2)), log(periods(:))));
kavrimo_case("table target, 10 %: met, within the tolerance, the record a row", ...
              M.met && max(abs(S.psa ./ want - 1)) <= 0.1 && isrow(M.record), ...
              sprintf("%g", max(abs(S.psa ./ want - 1))));

% The defaults: 50 periods from 0.05 to 4 s, within 5 %; and the target's
% own damping ratio, when it states one.
[x, dt] = kavrimo_read(fullfile(data, "peer/RSN763_LOMAP_GIL067.AT2"));
x = scaled_to(x, dt, design(1));
M = kavrimo_match(x, dt, target);
S = kavrimo_spectra(M.record, dt, M.periods, 0.05, "Interpolation", "none");
kavrimo_case("the default periods: 50 from 0.05 to 4 s, met, checked by kavrimo_spectra", ...
              M.met && numel(M.periods) == 50 && abs(M.periods(1) - 0.05) < 1e-12 && abs(M.periods(end) - 4) < 1e-12 ...
              && M.damping == 0.05 && max(abs(S.psa ./ design(M.periods) - 1)) <= 0.05, ...
              sprintf("%d periods, misfit %g", numel(M.periods), max(abs(S.psa ./ design(M.periods) - 1))));
M = kavrimo_match(x, dt, struct("sa", design, "damping", 0.02), "MaxIterations", 0);
S = kavrimo_spectra(x, dt, M.periods, 0.02, "Interpolation", "none");
kavrimo_case("the target's damping ratio is the default", M.damping == 0.02 && isequal(M.original, S.psa), ...
              sprintf("%g", M.damping));

% A record already on target: no wavelet, the record itself.
[x, dt] = kavrimo_read(fullfile(data, "peer/RSN763_LOMAP_GIL067.AT2"));
periods = logspace(log10(0.05), log10(4), 30);
S = kavrimo_spectra(x, dt, periods, 0.05, "Interpolation", "none");
own = struct("sa", @(T) reshape(interp1(periods, S.psa, T), size(T)), "damping", 0.05);
M = kavrimo_match(x, dt, own, "Periods", periods);
kavrimo_case("on target already: met, no iteration, the record unchanged", ...
              M.met && M.iterations == 0 && isequal(M.record, x) && rows(M.misfit) == 1, ...
              sprintf("%d iterations", M.iterations));

% Out of reach within the iterations: reported as not met, and so is a
% record given no iteration at all (it is returned as it is).
high = struct("sa", @(T) 3 * design(T));
x = scaled_to(x, dt, design(1));
M = kavrimo_match(x, dt, high, "Periods", periods, "MaxIterations", 1);
kavrimo_case("three times the target in one iteration: not met", ...
              ! M.met && max(abs(M.misfit(end, :))) > 0.05 && M.iterations <= 1, ...
              sprintf("misfit %g", max(abs(M.misfit(end, :)))));
M = kavrimo_match(x, dt, high, "Periods", periods, "MaxIterations", 0);
kavrimo_case("no iteration allowed: not met, the record unchanged", ...
              ! M.met && isequal(M.record, x) && M.iterations == 0, "");
M = kavrimo_match(x, dt, target, "Periods", periods, "Tolerance", 1e-9, "MaxIterations", 5);
kavrimo_case("a tolerance of 1e-9 in 5 iterations: not met", ! M.met, ...
              sprintf("misfit %g", max(abs(M.misfit(end, :)))));
% Out of reach whatever the iterations: two periods 1 % apart with targets
% a hundredfold apart. The steps are refused until they are too damped to
% matter, and the call ends, not met, well before the 1000 iterations.
notch = [0.05 0.5; 0.99 0.5; 1.0 0.01; 1.01 0.5; 4 0.5];
M = kavrimo_match(x, dt, notch, "Periods", [0.3 0.99 1.0 1.01 2], "MaxIterations", 1000);
kavrimo_case("a notch no record can have: not met, the call ended", ...
              ! M.met && M.iterations < 1000, sprintf("%d iterations, misfit %g", M.iterations, max(abs(M.misfit(end, :)))));

% Bad input.
ranged = struct("sa", design, "range", [0.1 2]);
undefined = struct("sa", @(T) design(T) ./ (T < 2));   % Inf from 2 s on
bad = {
  "a target not covering the periods (its range)", "kavrimo:target", {"target (argument 3)", "4 s"}, ...
    @() kavrimo_match(x, dt, ranged, "Periods", [0.5 1 4])
  "a target not covering the periods (its values)", "kavrimo:target", {"target (argument 3)", "does not cover"}, ...
    @() kavrimo_match(x, dt, undefined, "Periods", [0.5 1 3])
  "a table not covering the periods", "kavrimo:target", "target (argument 3)", ...
    @() kavrimo_match(x, dt, [0.1 1; 1 0.5; 2 0.3], "Periods", [0.5 3])
  "a target of another kind", "kavrimo:target", "target (argument 3)", ...
    @() kavrimo_match(x, dt, {1, 2}, "Periods", [0.5 1])
  "a table with a period <= 0", "kavrimo:target", "target (argument 3)", ...
    @() kavrimo_match(x, dt, [0 1; 1 0.5], "Periods", 0.5)
  "a tolerance of 0", "kavrimo:optionValue", "'Tolerance'", ...
    @() kavrimo_match(x, dt, target, "Periods", [0.5 1], "Tolerance", 0)
  "a negative tolerance", "kavrimo:optionValue", "'Tolerance'", ...
    @() kavrimo_match(x, dt, target, "Periods", [0.5 1], "Tolerance", -0.05)
  "a period below 2 dt", "kavrimo:period", {"'Periods' element 1", "2*DT"}, ...
    @() kavrimo_match(x, dt, target, "Periods", [0.009 1])
  "a period repeated", "kavrimo:period", "distinct", ...
    @() kavrimo_match(x, dt, target, "Periods", [0.5 1 0.5])
  "two components", "kavrimo:record", "record (argument 1)", ...
    @() kavrimo_match([x x], dt, target, "Periods", [0.5 1])
  "a NaN sample", "kavrimo:nonFiniteSample", "record (argument 1)", ...
    @() kavrimo_match([x(1:10); NaN], dt, target, "Periods", [0.5 1])
  "no target", "kavrimo:inputCount", "3 inputs", @() kavrimo_match(x, dt)
  "a record of zeros", "kavrimo:record", {"record (argument 1)", "all zeros"}, ...
    @() kavrimo_match(zeros(100, 1), dt, target, "Periods", [0.5 1])
  "a relaxation of 0", "kavrimo:optionValue", "'Relaxation'", ...
    @() kavrimo_match(x, dt, target, "Periods", [0.5 1], "Relaxation", 0)
  "an unknown option", "kavrimo:option", "argument 4", @() kavrimo_match(x, dt, target, "Periodz", 1)
};
for k = 1:rows(bad)
  kavrimo_expect_error(bad{k, 1}, bad{k, 2}, bad{k, 3}, bad{k, 4});
end

% The help's example runs and meets its target.
try
  clear M;
  evalc(kavrimo_help_example(get_help_text("kavrimo_match")));
  kavrimo_case("the help's example runs and meets its target", M.met && max(abs(M.misfit(end, :))) <= 0.05, ...
                sprintf("misfit %g", max(abs(M.misfit(end, :)))));
catch err
  kavrimo_case("the help's example runs and meets its target", false, err.message);
end

kavrimo_case("summary");
