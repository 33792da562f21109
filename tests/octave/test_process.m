% kavrimo_process against references written here: the filters' measured
% magnitude (the DFT of their response to an impulse) against the analytic
% Butterworth magnitude, causal and acausal, one- and two-sided; the zero
% padding keeping an in-band sine and removing out-of-band ones; baseline,
% taper and integration in closed form; every bad option refused.
addpath(getenv("KAVRIMO_TEST_DIR"));
kavrimo_test_setup();

% The analytic magnitude of a digital Butterworth made by the bilinear
% transform prewarped at its corner: the analog |H| at r = tan(pi f dt) /
% tan(pi fc dt), 1/sqrt(1 + r^(2n)) low-pass, r^n/sqrt(1 + r^(2n)) high-pass.
function h = butterworth_magnitude(f, dt, band, order)
  h = ones(size(f));
  if (band(1) > 0)
    r = tan(pi * f * dt) / tan(pi * band(1) * dt);
    h = h .* r.^order ./ sqrt(1 + r.^(2 * order));
  end
  if (isfinite(band(2)))
    r = tan(pi * f * dt) / tan(pi * band(2) * dt);
    h = h ./ sqrt(1 + r.^(2 * order));
  end
end

% The analog Butterworth's magnitude, as seismology writes it.
function h = analog_magnitude(f, band, order)
  h = 1 ./ sqrt(1 + (band(1) ./ f).^(2 * order)) ./ sqrt(1 + (f / band(2)).^(2 * order));
end

% The filters: the DFT of the processed impulse over the whole padded
% record, which holds the response, is the filter's frequency response at
% every bin from 0 to Nyquist. Acausal: the causal magnitude squared and no
% phase about the impulse.
dt = 0.01;
n = 2^16;                  % the slowest response decays within n/2 samples
impulse = zeros(n, 1);
impulse(n / 2) = 1;
cases = {[0.5 Inf], 4; [0 10], 3; [0.2 20], 5; [1 5], 2; [0.05 40], 8};
worst = struct("digital", 0, "analog", 0, "phase", 0);
kinds = {"acausal", "causal"};
for k = 1:rows(cases)
  [band, order] = cases{k, :};
  for causal = [false true]
    P = kavrimo_process(impulse, dt, "Baseline", "none", "Bandpass", band, "Order", order, ...
                        "Causal", causal);
    N = numel(P.acc);
    H = fft(P.acc);
    f = (0:floor(N / 2))' / (N * dt);
    H = H(1:numel(f));
    power = 1 + ! causal;
    want = butterworth_magnitude(f, dt, band, order).^power;
    digital = max(abs(abs(H) - want));
    low = f > 0 & f <= 0.1 * 0.5 / dt;
    analog = max(abs(abs(H(low)) - analog_magnitude(f(low), band, order).^power));
    name = sprintf("filter [%g %g] Hz, order %d, %s", band, order, kinds{1 + causal});
    kavrimo_case([name ": |H| = the analytic Butterworth at every bin to 1e-9"], digital <= 1e-9, ...
                  sprintf("%.3g", digital));
    kavrimo_case([name ": within 0.005 of the analog magnitude below a tenth of Nyquist"], ...
                  analog <= 0.005, sprintf("%.3g", analog));
    worst.digital = max(worst.digital, digital);
    worst.analog = max(worst.analog, analog);
    if (! causal)
      % About the impulse's row (the DFT's time origin is row 1), the
      % response is symmetric.
      rotated = H .* exp(2i * pi * f * (P.padding(1) + n / 2 - 1) * dt);
      phase = max(abs(imag(rotated)));
      worst.phase = max(worst.phase, phase);
      kavrimo_case([name ": zero phase to 1e-9"], phase <= 1e-9, sprintf("%.3g", phase));
      % One-sided: half power at the corner, between the bins.
      corner = band(band > 0 & isfinite(band));
      if (isscalar(corner))
        at = abs(sum(P.acc .* exp(-2i * pi * corner * P.time)));
        kavrimo_case(sprintf("%s: |H|^2 = 1/2 at the corner", name), abs(at - 0.5) <= 1e-9, ...
                      sprintf("%.12g", at));
      end
    end
  end
end
printf("filters: worst |H| error %.3g against the analytic digital magnitude, %.3g against the analog below 0.1 Nyquist, phase %.3g\n", ...
       worst.digital, worst.analog, worst.phase);

% Zero padding: a windowed in-band sine comes through untouched, windowed
% sines below and above the band go; the padding is at least 1.5 n / fLow
% seconds, half at each end, and the record's own rows keep their times.
n = 6000;
t = (1:n)' * dt;
window = sin(pi * t / (n * dt)).^2;
inband = 0.1 * window .* sin(2 * pi * 2 * t);
outside = window .* (0.2 * sin(2 * pi * 0.03 * t) + 0.05 * sin(2 * pi * 35 * t));
P = kavrimo_process(inband + outside, dt, "Baseline", "none", "Bandpass", [0.3 15]);
span = P.padding(1) + (1:n);
others = [1:P.padding(1), span(end) + 1:numel(P.acc)];
kept = max(abs(P.acc(span) - inband));
kavrimo_case("padding: in-band 2 Hz sine (0.1) untouched, 0.03 Hz (0.2) and 35 Hz (0.05) removed, to 1e-4", ...
              kept <= 1e-4 && max(abs(P.acc(others))) <= 1e-4, sprintf("%.3g", kept));
kavrimo_case("padding: 1.5 n / fLow s in all, half at each end, the record's rows at i*dt", ...
              all(P.padding * dt >= 0.75 * 4 / 0.3) && P.padding(1) == P.padding(2) ...
              && numel(P.acc) == n + sum(P.padding) && isequal(P.time(span), t));

% The rule's padding holds the acausal filters' transients: a record with
% abrupt ends and an offset filtered as it is, and inside 200 s more zeros.
t = (1:3000)' * dt;
abrupt = 0.1 * sin(2 * pi * 1.3 * t) + 0.05 * sin(2 * pi * 0.07 * t + 1) + 0.02;
extra = 20000;
worstPad = 0;
for order = [2 4 8]
  for band = {[0.1 Inf], [0.5 20]}
    P = kavrimo_process(abrupt, dt, "Baseline", "none", "Bandpass", band{1}, "Order", order);
    Q = kavrimo_process([zeros(extra, 1); abrupt; zeros(extra, 1)], dt, "Baseline", "none", ...
                        "Bandpass", band{1}, "Order", order);
    span = extra + (1:numel(P.acc));
    worstPad = max(worstPad, max(abs(P.acc - Q.acc(span))) / max(abs(P.acc)));
  end
end
kavrimo_case("padding: the filtered record as with 200 s more zeros, to 1e-3 of its peak", ...
              worstPad <= 1e-3, sprintf("%.3g", worstPad));

% Baseline, taper, integration and the steps' record.
t = (1:1000)' * dt;
P = kavrimo_process(3 + 2 * t, dt, "Baseline", "linear");
kavrimo_case("baseline 'linear': the least-squares line 3 + 2t removed", ...
              max(abs(P.acc)) <= 1e-12 && max(abs(P.steps(1).parameters.coefficients - [3; 2])) <= 1e-12);
P = kavrimo_process([5 + sin(2 * pi * t), 2 * ones(1000, 1)], dt, "Taper", 0.1, "Unit", "cm/s^2");
m = 100;
ramp = (1 - cos(pi * (1:m)' / (m + 1))) / 2;
kavrimo_case("baseline 'mean', then taper 0.1: (1 - cos(pi k/(m+1)))/2 over m = 100 at each end", ...
              abs(mean(P.acc(:, 1) ./ [ramp; ones(800, 1); flipud(ramp)])) <= 1e-12 ...
              && max(abs(P.acc(:, 2))) == 0 && isequal(P.padding, [0 0]));
kavrimo_case("units: cm/s^2, cm/s, cm", strcmp(P.units.acc, "cm/s^2") && strcmp(P.units.vel, "cm/s") ...
              && strcmp(P.units.disp, "cm"));
A = 0.2;
omega = 2 * pi * 1.5;
P = kavrimo_process(A * sin(omega * t), dt, "Baseline", "none");
vel = A * (1 - cos(omega * t)) / omega;
disp_ = A * (t / omega - sin(omega * t) / omega^2);
errors = [max(abs(P.vel - vel)) / max(vel), max(abs(P.disp - disp_)) / max(disp_)];
kavrimo_case("integration from rest: velocity and displacement of a sine to 1e-3 of their peaks", ...
              max(errors) <= 1e-3, mat2str(errors, 3));
P = kavrimo_process(t, dt, "Baseline", "none", "Bandpass", [0.1 Inf], "Causal", true);
names = {P.steps.name};
kavrimo_case("steps: every one in order, what was applied and how", ...
              isequal(names, {"baseline", "taper", "padding", "highpass", "lowpass", "integration"}) ...
              && isequal([P.steps.applied], [false false true true false true]) ...
              && P.steps(4).parameters.frequency == 0.1 && P.steps(4).parameters.causal ...
              && P.steps(5).parameters.frequency == Inf ...
              && ! isempty(strfind(P.summary, "high-pass: Butterworth, 0.1 Hz, order 4, causal")) ...
              && ! isempty(strfind(P.summary, "low-pass: none")), P.summary);

% Bad input: identifier, the function, the argument, the valid values.
x = sin((1:500)' / 10);
bad = {
  "Baseline 'quadratic'", {"Baseline", "quadratic"}, {"'Baseline' (argument 4)", "mean, linear, none"}
  "Baseline 3", {"Baseline", 3}, {"'Baseline'", "mean, linear, none"}
  "Taper -0.1", {"Taper", -0.1}, {"'Taper' (argument 4)", "[0, 0.5]"}
  "Taper 0.6", {"Taper", 0.6}, {"'Taper'", "[0, 0.5]"}
  "Taper a text", {"Taper", "0.1"}, {"'Taper'", "[0, 0.5]"}
  "Taper a pair", {"Taper", [0.1 0.2]}, {"'Taper'", "[0, 0.5]"}
  "Bandpass one value", {"Bandpass", 0.1}, {"'Bandpass' (argument 4)", "[fLow fHigh]"}
  "Bandpass fLow > fHigh", {"Bandpass", [1 0.5]}, {"'Bandpass'", "0 <= fLow < fHigh <= Inf"}
  "Bandpass fLow < 0", {"Bandpass", [-1 10]}, {"'Bandpass'", "0 <= fLow"}
  "Bandpass NaN", {"Bandpass", [NaN 10]}, {"'Bandpass'", "[fLow fHigh]"}
  "Bandpass [Inf Inf]", {"Bandpass", [Inf Inf]}, {"'Bandpass'", "[fLow fHigh]"}
  "Bandpass a text", {"Bandpass", "low"}, {"'Bandpass'", "[fLow fHigh]"}
  "Bandpass complex", {"Bandpass", [0.1 1i]}, {"'Bandpass'", "[fLow fHigh]"}
  "fHigh at Nyquist", {"Bandpass", [0 50]}, {"'Bandpass'", "50 Hz is at or above the Nyquist"}
  "fHigh above Nyquist", {"Bandpass", [0.1 60]}, {"'Bandpass'", "60 Hz is at or above the Nyquist"}
  "fLow at Nyquist", {"Bandpass", [50 Inf]}, {"'Bandpass'", "Nyquist frequency 1/(2 dt) = 50 Hz"}
  "Order 0", {"Order", 0}, {"'Order' (argument 4)", "a whole number in [1, 12]"}
  "Order 2.5", {"Order", 2.5}, {"'Order'", "a whole number in [1, 12]"}
  "Order 13", {"Order", 13}, {"'Order'", "a whole number in [1, 12]"}
  "Order a text", {"Order", "4"}, {"'Order'", "a whole number"}
  "Causal 2", {"Causal", 2}, {"'Causal' (argument 4)", "true or false"}
  "Causal a text", {"Causal", "yes"}, {"'Causal'", "true or false"}
  "Unit 'mm'", {"Unit", "mm"}, {"'Unit' (argument 4)", "g, m/s^2, cm/s^2"}
  "MaxLowpass 0", {"MaxLowpass", 0}, {"'MaxLowpass' (argument 4)", "0 < fraction < 1"}
  "MaxLowpass 1", {"MaxLowpass", 1}, {"'MaxLowpass'", "0 < fraction < 1"}
  "MaxLowpass a pair", {"MaxLowpass", [0.5 0.6]}, {"'MaxLowpass'", "0 < fraction < 1"}
  "MaxLowpass a text", {"MaxLowpass", "0.8"}, {"'MaxLowpass'", "or [] for no cap"}
  "a band emptied by the cap", {"Bandpass", [45 60], "MaxLowpass", 0.8}, {"high-pass corner 45 Hz is at or above the low-pass corner 40 Hz"}
};
for k = 1:rows(bad)
  [name, args, parts] = bad{k, :};
  kavrimo_expect_error(["bad option: " name], "kavrimo:optionValue", [{"kavrimo_process:"}, parts], ...
         @() kavrimo_process(x, dt, args{:}));
end
kavrimo_expect_error("bad option: an unknown name", "kavrimo:option", {"kavrimo_process:", "(argument 3)", "Baseline, Taper, Bandpass, MaxLowpass, Order, Causal, Unit"}, ...
       @() kavrimo_process(x, dt, "Filter", [0 1]));
kavrimo_expect_error("bad option: a name with no value", "kavrimo:option", {"kavrimo_process:", "has no value"}, ...
       @() kavrimo_process(x, dt, "Taper", 0.1, "Order"));
inputs = {
  "record single", "kavrimo:notDouble", {single(x), dt}, "record (argument 1)"
  "record complex", "kavrimo:complex", {x * 1i, dt}, "record (argument 1)"
  "record sparse", "kavrimo:sparse", {sparse(x), dt}, "record (argument 1)"
  "record empty", "kavrimo:record", {[], dt}, "record (argument 1)"
  "record 3-D", "kavrimo:record", {ones(4, 2, 2), dt}, "record (argument 1)"
  "record NaN", "kavrimo:nonFiniteSample", {[x; NaN], dt}, "sample 501 of component 1"
  "dt 0", "kavrimo:timeStep", {x, 0}, "dt (argument 2)"
  "dt a pair", "kavrimo:timeStep", {x, [dt dt]}, "dt (argument 2)"
  "dt a text", "kavrimo:notDouble", {x, "0.01"}, "dt (argument 2)"
  "one input", "kavrimo:inputCount", {x}, "at least 2 inputs"
};
for k = 1:rows(inputs)
  [name, id, args, part] = inputs{k, :};
  kavrimo_expect_error(["bad input: " name], id, {"kavrimo_process:", part}, @() kavrimo_process(args{:}));
end

% Real K-NET and KiK-net records (tests/data/records), raw: the counts of
% each file's text times its scale factor A(gal)/B, read here with the
% format's layout (17 header lines, then the counts), offset and all. The
% mean removed by kavrimo_process, each file's peak is its header's "Max.
% Acc. (gal)" to the 3 decimals it prints; its offset, many times the
% smallest peaks, is gone, and the band-passed record keeps its strong
% motion (PGA within 20 % of the header's).
records = fullfile(getenv("KAVRIMO_TEST_DIR"), "..", "data", "records");
files = [strcat("knet/CHB0021412312349.", {"EW", "NS", "UD"}), strcat("kiknet/NGNH311106302345.", {"EW1", "EW2"})];
bad = {};
for k = 1:numel(files)
  lines = strsplit(strrep(fileread(fullfile(records, files{k})), "\r", ""), "\n");
  field = @(i) strtrim(lines{i}(19:end));
  scale = sscanf(field(14), "%f(gal)/%f");
  rate = sscanf(field(11), "%fHz");
  stated = str2double(field(15));
  counts = sscanf(strjoin(lines(18:end), " "), "%f");
  raw = counts * scale(1) / scale(2) / 980.665;                 % g
  P = kavrimo_process(raw, 1 / rate);
  peak = 980.665 * max(abs(P.acc));
  F = kavrimo_process(raw, 1 / rate, "Taper", 0.05, "Bandpass", [0.1 20]);
  filtered = 980.665 * max(abs(F.acc));
  offset = 980.665 * abs(mean(raw));
  if (abs(peak - stated) > 0.0005 + 1e-9 || abs(filtered / stated - 1) > 0.2 ...
      || abs(P.steps(1).parameters.coefficients(1) * 980.665) != offset)
    bad{end + 1} = sprintf("%s: peak %.6f gal, stated %.3f, band-passed %.4f, offset %.4f", files{k}, ...
                           peak, stated, filtered, offset);
  end
end
kavrimo_case("real K-NET and KiK-net records: the raw counts' mean removed, each header's peak", ...
              isempty(bad), strjoin(bad, "; "));

% A real 50 sps record (CWB) under one 'Bandpass' for a folder of mixed
% rates: with 'MaxLowpass' a low-pass corner above the cap is lowered to it,
% the record then filtered exactly as with the lowered corner asked for, and
% the step says so; below the cap, or with no low-pass, nothing changes.
[cwb, cwbDt] = kavrimo_read(fullfile(records, "cwb/1-EAS.dat"));
% {name, 'Bandpass', 'MaxLowpass', the 'Bandpass' it must equal, lowered}
capCases = {
  "25 Hz at 0.8 of 25 Hz: lowered to 20 Hz",  [0.1 25],  0.8, [0.1 20],  true
  "30 Hz at 0.5 of 25 Hz: lowered to 12.5 Hz", [0.1 30], 0.5, [0.1 12.5], true
  "15 Hz below the cap: kept",                 [0.1 15],  0.8, [0.1 15],  false
  "no low-pass: none added",                   [0.1 Inf], 0.8, [0.1 Inf], false
};
for k = 1:rows(capCases)
  [name, band, cap, same, lowered] = capCases{k, :};
  P = kavrimo_process(cwb, cwbDt, "Bandpass", band, "MaxLowpass", cap);
  Q = kavrimo_process(cwb, cwbDt, "Bandpass", same);
  low = P.steps(5);
  stated = ! isempty(strfind(low.summary, sprintf("lowered from %g Hz to %g of the Nyquist frequency 25 Hz", band(2), cap)));
  kavrimo_case(["MaxLowpass on the 50 sps CWB record: " name], cwbDt == 0.02 ...
                && kavrimo_same_bits(P.acc, Q.acc) && isequal(P.padding, Q.padding) ...
                && low.parameters.frequency == same(2) && low.parameters.requested == band(2) ...
                && low.parameters.lowered == lowered && stated == lowered ...
                && ! isempty(strfind(P.summary, low.summary)), low.summary);
end
kavrimo_expect_error("the 50 sps CWB record without MaxLowpass: 25 Hz refused at its Nyquist frequency", ...
                     "kavrimo:optionValue", {"'Bandpass'", "25 Hz is at or above the Nyquist"}, ...
                     @() kavrimo_process(cwb, cwbDt, "Bandpass", [0.1 25]));

% The help's example runs (test_options checks its error list).
text = get_help_text("kavrimo_process");
try
  evalc(kavrimo_help_example(text));
  kavrimo_case("the help's example runs", numel(S.psa) == 3 && ! isempty(strfind(P.summary, "20 Hz")));
catch err
  kavrimo_case("the help's example runs", false, err.message);
end

kavrimo_case("summary");
