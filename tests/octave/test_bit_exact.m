% The spectrum returned through Octave equals, bit for bit, the core called
% directly on the same data (the tool kavrimo_core_spectrum, $KAVRIMO_CORE_TOOL,
% which runs kavrimo::responseSpectrum on a file of doubles).
addpath(getenv("KAVRIMO_TEST_DIR"));
kavrimo_test_setup();
tool = getenv("KAVRIMO_CORE_TOOL");
work = getenv("KAVRIMO_WORK_DIR");
if (isempty(work))
  work = tempdir();
end

% core_spectrum(RECORD, DT, PERIODS, ZETA): the core's values for the first n
% samples and nT periods, as the gateway counts them.
function sa = core_spectrum(tool, work, rec, dt, periods, zeta)
  n = max(size(rec, 1), size(rec, 2));
  nT = max(size(periods, 1), size(periods, 2));
  in = fullfile(work, "bit_exact_in.bin");
  out = fullfile(work, "bit_exact_out.bin");
  f = fopen(in, "w");
  fwrite(f, [n; nT; dt(1); zeta(1); rec(1:n)(:); periods(1:nT)(:)], "double");
  fclose(f);
  [status, text] = system(sprintf("\"%s\" \"%s\" \"%s\"", tool, in, out));
  if (status != 0)
    error("kavrimo_test:tool", "%s failed: %s", tool, text);
  end
  f = fopen(out, "r");
  sa = fread(f, Inf, "double")';
  fclose(f);
end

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
  "noise, negative damping",            noise(1:500),               0.01,  periods,         -0.01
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
  expected = core_spectrum(tool, work, rec, dt, p, zeta);
  ok = numel(expected) == nT && isequal(bits(sa(1:nT)), bits(expected)) && all(sa(nT+1:end) == 0);
  kavrimo_check(["bit for bit: " name], ok, sprintf("%d of %d values differ", ...
                sum(bits(sa(1:min(nT, numel(expected)))) != bits(expected(1:min(nT, numel(expected))))), nT));
end

kavrimo_check("summary");
