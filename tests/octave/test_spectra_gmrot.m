% kavrimo_spectra's 'GMRot' option: the geometric means of a pair rotated
% together, GMRotDpp and GMRotIpp (Boore, Watson-Lamprey and Abrahamson
% 2006):
%   - a linearly polarised pair (both components proportional to one
%     record s, at angle alpha) against the closed forms: GM(theta) =
%     S sqrt(|sin 2 (theta - alpha)| / 2), S the psa of s alone, so
%     GMRotD100 = RotD100 / sqrt(2) (alpha a whole degree) and GMRotD50 =
%     S sqrt(sqrt(2) / 4) (alpha a whole degree and a half, where the 90
%     angles take |sin| at the odd degrees twice each); GMRotI50 equals
%     GMRotD50 at every period, the ratio GM / GMRotD50 being the same at
%     every period;
%   - the real El Centro pair against a brute force over the two input
%     components rotated with cosd and sind, each one's psa from
%     kavrimo_spectra, to 1e-9;
%   - the period window, the shapes, the errors.
addpath(getenv("KAVRIMO_TEST_DIR"));
kavrimo_test_setup();
records = fullfile(getenv("KAVRIMO_TEST_DIR"), "..", "data", "records", "elcentro");
relative = @(a, b) max(abs(a(:) - b(:)) ./ max(abs(b(:)), realmin));

dt = 0.01;
t = (1:3000)' * dt;
s = exp(-0.4 * t) .* (sin(2 * pi * 1.3 * t) + 0.6 * sin(2 * pi * 3.1 * t + 1));
periods = [0; 0.1; 0.3; 0.7; 1.5; 4];
for interp = {"none", "fourier"}
  S1 = kavrimo_spectra(s, dt, periods, [0.05 0.1], "Interpolation", interp{1});
  P = kavrimo_spectra([cosd(30) * s, sind(30) * s], dt, periods, [0.05 0.1], "Interpolation", interp{1}, ...
                      "RotD", 100, "GMRot", [50 100]);
  kavrimo_case(["polarised at 30 degrees: GMRotD100 = RotD100 / sqrt(2), " interp{1}], ...
               relative(P.gmrot.d(:, :, 2), P.rotd.psa / sqrt(2)) < 1e-12, ...
               num2str(relative(P.gmrot.d(:, :, 2), P.rotd.psa / sqrt(2))));
  Q = kavrimo_spectra([cosd(30.5) * s, sind(30.5) * s], dt, periods, [0.05 0.1], ...
                      "Interpolation", interp{1}, "GMRot", 50);
  if (strcmp(interp{1}, "none"))
    % At the samples: the rotated histories are the one history scaled.
    want = S1.psa * sqrt(sqrt(2) / 4);
    kavrimo_case("polarised at 30.5 degrees: GMRotD50 = S sqrt(sqrt(2)/4)", relative(Q.gmrot.d, want) < 1e-12, ...
                 num2str(relative(Q.gmrot.d, want)));
  end
  kavrimo_case(["polarised: GMRotI50 = GMRotD50 at every period, " interp{1}], ...
               relative(Q.gmrot.i, Q.gmrot.d) < 1e-12 && isequal(size(Q.gmrot.angle), [2 1]), ...
               num2str(relative(Q.gmrot.i, Q.gmrot.d)));
end
kavrimo_case("GMRot alone gives no rotd field", ! isfield(Q, "rotd") && isequal(size(Q.gmrot.d), [6 2]) ...
             && isequal(Q.gmrot.percentiles, 50));

% --- The real pair, El Centro RSN6, against the rotated inputs.
[a, dta] = kavrimo_read(fullfile(records, "RSN6_IMPVALL.I_I-ELC180-hor1.AT2"));
[b, dtb] = kavrimo_read(fullfile(records, "RSN6_IMPVALL.I_I-ELC270-hor2.AT2"));
% The 270 component ends 26 samples before the 180: the pair is their common part.
n = min(numel(a), numel(b));
kavrimo_case("the pair shares dt", dta == dtb && dta == 0.01 && n == 5346);
a = a(1:n);
b = b(1:n);
periods = [0; 0.05; 0.2; 0.5; 1; 2; 5];
zetas = [0.05 0.02];
pcts = [0 50 100 37];
window = [0.1 2];
G = kavrimo_spectra([a b], dta, periods, zetas, "Interpolation", "none", "GMRot", pcts, "GMRotPeriods", window);
gm = zeros(numel(periods), numel(zetas), 90);
for theta = 0:89
  c = cosd(theta);
  sn = sind(theta);
  one = kavrimo_spectra(c * a + sn * b, dta, periods, zetas, "Interpolation", "none");
  two = kavrimo_spectra(-sn * a + c * b, dta, periods, zetas, "Interpolation", "none");
  gm(:, :, theta + 1) = sqrt(one.psa .* two.psa);
end
sorted = sort(gm, 3);
want = cat(3, sorted(:, :, 1), (sorted(:, :, 45) + sorted(:, :, 46)) / 2, sorted(:, :, 90), ...
           sorted(:, :, 33) + 0.93 * (sorted(:, :, 34) - sorted(:, :, 33)));   % 37: rank 32.93
kavrimo_case("El Centro: GMRotD00, 50, 100 and 37 against the rotated inputs", relative(G.gmrot.d, want) < 1e-9, ...
             num2str(relative(G.gmrot.d, want)));
inside = periods >= window(1) & periods <= window(2);
ok = true;
for z = 1:2
  for k = 1:4
    penalty = mean((reshape(gm(inside, z, :), [], 90) ./ want(inside, z, k) - 1).^2, 1);
    [~, best] = min(penalty);
    ok = ok && G.gmrot.angle(z, k) == best - 1 && relative(G.gmrot.i(:, z, k), gm(:, z, best)) < 1e-9;
  end
end
kavrimo_case("El Centro: GMRotI angles and values against the rotated inputs", ok, mat2str(G.gmrot.angle));
kavrimo_case("the window kept", isequal(G.gmrot.periods, window));
kavrimo_case("GMRotI50 within GMRotD00 ... GMRotD100", ...
             all(all(G.gmrot.i(:, :, 2) >= G.gmrot.d(:, :, 1) & G.gmrot.i(:, :, 2) <= G.gmrot.d(:, :, 3))));
kavrimo_case("period 0: the GM of the ground's rotated peaks", relative(G.gmrot.d(1, :, 3), ...
             max(reshape(max(abs(cosd(0:89) .* a + sind(0:89) .* b), [], 1) ...
                         .* max(abs(-sind(0:89) .* a + cosd(0:89) .* b), [], 1), 1, [])) .^ 0.5) < 1e-12);

% --- Errors.
pair = [s, 0.5 * s];
kavrimo_expect_error("GMRot of one component", "kavrimo:record", "GMRot", ...
                     @() kavrimo_spectra(s, dt, 1, 0.05, "GMRot", 50));
kavrimo_expect_error("a percentile above 100", "kavrimo:optionValue", "GMRot", ...
                     @() kavrimo_spectra(pair, dt, 1, 0.05, "GMRot", 101));
kavrimo_expect_error("a window holding no period", "kavrimo:optionValue", "GMRotPeriods", ...
                     @() kavrimo_spectra(pair, dt, [0.1 1], 0.05, "GMRot", 50, "GMRotPeriods", [2 3]));
kavrimo_expect_error("a window falling", "kavrimo:optionValue", "GMRotPeriods", ...
                     @() kavrimo_spectra(pair, dt, 1, 0.05, "GMRot", 50, "GMRotPeriods", [2 1]));
kavrimo_case("summary");
