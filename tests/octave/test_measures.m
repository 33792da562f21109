% kavrimo_measures against references written here: records whose integrals
% are known in closed form (a one-cycle sine pulse, a ramp, a long sine, in
% g, m/s^2 and cm/s^2) for the peaks, Arias intensity, significant and
% bracketed durations, CAV and CAV5; the Fourier amplitude of the pulse in
% closed form; Konno-Ohmachi smoothing against a weighted sum written out;
% RotD of the peaks of a polarised pair and against kavrimo_spectra's RotD;
% every bad option refused.
addpath(getenv("KAVRIMO_TEST_DIR"));
kavrimo_test_setup();
g = 9.80665;

% The instant at which the Arias build-up of A sin(omega t) from t = 0,
% over its total at D, reaches level.
function t = sine_buildup(level, omega, D)
  H = @(t) (t / 2 - sin(2 * omega * t) / (4 * omega)) / (D / 2 - sin(2 * omega * D) / (4 * omega));
  t = fzero(@(t) H(t) - level, [0, D]);
end

% The expected values of the sine cases: A sin(omega t) on [0, D] (D whole
% cycles), in unit u (toSI: to m/s^2), then zeros; thresholds 5 cm/s^2 and
% 0.05 g in that unit.
function want = sine_case(A, f, D, toSI, g)
  omega = 2 * pi * f;
  t5 = sine_buildup(0.05, omega, D);
  cav5 = asin(0.05 / toSI / A);
  bracket = asin(0.05 * g / toSI / A);
  want = struct("pga", A, "pgv", 2 * A / omega, "pgd", A * D / omega, ...
                "arias", pi / (2 * g) * (A * toSI)^2 * D / 2, ...
                "d5_75", sine_buildup(0.75, omega, D) - t5, "d5_95", sine_buildup(0.95, omega, D) - t5, ...
                "cav", 4 * A / omega * D * f, "cav5", 4 * A * cos(cav5) / omega * D * f, ...
                "bracketed", D - 2 * bracket / omega);
end

cases = {};
% A one-cycle sine pulse of 0.2 g at 1 Hz, then 2 s at rest: the peaks at
% T/4, T/2 and the displacement's plateau A T / omega from T on.
dt = 0.001;
t = (1:3000)' * dt;
pulse = 0.2 * sin(2 * pi * t) .* (t <= 1);
want = sine_case(0.2, 1, 1, g, g);
want.tpga = 0.25;
want.tpgv = 0.5;
cases(end + 1, :) = {"sine pulse, g", pulse, dt, "g", want};
% A ramp c t of 1 m/s^3 over 2 s: integrals c t^2/2 and c t^3/6, the
% build-up (t/T)^3, CAV5 from t = 0.05/c, bracketed from 0.05 g / c.
c = 1;
T = 2;
t = (1:2000)' * T / 2000;
want = struct("pga", c * T, "pgv", c * T^2 / 2, "pgd", c * T^3 / 6, "tpga", T, "tpgv", T, "tpgd", T, ...
              "arias", pi / (2 * g) * c^2 * T^3 / 3, "d5_75", T * (0.75^(1/3) - 0.05^(1/3)), ...
              "d5_95", T * (0.95^(1/3) - 0.05^(1/3)), "cav", c * T^2 / 2, ...
              "cav5", c * (T^2 - (0.05 / c)^2) / 2, "bracketed", T - 0.05 * g / c);
cases(end + 1, :) = {"ramp, m/s^2", c * t, T / 2000, "m/s^2", want};
% 10 s of a 200 cm/s^2 sine at 2 Hz: the displacement drifts to A D / omega.
dt = 0.0025;
t = (1:4000)' * dt;
want = sine_case(200, 2, 10, 0.01, g);
want.tpga = 0.125;
want.tpgd = 10;
cases(end + 1, :) = {"long sine, cm/s^2", 200 * sin(4 * pi * t), dt, "cm/s^2", want};

% The trapezoidal rule's error on a sine is about (omega dt)^2 / 12 (8e-5 for
% the long sine); CAV5 takes whole samples at its threshold.
tolerance = struct("pga", 1e-12, "pgv", 2e-4, "pgd", 2e-4, "tpga", 1e-12, "tpgv", 1e-12, "tpgd", 1e-12, ...
                   "arias", 1e-5, "d5_75", 3e-5, "d5_95", 3e-5, "cav", 2e-4, "cav5", 1e-3, ...
                   "bracketed", 1e-5);
worst = struct();
for k = 1:rows(cases)
  [name, record, dt, unit, want] = cases{k, :};
  M = kavrimo_measures(record, dt, "Unit", unit);
  bad = {};
  for field = fieldnames(want)'
    f = field{1};
    error_ = abs(M.(f) / want.(f) - 1);
    if (! isfield(worst, f))
      worst.(f) = 0;
    end
    worst.(f) = max(worst.(f), error_);
    if (error_ > tolerance.(f))
      bad{end + 1} = sprintf("%s %.6g (want %.6g)", f, M.(f), want.(f));
    end
  end
  kavrimo_case([name ": every measure as its closed form"], isempty(bad), strjoin(bad, ", "));
end
printf("worst relative error:");
for field = fieldnames(worst)'
  printf(" %s %.2g", field{1}, worst.(field{1}));
end
printf("\n");

% The same sine in g: the thresholds and the Arias intensity converted.
record = cases{3, 2};
M = kavrimo_measures(record, cases{3, 3}, "Unit", "cm/s^2");
G = kavrimo_measures(record / 980.665, cases{3, 3});
kavrimo_case("units: a record in g and in cm/s^2 give the same Arias, durations, CAV5/CAV", ...
              abs(G.arias / M.arias - 1) < 1e-12 && abs(G.bracketed / M.bracketed - 1) < 1e-12 ...
              && abs(G.d5_95 / M.d5_95 - 1) < 1e-12 && abs(G.cav5 / G.cav - M.cav5 / M.cav) < 1e-12 ...
              && abs(G.pgv * 980.665 / M.pgv - 1) < 1e-12 && strcmp(G.units.pgv, "g*s") ...
              && strcmp(M.units.pgv, "cm/s") && strcmp(G.units.arias, "m/s"));
kavrimo_case("Husid: the build-up from 0 to 1, NaN durations for a record of zeros", ...
              G.husid(end) == 1 && all(diff(G.husid) >= 0) ...
              && isequal(kavrimo_measures(zeros(10, 1), 0.01).husid, zeros(10, 1)) ...
              && isnan(kavrimo_measures(zeros(10, 1), 0.01).d5_95));

% The Fourier amplitude of the pulse A sin(w0 t), 0 <= t <= T:
% A w0 |1 - exp(-i w T)| / |w0^2 - w^2|, in g s.
frequencies = logspace(-1, log10(20), 40);
omega = 2 * pi * frequencies';
want = 0.2 * 2 * pi * abs(1 - exp(-1i * omega)) ./ abs((2 * pi)^2 - omega.^2);
M = kavrimo_measures(pulse, 0.001, "Frequencies", frequencies);
error_ = max(abs(M.fas - want)) / max(want);
kavrimo_case("FAS of a sine pulse as its closed-form transform, to 1e-5 of its peak", ...
              error_ <= 1e-5 && isequal(M.frequencies, frequencies') && strcmp(M.units.fas, "g*s"), ...
              sprintf("%.3g", error_));

% Konno-Ohmachi: the weighted mean over the DFT's bins written out, and the
% effective amplitude spectrum of the two components.
dt = 0.01;
t = (1:1500)' * dt;
pair = [exp(-0.3 * t) .* sin(2 * pi * 1.7 * t), t .* exp(-t) .* cos(2 * pi * 0.6 * t)];
frequencies = [0.2 0.5 1 1.7 3 7.5 20 50];
for b = [20 40]
  M = kavrimo_measures(pair, dt, "Frequencies", frequencies, "Smoothing", "Konno-Ohmachi", "Bandwidth", b);
  X = dt * abs(fft(pair));
  n = rows(pair);
  want = zeros(numel(frequencies), 2);
  for j = 1:numel(frequencies)
    total = 0;
    weights = 0;
    for k = 1:floor(n / 2)
      x = b * log10(k / (n * dt) / frequencies(j));
      if (x == 0)
        w = 1;
      else
        w = (sin(x) / x)^4;
      end
      total += w * X(k + 1, :);
      weights += w;
    end
    want(j, :) = total / weights;
  end
  eas = sqrt(mean(want.^2, 2));
  error_ = max(max(abs(M.fas ./ want - 1)), max(abs(M.eas ./ eas - 1)));
  kavrimo_case(sprintf("Konno-Ohmachi b = %d and EAS as the weighted sums written out, to 1e-12", b), ...
                error_ <= 1e-12, sprintf("%.3g", error_));
end
kavrimo_case("default: no smoothing, no frequencies", isempty(kavrimo_measures(pair, dt).fas) ...
              && isequal(size(kavrimo_measures(pair, dt).fas), [0 2]));

% RotD: a pair polarised at 30 degrees has RotD100 = the peak, RotD50 =
% the peak / sqrt(2) (the 90th and 91st of |cos(k deg)| are cos 45 deg),
% RotD00 = 0, for the acceleration, velocity and displacement alike.
signal = pair(:, 1) + 0.5 * pair(:, 2);
one = kavrimo_measures(signal, dt);
M = kavrimo_measures(signal * [cosd(30), sind(30)], dt);
bad = {};
for q = {"pga", "pgv", "pgd"}
  want = one.(q{1}) * [0, 1 / sqrt(2), 1];
  if (any(abs(M.rotd.(q{1}) - want) > 1e-12 * one.(q{1})))
    bad{end + 1} = sprintf("%s %s, want %s", q{1}, mat2str(M.rotd.(q{1}), 15), mat2str(want, 15));
  end
end
kavrimo_case("RotD of a polarised pair: 0, peak/sqrt(2), peak for PGA, PGV, PGD", ...
              isempty(bad) && isequal(M.rotd.percentiles, [0 50 100]), strjoin(bad, "; "));
percentiles = [0 10 37.5 50 90 100];
M = kavrimo_measures(pair, dt, "Percentiles", percentiles);
S = kavrimo_spectra(pair, dt, 0, 0.05, "RotD", percentiles);
error_ = max(abs(M.rotd.pga ./ S.rotd.pga - 1));
kavrimo_case("RotD of PGA as kavrimo_spectra's RotD at period 0, to 1e-12", error_ <= 1e-12, ...
              sprintf("%.3g", error_));
% A pair whose velocity overflows: the rotated peaks of an overflowed
% component are Inf wherever it has weight, and a component that holds no
% overflow still gives its own peak at the angle that drops the other.
huge = [1e-3 * ones(400, 1), 1e308 * ones(400, 1)];
M = kavrimo_measures(huge, 0.01);
kavrimo_case("RotD of an overflowed velocity: Inf with weight, the other component's peak at 0 degrees", ...
              abs(M.rotd.pgv(1) / (1e-3 * 0.01 * 399.5) - 1) < 1e-12 && all(M.rotd.pgv(2:end) == Inf), ...
              mat2str(M.rotd.pgv));
M = kavrimo_measures([pair, pair(:, 1)], dt, "Frequencies", 1);
R = kavrimo_measures(pair(:, 1)', dt);
kavrimo_case("three components: 1 x 3 measures, no RotD or EAS; a row is one component", ...
              isequal(size(M.pga), [1 3]) && isequal(size(M.fas), [1 3]) && isempty(M.rotd) ...
              && isempty(M.eas) && R.pga == M.pga(1) && isequal(size(R.husid), [1500 1]));

% Bad input: identifier, the function, the argument, the valid values.
bad = {
  "Unit 'mm/s^2'", {"Unit", "mm/s^2"}, {"'Unit' (argument 4)", "g, m/s^2, cm/s^2"}
  "Unit 1", {"Unit", 1}, {"'Unit'", "g, m/s^2, cm/s^2"}
  "Frequencies 0", {"Frequencies", [0 1]}, {"'Frequencies' (argument 4)", "each > 0"}
  "Frequencies negative", {"Frequencies", -1}, {"'Frequencies'", "each > 0"}
  "Frequencies above Nyquist", {"Frequencies", [1 51]}, {"'Frequencies'", "Nyquist frequency 1/(2 dt) = 50 Hz"}
  "Frequencies NaN", {"Frequencies", NaN}, {"'Frequencies'", "vector of frequencies"}
  "Frequencies empty", {"Frequencies", []}, {"'Frequencies'", "non-empty vector"}
  "Frequencies a matrix", {"Frequencies", ones(2)}, {"'Frequencies'", "vector"}
  "Frequencies a text", {"Frequencies", "1"}, {"'Frequencies'", "vector"}
  "Smoothing 'parzen'", {"Smoothing", "parzen"}, {"'Smoothing' (argument 4)", "none, konno-ohmachi"}
  "Smoothing true", {"Smoothing", true}, {"'Smoothing'", "none, konno-ohmachi"}
  "Bandwidth 0", {"Bandwidth", 0}, {"'Bandwidth' (argument 4)", "a number in [1, 1000]"}
  "Bandwidth 2000", {"Bandwidth", 2000}, {"'Bandwidth'", "[1, 1000]"}
  "Bandwidth a text", {"Bandwidth", "40"}, {"'Bandwidth'", "[1, 1000]"}
  "Percentiles 101", {"Percentiles", [50 101]}, {"'Percentiles' (argument 4)", "each element in [0, 100]"}
  "Percentiles negative", {"Percentiles", -1}, {"'Percentiles'", "[0, 100]"}
  "Percentiles empty", {"Percentiles", []}, {"'Percentiles'", "non-empty vector"}
  "Percentiles NaN", {"Percentiles", NaN}, {"'Percentiles'", "[0, 100]"}
};
x = pair;
for k = 1:rows(bad)
  [name, args, parts] = bad{k, :};
  kavrimo_expect_error(["bad option: " name], "kavrimo:optionValue", [{"kavrimo_measures:"}, parts], ...
         @() kavrimo_measures(x, dt, args{:}));
end
kavrimo_expect_error("bad option: an unknown name", "kavrimo:option", ...
       {"kavrimo_measures:", "(argument 3)", "Unit, Frequencies, Smoothing, Bandwidth, Percentiles"}, ...
       @() kavrimo_measures(x, dt, "Threshold", 0.1));
kavrimo_expect_error("bad option: a name with no value", "kavrimo:option", {"kavrimo_measures:", "has no value"}, ...
       @() kavrimo_measures(x, dt, "Unit"));
kavrimo_expect_error("bad input: a NaN sample", "kavrimo:nonFiniteSample", {"kavrimo_measures:", "sample 3 of component 2"}, ...
       @() kavrimo_measures([1 2; 3 4; 5 NaN], dt));
kavrimo_expect_error("bad input: dt negative", "kavrimo:timeStep", {"kavrimo_measures:", "dt (argument 2)"}, ...
       @() kavrimo_measures(x, -dt));
kavrimo_expect_error("bad input: one input", "kavrimo:inputCount", {"kavrimo_measures:"}, @() kavrimo_measures(x));

% The help's example runs (test_options checks its error list).
text = get_help_text("kavrimo_measures");
try
  evalc(kavrimo_help_example(text));
  kavrimo_case("the help's example runs", numel(M.eas) == 30 && numel(M.rotd.pgv) == 3);
catch err
  kavrimo_case("the help's example runs", false, err.message);
end

kavrimo_case("summary");
