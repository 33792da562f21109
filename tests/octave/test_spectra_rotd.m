% kavrimo_spectra's 'RotD' option:
%   - its errors: not two components, bad percentiles, the option's name in
%     any case;
%   - the shapes of S.rotd (nT x nZ x nP) with both Interpolation settings;
%   - 'none': every percentile against a brute force written here, the
%     Nigam-Jennings histories of both components (nigam_jennings) rotated
%     to 0 ... 179 degrees with cosd and sind, to 1e-9 relative;
%   - 'fourier': a component paired with zeros gives RotD100 within 2 %
%     below its own S.psa and S.sa (the shortfall of peaks at the fine
%     samples against those between them) and RotD00 = 0; a component
%     paired with itself gives RotD100 = sqrt(2) times that;
%   - rotd.pga against the records' own largest rotated sample; rotd.pga,
%     pgv and pgd of a polarised sine against its closed-form peaks; the
%     maximum direction of a polarised record and of a pair turned by a
%     known angle;
%   - records near the limits of double: the results scaled exactly.
% KAVRIMO_SPECTRA_WORST=1 prints the measured shortfall.
addpath(getenv("KAVRIMO_TEST_DIR"));
kavrimo_test_setup();

% Percentile p of the 180 peaks, rank 1 + p/100 * 179, linear between
% neighbours.
function v = percentile_of(peaks, p)
  s = sort(peaks(:));
  x = p / 100 * 179;
  k = floor(x);
  if (k >= 179)
    v = s(180);
  else
    v = s(k + 1) + (x - k) * (s(k + 2) - s(k + 1));
  end
end

% The percentiles of max_t |a cos(theta) + b sin(theta)| over 0 ... 179 degrees.
function v = rotated_percentiles(a, b, percentiles)
  theta = 0:179;
  peaks = max(abs(a * cosd(theta) + b * sind(theta)), [], 1);
  v = arrayfun(@(p) percentile_of(peaks, p), percentiles);
end

relative = @(got, want) max(abs(got(:) - want(:)) ./ max(abs(want(:)), realmin));

dt = 0.01;
n = 1500;
t = (1:n)' * dt;
envelope = min(1, t / 2) .* exp(-0.3 * max(0, t - 6));
h1 = envelope .* (sin(2 * pi * 1.3 * t) + 0.5 * sin(2 * pi * 4.1 * t + 1));
h2 = envelope .* (0.7 * cos(2 * pi * 0.8 * t) - 0.4 * sin(2 * pi * 6.3 * t));
pair = [h1, h2];
periods = [0 0.05 0.2 0.7 2];
zetas = [0.02 0.05];
pct = [0 50 100 12.5];
args = {pair, dt, periods, zetas};

% Errors: name, arguments, identifier, part of the message.
bad = {
  "one component",       {h1, dt, periods, zetas, "RotD", 50},           "kavrimo:record", "it has 1"
  "row record",          {h1', dt, periods, zetas, "RotD", 50},          "kavrimo:record", "two horizontal components"
  "three components",    {[pair, h1], dt, periods, zetas, "RotD", 50},   "kavrimo:record", "it has 3"
  "percentile < 0",      [args, {"RotD", [0 -1]}],                       "kavrimo:optionValue", "'RotD' (argument 6)"
  "percentile > 100",    [args, {"RotD", 100.01}],                       "kavrimo:optionValue", "[0, 100]"
  "NaN percentile",      [args, {"RotD", NaN}],                          "kavrimo:optionValue", "'RotD'"
  "Inf percentile",      [args, {"RotD", Inf}],                          "kavrimo:optionValue", "'RotD'"
  "empty percentiles",   [args, {"RotD", []}],                           "kavrimo:optionValue", "non-empty"
  "percentile matrix",   [args, {"RotD", [0 50; 100 50]}],               "kavrimo:optionValue", "'RotD'"
  "percentiles a string", [args, {"RotD", "50"}],                        "kavrimo:optionValue", "'RotD'"
  "int32 percentiles",   [args, {"RotD", int32(50)}],                    "kavrimo:optionValue", "'RotD'"
  "logical percentiles", [args, {"RotD", true}],                         "kavrimo:optionValue", "'RotD'"
  "complex percentiles", [args, {"RotD", complex(50, 0)}],               "kavrimo:optionValue", "'RotD'"
  "cell percentiles",    [args, {"RotD", {50}}],                         "kavrimo:optionValue", "'RotD'"
  "RotD without value",  [args, {"RotD"}],                               "kavrimo:option", "no value"
  "unknown name",        [args, {"RotX", 50}],                           "kavrimo:option", "RotD"
  "second pair bad",     [args, {"RotD", 50, "Interpolation", "cubic"}], "kavrimo:optionValue", "argument 8"
};
for i = 1:rows(bad)
  a = bad{i, 2};
  kavrimo_expect_error(bad{i, 1}, bad{i, 3}, bad{i, 4}, @() kavrimo_spectra(a{:}));
end

% The name in any case, abbreviated; the last pair wins.
R0 = kavrimo_spectra(args{:}, "RotD", pct);
spellings = {{"rotd", pct}, {"ROT", pct}, {"RotD", 7, "rotD", pct}};
for i = 1:numel(spellings)
  R = kavrimo_spectra(args{:}, spellings{i}{:});
  kavrimo_case(sprintf("option spelled %s", spellings{i}{1}), isequal(R.rotd, R0.rotd));
end
kavrimo_case("without 'RotD' no rotd field, the rest unchanged", ...
              ! isfield(kavrimo_spectra(args{:}), "rotd") ...
              && isequal(rmfield(R0, "rotd"), kavrimo_spectra(args{:})));

% Shapes: name, arguments, nT, nZ, nP.
shapes = {
  "4 periods, 2 ratios, 3 percentiles", {pair, dt, periods(2:end), zetas, "RotD", [0 50 100]}, 4, 2, 3
  "column lists",                       {pair, dt, periods', zetas', "RotD", pct'},             5, 2, 4
  "one of each",                        {pair, dt, 0.3, 0.05, "RotD", 50},                       1, 1, 1
  "empty periods",                      {pair, dt, [], zetas, "RotD", pct},                      0, 2, 4
  "empty zeta",                         {pair, dt, periods, [], "RotD", pct},                    5, 0, 4
  "empty periods and zeta, one percentile", {pair, dt, [], [], "RotD", 50},                      0, 0, 1
  "no period, one percentile",          {pair, dt, zeros(1, 0), zetas, "RotD", 50},             0, 2, 1
  "0x2 record",                         {zeros(0, 2), dt, periods, zetas, "RotD", pct},          5, 2, 4
};
for i = 1:rows(shapes)
  [a, nT, nZ, nP] = shapes{i, 2:5};
  for interpolation = {"fourier", "none"}
    name = sprintf("%s (%s)", shapes{i, 1}, interpolation{1});
    try
      R = kavrimo_spectra(a{:}, "Interpolation", interpolation{1});
      r = R.rotd;
      ok = isequal(fieldnames(r)', {"percentiles", "psa", "sa", "pga", "pgv", "pgd", "angle"}) ...
           && isequal(size(r.angle), [nT nZ]) && all(ismember(r.angle(:), 0:179)) ...
           && isequal(r.percentiles, reshape(a{6}, 1, [])) ...
           && all(cellfun(@(x) isequal(size(x), [1 nP]), {r.pga, r.pgv, r.pgd})) ...
           && all(cellfun(@(x) size(x, 1) == nT && size(x, 2) == nZ && size(x, 3) == nP ...
                               && isreal(x) && all(isfinite(x(:))), {r.psa, r.sa}));
      if (isempty(a{1}))
        ok = ok && ! any([r.pga, r.pgv, r.pgd, r.psa(:)', r.sa(:)']);
      end
      kavrimo_case(name, ok);
    catch err
      kavrimo_case(name, false, err.message);
    end
  end
end

% 'none': the brute force over the Nigam-Jennings histories, and period 0.
R = kavrimo_spectra(args{:}, "RotD", pct, "Interpolation", "none");
worst = 0;
for i = 2:numel(periods)
  omega = 2 * pi / periods(i);
  for j = 1:numel(zetas)
    [u1, ~, a1] = nigam_jennings(h1, dt, periods(i), zetas(j));
    [u2, ~, a2] = nigam_jennings(h2, dt, periods(i), zetas(j));
    worst = max([worst, relative(squeeze(R.rotd.psa(i, j, :))', ...
                                 omega^2 * rotated_percentiles(u1, u2, pct)), ...
                 relative(squeeze(R.rotd.sa(i, j, :))', rotated_percentiles(a1, a2, pct))]);
  end
end
kavrimo_case("none: every percentile as the brute force over the histories, to 1e-9", ...
              worst <= 1e-9, sprintf("%.3g", worst));
pga = rotated_percentiles(h1, h2, pct);
kavrimo_case("pga: the records' own rotated samples", relative(R.rotd.pga, pga) <= 1e-14, ...
              sprintf("%.3g", relative(R.rotd.pga, pga)));
kavrimo_case("pga: RotD100 at least each component's peak, RotD00 at most", ...
              R.rotd.pga(3) >= max(R.pga) && R.rotd.pga(1) <= min(R.pga));
kavrimo_case("period 0: psa = sa = pga for every damping ratio", ...
              isequal(squeeze(R.rotd.psa(1, :, :)), squeeze(R.rotd.sa(1, :, :)), ...
                      repmat(R.rotd.pga, numel(zetas), 1)));
F = kavrimo_spectra(args{:}, "RotD", pct);
kavrimo_case("fourier: the same pga", isequal(F.rotd.pga, R.rotd.pga));

% Ground motion polarised at 25 degrees, a(t) = A sin(w t) over 5 whole
% cycles: peak |a| = A, peak velocity 2 A / w (v = A (1 - cos w t) / w),
% peak displacement A t_end / w (A (t - sin(w t) / w) / w at the end). At
% angle theta each is the peak times |cos(theta - 25 deg)|: RotD100 the
% peak, RotD50 the mean of the 90th and 91st of those factors sorted, RotD00
% the smallest. The trapezoidal rule is within (w dt)^2 / 12 = 1.3e-4 of
% the integrals: 2e-4 of the peak.
A = 0.3;
w = 2 * pi * 1.25;
tp = (1:800)' * 0.005;
ground = A * sin(w * tp);
P = kavrimo_spectra(ground * [cosd(25), sind(25)], 0.005, [0 0.5], 0.05, "RotD", [0 50 100]);
factors = sort(abs(cosd((0:179) - 25)));
factor = [factors(1), (factors(90) + factors(91)) / 2, factors(180)];
peaks = {"pga", A, 1e-14; "pgv", 2 * A / w, 2e-4; "pgd", A * tp(end) / w, 2e-4};
bad = {};
for i = 1:rows(peaks)
  [q, peak, tolerance] = peaks{i, :};
  if (any(abs(P.rotd.(q) - peak * factor) > tolerance * peak))
    bad{end + 1} = sprintf("%s %s, want %s", q, mat2str(P.rotd.(q), 10), mat2str(peak * factor, 10));
  end
end
kavrimo_case("RotD of a polarised sine: PGA its amplitude, PGV and PGD the closed-form peaks", ...
              isempty(bad), strjoin(bad, "; "));
M = kavrimo_measures(pair, dt, "Percentiles", pct);
R = kavrimo_spectra(args{:}, "RotD", pct);
kavrimo_case("pgv and pgd: kavrimo_measures' RotD of the same integrals, to 1e-14", ...
              relative(R.rotd.pgv, M.rotd.pgv) <= 1e-14 && relative(R.rotd.pgd, M.rotd.pgd) <= 1e-14);

% The maximum direction of PSA: a record polarised at 37 degrees (and at
% 200, the direction 20) has it there at every period; the pair turned by
% phi degrees (component 1 to h1 cos phi + h2 sin phi, component 2 to
% -h1 sin phi + h2 cos phi) has it phi less, modulo 180, with both
% interpolations.
for interpolation = {"fourier", "none"}
  ok = true;
  for phi0 = [37 200]
    P = kavrimo_spectra(h1 * [cosd(phi0), sind(phi0)], dt, periods, zetas, "RotD", 100, ...
                        "Interpolation", interpolation{1});
    ok = ok && all(P.rotd.angle(:) == mod(phi0, 180));
  end
  G = kavrimo_spectra(pair, dt, periods, zetas, "RotD", 100, "Interpolation", interpolation{1});
  for phi = [1 30 90 151]
    turned = [h1 * cosd(phi) + h2 * sind(phi), -h1 * sind(phi) + h2 * cosd(phi)];
    T = kavrimo_spectra(turned, dt, periods, zetas, "RotD", 100, "Interpolation", interpolation{1});
    ok = ok && isequal(T.rotd.angle, mod(G.rotd.angle - phi, 180));
  end
  kavrimo_case(sprintf("%s: the maximum direction of a polarised record, and of the pair turned by phi", ...
                        interpolation{1}), ok && numel(unique(G.rotd.angle(:))) > 1, mat2str(G.rotd.angle));
end

% Records near the limits of double: exactly the scaled results, also for
% components of very different size.
for k = [-900 900]
  for interpolation = {"fourier", "none"}
    for weights = {[1 1], [1 2^-40]}
      w = weights{1};
      base = kavrimo_spectra(pair .* w, 0.01, periods, zetas, "RotD", pct, "Interpolation", interpolation{1});
      big = kavrimo_spectra(pair .* w * 2^k, 0.01, periods, zetas, "RotD", pct, ...
                            "Interpolation", interpolation{1});
      kavrimo_case(sprintf("pair x 2^%d (component 2 x %g, %s): the results x 2^%d", k, w(2), ...
                            interpolation{1}, k), ...
                    isequal(big.rotd.psa, base.rotd.psa * 2^k) && isequal(big.rotd.sa, base.rotd.sa * 2^k) ...
                    && isequal(big.rotd.pga, base.rotd.pga * 2^k) ...
                    && relative(big.rotd.pgv, base.rotd.pgv * 2^k) <= 1e-15 ...
                    && relative(big.rotd.pgd, base.rotd.pgd * 2^k) <= 1e-15 ...
                    && isequal(big.rotd.angle, base.rotd.angle));
    end
  end
end

% A component with zeros, and with itself: RotD100 against its own spectra.
Z = kavrimo_spectra([h1, zeros(n, 1)], dt, periods, zetas, "RotD", [0 100], "Interpolation", "none");
kavrimo_case("none, with zeros: RotD100 = psa and sa to 1e-12, RotD00 = 0", ...
              relative(Z.rotd.psa(:, :, 2), Z.psa(:, :, 1)) <= 1e-12 ...
              && isequal(Z.rotd.sa(:, :, 2), Z.sa(:, :, 1)) && ! any(Z.rotd.psa(2:end, :, 1)(:)) ...
              && isequal(Z.rotd.pga, [0 Z.pga(1)]));
shortfall = 0;
for dt = [0.005 0.01 0.02]
  m = round(10 / dt);
  tt = (1:m)' * dt;
  % Band-limited: sinusoids up to 0.78 times the Nyquist frequency under a
  % smooth window.
  f = [0.12 0.3 0.55 0.9 1.4 2.1 3 4.2 6 8.5 12 17 24 34];
  f = [f(f < 0.75 * 0.5 / dt), 0.78 * 0.5 / dt];
  x = sin(pi * tt / (m * dt)).^2 .* (sin(2 * pi * tt * f + mod(2.39996 * (1:numel(f)), 2 * pi)) ...
                                      * (1 ./ (1 + f' / 4)));
  T = logspace(-2, 1, 31);
  Z = kavrimo_spectra([x, zeros(m, 1)], dt, T, [0.02 0.05 0.2], "RotD", [0 100]);
  D = kavrimo_spectra([x, x], dt, T, [0.02 0.05 0.2], "RotD", 100);
  for q = {"psa", "sa"}
    own = Z.(q{1})(:, :, 1);
    rotd100 = Z.rotd.(q{1})(:, :, 2);
    shortfall = max([shortfall, max(1 - rotd100(:) ./ own(:))]);
    kavrimo_case(sprintf("fourier, dt = %g, with zeros: %s RotD100 within 2 %% below its own", ...
                          dt, q{1}), all(rotd100(:) <= own(:) * (1 + 1e-12)) ...
                  && all(rotd100(:) >= 0.98 * own(:)) && ! any(Z.rotd.(q{1})(:, :, 1)(:)));
    kavrimo_case(sprintf("fourier, dt = %g, with itself: %s RotD100 = sqrt(2) x with zeros", ...
                          dt, q{1}), relative(D.rotd.(q{1}), sqrt(2) * rotd100) <= 1e-12);
  end
end
if (! isempty(getenv("KAVRIMO_SPECTRA_WORST")))
  printf("largest shortfall of RotD100 (with zeros) below psa and sa with 'fourier': %.4f %%\n", ...
         100 * shortfall);
end

kavrimo_case("summary");
