% kavrimo's three outputs through Octave: shapes for 1, 2 and 3 outputs on the
% period-list shapes the gateway accepts, every value bit-identical to the
% core's peaks, the error for 4 or more outputs, and SA against SD by physics.
1;

function same = same_bits(a, b)
  same = isequal(size(a), size(b)) && isa(a, 'double') && isreal(a) ...
         && isequal(typecast(a(:), 'uint64'), typecast(b(:), 'uint64'));
end

dt = 0.01;
zeta = 0.05;
t = (1:600)' * dt;
record = exp(-0.3 * t) .* (sin(7 * t) + 0.4 * cos(23 * t + 0.5));
% Zeros, short, long and unordered periods; zero first so that every shape
% below starts with one.
P = [0, 0.5, 0.05, 4, 1, 0, 0.2, 2, 0.1, 3, 0.75, 0.3, ...
     1.5, 0.04, 2.5, 0.6, 0, 0.9, 1.2, 0.15, 3.5, 0.08, 0.45, 1.8];

% {name, record, periods, dt, zeta}
cases = {
  '1xm',           record,                    P(1:8),                     dt, zeta
  'mx1',           record,                    P(1:8)',                    dt, zeta
  '1x1',           record,                    P(5),                       dt, zeta
  '1x1 zero',      record,                    0,                          dt, zeta
  'rxc',           record,                    reshape(P(1:12), 3, 4),     dt, zeta
  '2x3x4',         record,                    reshape(P, 2, 3, 4),        dt, zeta
  '1x1x5',         record,                    reshape(P(1:5), 1, 1, 5),   dt, zeta
  'matrix record', reshape(record, 2, 300),   P(1:8),                     dt, zeta
  '0x0 periods',   record,                    zeros(0, 0),                [], []
  '1x0 periods',   record,                    zeros(1, 0),                dt, zeta
};
for k = 1:rows(cases)
  [name, x, periods, h, z] = cases{k, :};
  shape = [size(periods, 1), size(periods, 2)];
  nT = min([max(shape), numel(periods), prod(shape)]);
  n = max(size(x, 1), size(x, 2));
  expected = {zeros(shape), zeros(shape), zeros(shape)};
  if nT > 0
    [sa, sv, sd] = core_peaks(x(1:n), h, periods(1:nT), z);
    peaks = {sa, sv, sd};
    for j = 1:3
      expected{j}(1:nT) = peaks{j};
    end
  end

  for outputs = 1:3
    got = cell(1, outputs);
    [got{:}] = kavrimo(x, h, periods, z);
    for j = 1:outputs
      assert(same_bits(got{j}, expected{j}), '%s: output %d of %d', name, j, outputs);
    end
  end
  kavrimo(x, h, periods, z);
  assert(same_bits(ans, expected{1}), '%s: no output', name);
end

% A zero period moves with the ground: no relative velocity or displacement.
[sa, sv, sd] = kavrimo(record, dt, [0, 1], zeta);
assert(sa(1) == max(abs(record)) && sv(1) == 0 && sd(1) == 0);

% Four or more outputs: an error, whatever else is wrong with the call.
for outputs = 4:6
  for bad = {{record, dt, P, zeta}, {record, -dt, P, zeta}}
    args = bad{1};
    try
      got = cell(1, outputs);
      [got{:}] = kavrimo(args{:});
      error('no error for %d outputs', outputs);
    catch err
      assert(strcmp(err.identifier, 'kavrimo:outputCount'), '%d outputs: %s (%s)', ...
             outputs, err.identifier, err.message);
      assert(~isempty(strfind(err.message, sprintf('%d', outputs))), err.message);
    end
  end
end

% Physics: a lightly damped oscillator driven at its own period by a long
% harmonic record reaches a steady state u = U sin(w t + phase) with
% SA = max|k u + c v| = w^2 U sqrt(1 + 4 zeta^2) and SV = w U. With zeta = 0.02
% that factor is 1 + 8e-4; peaks sampled at 100 steps per period fall short by
% at most 5e-4, and the method's period error at w dt = 0.063 is below 2e-4.
% So SA / (w^2 SD) and SV / (w SD) must be within 2e-3 of 1.
T = 1;
h = T / 100;
z = 0.02;
x = sin(2 * pi * (1:6000)' * h / T);
[sa, sv, sd] = kavrimo(x, h, T, z);
w = 2 * pi / T;
assert(abs(sa / (w^2 * sd) - 1) <= 2e-3, 'SA / (w^2 SD) = %.6f', sa / (w^2 * sd));
assert(abs(sv / (w * sd) - 1) <= 2e-3, 'SV / (w SD) = %.6f', sv / (w * sd));
