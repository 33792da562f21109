% The output's shape through Octave, whose adapter gives the gateway each
% array's dimensions: the output has the period list's first two dimensions,
% its first nT elements hold the spectrum (nT the larger of those dimensions,
% clamped to the elements the list holds) and the others are 0; a matrix
% record contributes its first n samples. A call with no output sets ans, and
% the inputs are left as they were. The gateway's own table of shapes and
% values is run through the stand-in (tests/mex_cases).
addpath(getenv("KAVRIMO_TEST_DIR"));
kavrimo_test_setup();

same = @(a, b) isequal(size(a), size(b)) && isequal(typecast(a(:), "uint64"), typecast(b(:), "uint64"));
dt = 0.01;
zeta = 0.05;
t = (1:600)' * dt;
rec = exp(-0.3 * t) .* (sin(7 * t) + 0.4 * cos(23 * t + 0.5));   % a 600x1 record
p = [0.05 0.1 0 0.3 0.5 0.8 1.2 2 3 4 0.25 0.15 0.6 0.9 1.5 2.5 3.5 0.07 0.4 1.1 1.3 1.7 2.2 2.8];

% name, period list, expected output size, nT
cases = {
  "1xm period list",        p(1:6),                      [1 6],  6
  "mx1 period list",        p(1:6)',                     [6 1],  6
  "1x1 period list",        0.5,                         [1 1],  1
  "3x4 period list",        reshape(p(1:12), 3, 4),      [3 4],  4
  "4x3 period list",        reshape(p(1:12), 4, 3),      [4 3],  4
  "2x3x4 period list",      reshape(p(1:24), 2, 3, 4),   [2 3],  3
  "1x1x5 period list",      reshape(p(1:5), 1, 1, 5),    [1 1],  1
  "range period list",      0:0.5:4,                     [1 9],  9
  "2x0 period list",        zeros(2, 0),                 [2 0],  0
  "0x5 period list",        zeros(0, 5),                 [0 5],  0
  "3x4x0 period list",      zeros(3, 4, 0),              [3 4],  0
};
for i = 1:rows(cases)
  [name, periods, sz, nT] = cases{i, :};
  sa = kavrimo(rec, dt, periods, zeta);
  ok = isa(sa, "double") && isreal(sa) && ! issparse(sa) && ndims(sa) == 2 && isequal(size(sa), sz);
  detail = sprintf("size %s", mat2str(size(sa)));
  if (ok && nT > 0)
    expected = zeros(1, nT);
    for k = 1:nT
      expected(k) = kavrimo(rec, dt, periods(k), zeta);   % each period on its own
    end
    ok = same(sa(1:nT), expected(:)') || same(sa(1:nT), expected(:));
    ok = ok && same(reshape(sa(1:nT), 1, []), kavrimo(rec, dt, reshape(periods(1:nT), 1, []), zeta));
    detail = "values differ from the single-period calls";
  end
  if (ok)
    ok = all(sa(nT+1:end) == 0);
    detail = "elements after nT are not 0";
  end
  kavrimo_case(name, ok, detail);
end

% A matrix record: its first n = max(rows, columns) samples in storage order.
m = reshape([rec(1:30); 1e6 * ones(210, 1)], 30, 8);
kavrimo_case("30x8 record uses its first 30 samples", ...
              same(kavrimo(m, dt, p(1:6), zeta), kavrimo(rec(1:30), dt, p(1:6), zeta)));
m = reshape([rec(1:20); 1e6 * ones(220, 1)], 4, 20, 3);
kavrimo_case("4x20x3 record uses its first 20 samples", ...
              same(kavrimo(m, dt, p(1:6), zeta), kavrimo(rec(1:20), dt, p(1:6), zeta)));
kavrimo_case("row and column records agree", ...
              same(kavrimo(rec', dt, p(1:6), zeta), kavrimo(rec, dt, p(1:6), zeta)));

% An empty record gives zeros (also for a zero period).
kavrimo_case("0x5 record gives zeros", same(kavrimo(zeros(0, 5), dt, [0 0.5 1], zeta), zeros(1, 3)));

% A call with no output still produces the result (in ans).
clear ans;
kavrimo(rec, dt, p(1:4), zeta);
kavrimo_case("call with no output sets ans", exist("ans", "var") == 1 && same(ans, kavrimo(rec, dt, p(1:4), zeta)));

% Inputs are not changed.
rec_copy = rec; p_copy = p;
sa = kavrimo(rec, dt, p, zeta);
kavrimo_case("inputs are unchanged", same(rec, rec_copy) && same(p, p_copy));

% No state between calls in the module: the same call twice gives the same bits.
kavrimo_case("repeated call gives the same bits", same(kavrimo(rec, dt, p, zeta), kavrimo(rec, dt, p, zeta)));

kavrimo_case("summary");
