% kavrimo's outputs 2 and 3 (sv, sd) through Octave: for 1, 2 and 3 outputs on
% the period-list shapes, every output has sa's shape and zero-filling and
% holds the core's peaks bit for bit; a zero period gives sv = sd = 0; and, by
% physics, SA and SD agree at resonance.
addpath(getenv("KAVRIMO_TEST_DIR"));
kavrimo_test_setup();

same = @(a, b) isequal(size(a), size(b)) && isa(a, "double") && isreal(a) ...
               && isequal(typecast(a(:), "uint64"), typecast(b(:), "uint64"));
dt = 0.01;
zeta = 0.05;
t = (1:600)' * dt;
rec = exp(-0.3 * t) .* (sin(7 * t) + 0.4 * cos(23 * t + 0.5));
% Zero, short, long and unordered periods, a zero first in every shape.
P = [0, 0.5, 0.05, 4, 1, 0, 0.2, 2, 0.1, 3, 0.75, 0.3, ...
     1.5, 0.04, 2.5, 0.6, 0, 0.9, 1.2, 0.15, 3.5, 0.08, 0.45, 1.8];

% name, record, period list, dt, zeta
cases = {
  "1xm",            rec,                  P(1:8),                    dt, zeta
  "mx1",            rec,                  P(1:8)',                   dt, zeta
  "1x1",            rec,                  P(5),                      dt, zeta
  "rxc",            rec,                  reshape(P(1:12), 3, 4),    dt, zeta
  "2x3x4",          rec,                  reshape(P, 2, 3, 4),       dt, zeta
  "1x1x5",          rec,                  reshape(P(1:5), 1, 1, 5),  dt, zeta
  "matrix record",  reshape(rec, 2, 300), P(1:8),                    dt, zeta
  "0x0, empty dt",  rec,                  zeros(0, 0),               [], []
  "2x0",            rec,                  zeros(2, 0),               dt, zeta
};
for i = 1:rows(cases)
  [name, x, periods, h, z] = cases{i, :};
  shape = [size(periods, 1), size(periods, 2)];
  nT = min([max(shape), numel(periods), prod(shape)]);
  expected = {zeros(shape), zeros(shape), zeros(shape)};
  if (nT > 0)
    peaks = cell(1, 3);
    [peaks{:}] = core_spectra(x, h, periods(1:nT), z);
    for k = 1:3
      expected{k}(1:nT) = peaks{k};
    end
  end
  for outputs = 1:3
    got = cell(1, outputs);
    [got{:}] = kavrimo(x, h, periods, z);
    ok = true;
    for k = 1:outputs
      ok = ok && same(got{k}, expected{k});
    end
    kavrimo_case(sprintf("%s, %d output(s)", name, outputs), ok);
  end
end

[sa, sv, sd] = kavrimo(rec, dt, [0, 1], zeta);
kavrimo_case("zero period: sa = PGA, sv = sd = 0", sa(1) == max(abs(rec)) && sv(1) == 0 && sd(1) == 0);

% Physics: a lightly damped oscillator driven at its own period by a long
% harmonic record settles to u = U sin(w t + phase), with SV = w U and
% SA = max|k u + c v| = w^2 U sqrt(1 + 4 zeta^2). With zeta = 0.02 that factor
% is 1 + 8e-4; peaks sampled at 100 steps per period fall short by at most
% 5e-4; the method's period error at w dt = 0.063 is below 2e-4; after 60
% cycles the transient has decayed to e^-7.5. So SA / (w^2 SD) and SV / (w SD)
% must be within 2e-3 of 1.
T = 1;
h = T / 100;
z = 0.02;
x = sin(2 * pi * (1:6000)' * h / T);
[sa, sv, sd] = kavrimo(x, h, T, z);
w = 2 * pi / T;
kavrimo_case("resonance: SA = w^2 SD within 2e-3", abs(sa / (w^2 * sd) - 1) <= 2e-3, ...
              sprintf("SA / (w^2 SD) = %.6f", sa / (w^2 * sd)));
kavrimo_case("resonance: SV = w SD within 2e-3", abs(sv / (w * sd) - 1) <= 2e-3, ...
              sprintf("SV / (w SD) = %.6f", sv / (w * sd)));

kavrimo_case("summary");
