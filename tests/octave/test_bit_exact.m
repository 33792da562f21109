% The spectrum returned through Octave, and with three outputs the peak
% relative velocities and displacements too, equals, bit for bit, the core called
% directly on the same data (core_spectra, through the tool
% kavrimo_core_spectrum, which runs kavrimo::responseSpectrum on a file of doubles).
addpath(getenv("KAVRIMO_TEST_DIR"));
kavrimo_test_setup();
bits = @(x) typecast(x(:), "uint64");

randn("state", 20240501);
noise = randn(3000, 1);
t = (1:3000)' * 0.01;
quake = 2.9 * exp(-((t - 8) / 5) .^ 2) .* sin(2 * pi * 1.7 * t + 0.3 * noise);
periods = [0, -0, 0.005, 0.0181, 0.019, 0.02, 0.05:0.05:1, 1.25, 1.5, 2, 3, 4, 10, 100, NaN, -0.5, Inf];

cases = {
  "noise, dt 0.01, zeta 0.05",          noise,                      0.01,  periods,         0.05
  "noise, dt 0.005, zeta 0.02",         noise,                      0.005, periods,         0.02
  "noise, undamped",                    noise,                      0.01,  periods,         0
  "noise, overdamped",                  noise,                      0.01,  periods,         1.5
  "noise, damping -0 (as 0)",           noise(1:500),               0.01,  periods,         -0
  "quake as a row, column periods",     quake',                     0.01,  periods',        0.05
  "quake as a 100x30 matrix",           reshape(quake, 100, 30),    0.01,  periods,         0.05
  "quake, periods as a 4x9 matrix",     quake,                      0.01,  reshape(periods(1:36), 4, 9), 0.05
  "one sample",                         0.37,                       0.02,  [0 0.1 1],       0.05
  "tiny and signed-zero samples",       [0; -0; 1e-310; -2e-308; 5e-324; -0.1], 0.01, [0 0.05 0.3], 0.05
  "huge samples",                       1e300 * noise(1:400),       0.01,  [0 0.1 0.5 2],   0.05
  "long record",                        repmat(noise, 10, 1),       0.01,  [0 0.1 0.3 1 3], 0.05
};
for i = 1:rows(cases)
  [name, rec, dt, p, zeta] = cases{i, :};
  sa = kavrimo(rec, dt, p, zeta);
  nT = max(size(p, 1), size(p, 2));
  expected = core_spectra(rec, dt, p, zeta);
  ok = numel(expected) == nT && isequal(bits(sa(1:nT)), bits(expected)) && all(sa(nT+1:end) == 0);
  kavrimo_case(["bit for bit: " name], ok, sprintf("%d of %d values differ", ...
                sum(bits(sa(1:min(nT, numel(expected)))) != bits(expected(1:min(nT, numel(expected))))), nT));

  % Outputs 2 and 3 against the core's velocity and displacement peaks, and
  % sa unchanged by asking for them.
  [sa3, sv, sd] = kavrimo(rec, dt, p, zeta);
  [~, esv, esd] = core_spectra(rec, dt, p, zeta);
  got = {sa3, sv, sd};
  want = {sa(1:nT), esv, esd};
  ok = true;
  for k = 1:3
    ok = ok && isequal(size(got{k}), size(sa)) && numel(want{k}) == nT ...
         && isequal(bits(got{k}(1:nT)), bits(want{k})) && all(got{k}(nT+1:end) == 0);
  end
  kavrimo_case(["bit for bit, sa sv sd: " name], ok);
end

kavrimo_case("summary");
