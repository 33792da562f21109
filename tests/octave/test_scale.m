% kavrimo_scale: the closed-form factor against a brute-force minimisation
% of the weighted error, 'suite' meeting the fraction of the target with
% equality at its critical period, each measure taken from the right field,
% the limits and the records that cannot meet them, a batch with a failed
% record, and the bad inputs.
addpath(getenv("KAVRIMO_TEST_DIR"));
kavrimo_test_setup();
relative = @(a, b) max(abs(a(:) - b(:)) ./ abs(b(:)));

target = kavrimo_target("asce7-22", "SDS", 1.0, "SD1", 0.6, "TL", 8);
periods = [0; logspace(-2, 1, 40).'];
% A record's spectra as kavrimo_spectra gives them: component shapes that
% differ from the target's by a smooth ripple, and RotD and GMRot fields.
function S = spectra_of(periods, shape, level)
  one = level * shape .* (1 + 0.3 * sin(3 * log(periods + 0.01)));
  two = 0.7 * level * shape .* (1 + 0.2 * cos(2 * log(periods + 0.01)));
  S = struct("periods", periods, "damping", [0.02 0.05], "pga", [one(1) two(1)], ...
             "psa", cat(3, [2 * one, one], [2 * two, two]), ...
             "rotd", struct("percentiles", [50 100], "psa", cat(3, [zeros(size(one)), 0.9 * one], [zeros(size(one)), 1.1 * one]), ...
                            "pga", [0.9 1.1] * one(1)), ...
             "gmrot", struct("percentiles", 50, "i", [zeros(size(one)), 0.8 * one]), "error", []);
end
shape = target.sa(periods);
R = [spectra_of(periods, shape, 0.5); spectra_of(periods, shape .* (periods + 1) .^ -0.3, 2); ...
     spectra_of(periods, shape, 0.1)];

% --- 'mse' against a brute force over ln f, with weights.
w = 1 + (periods > 1);
range = [0.1 3];
F = kavrimo_scale(R, target, "Periods", range, "Measure", "RotD100", "Weights", w);
in = periods >= range(1) & periods <= range(2);
ok = true;
for k = 1:3
  s = R(k).rotd.psa(:, 2, 2);
  err = @(lf) sum(w(in) .* (log(shape(in)) - lf - log(s(in))).^2) / sum(w(in));
  best = fminbnd(err, -10, 10, optimset("TolX", 1e-12));
  ok = ok && abs(log(F.factor(k)) - best) < 1e-6 && abs(F.mse(k) - err(log(F.factor(k)))) < 1e-12;
end
kavrimo_case("the closed-form factor is the brute-force minimum", ok, mat2str(log(F.factor)));
kavrimo_case("the result's fields", isequal(F.range, range) && strcmp(F.measure, "RotD100") && F.damping == 0.05 ...
             && isequal(size(F.sa), [41 3]) && isequal(F.inrange, in) && F.common == 1 ...
             && relative(F.sa(:, 1), F.factor(1) * R(1).rotd.psa(:, 2, 2)) < 1e-15);

% --- Each measure from its field: a record proportional to the target on
% that measure scales to exactly 1 / its level.
flat = spectra_of(periods, shape, 1);
flat.psa = cat(3, [shape shape] * 2, [shape shape] * 8);      % geomean 4, mean 5
flat.rotd.psa = cat(3, [shape shape] * 3, [shape shape] * 0.25);
flat.gmrot.i = [shape shape] * 0.5;
measures = {"RotD100", 4; "RotD50", 1 / 3; "GMRotI50", 2; "geomean", 1 / 4; "mean", 1 / 5; "component", 1 / 2};
for k = 1:rows(measures)
  G = kavrimo_scale(flat, target, "Measure", measures{k, 1}, "Periods", [0.05 5]);
  kavrimo_case(["measure " measures{k, 1}], relative(G.factor, measures{k, 2}) < 1e-14 && G.mse < 1e-28, ...
               num2str(G.factor));
end
G = kavrimo_scale(flat, target, "Measure", "component", "Component", 2, "Periods", [0.05 5]);
kavrimo_case("measure component 2", relative(G.factor, 1 / 8) < 1e-14);
kavrimo_case("the default measure is RotD100 for pairs with it", strcmp(kavrimo_scale(flat, target).measure, "RotD100"));

% --- 'suite': the mean of the scaled spectra at least 90 % of the target at
% every period of the range, equal at one.
F = kavrimo_scale(R, target, "Periods", range, "Method", "suite");
ratio = mean(F.sa(in, :), 2) ./ shape(in);
[least, at] = min(ratio);
M = kavrimo_scale(R, target, "Periods", range);
kavrimo_case("suite: the mean is 90 % of the target at its critical period", abs(least - 0.9) < 1e-14 ...
             && all(ratio >= 0.9 - 1e-14), sprintf("%.17g at %g s", least, periods(in)(at)));
kavrimo_case("suite: one common factor times the mse factors", relative(F.factor, F.common * M.factor) < 1e-14 ...
             && strcmp(F.method, "suite"));
F = kavrimo_scale(R, target, "Periods", range, "Method", "suite", "Fraction", 1);
kavrimo_case("suite with the fraction 1", abs(min(mean(F.sa(in, :), 2) ./ shape(in)) - 1) < 1e-14);

% 'suite' within limits: a record held at its limit, the others raised so
% that the rule still holds with equality.
F = kavrimo_scale(R, target, "Periods", range, "Method", "suite", "Limits", [0.25 2]);
ratio = mean(F.sa(in, :), 2) ./ shape(in);
S0 = kavrimo_scale(R, target, "Periods", range, "Method", "suite");
naive = mean(S0.sa(in, :) .* (min(S0.factor, 2) ./ S0.factor).', 2) ./ shape(in);
kavrimo_case("suite within limits: records held at 2, the free one raised, the mean still at 90 %", ...
             any(F.outside & F.factor == 2) && any(! F.outside) && abs(min(ratio) - 0.9) < 1e-14 ...
             && min(naive) < 0.89, sprintf("%s, %.17g, clamped alone %.4g", mat2str(F.factor.'), min(ratio), min(naive)));

% --- Limits: the factor outside set to the nearer limit and reported.
F = kavrimo_scale(R, target, "Periods", range, "Limits", [0.25 4]);
kavrimo_case("a factor above the limits is set to 4 and reported", F.outside(3) && F.factor(3) == 4 ...
             && ! any(F.outside(1:2)) && ! isempty(strfind(F.notes{3}, "outside [0.25 4]")), F.notes{3});

% --- A batch with a failed record and one without RotD.
B = R;
B(2).error = struct("identifier", "kavrimo:readData", "message", "bad file");
B(2).psa = [];
B(2).periods = [];
B(3).rotd = [];
F = kavrimo_scale(B, target, "Measure", "RotD100");
kavrimo_case("a failed record and one without the measure: NaN and why", isnan(F.factor(2)) && isnan(F.factor(3)) ...
             && all(F.failed == [false; true; true]) && ! isempty(strfind(F.notes{2}, "bad file")) ...
             && ! isempty(strfind(F.notes{3}, "RotD")) && isfinite(F.factor(1)));

% --- Bad input.
bad = {
  "range outside the spectra", "kavrimo:optionValue", {"Periods", "spectra's periods"}, @() kavrimo_scale(R, target, "Periods", [0.1 20])
  "range below the spectra",   "kavrimo:optionValue", "Periods",  @() kavrimo_scale(R, target, "Periods", [0.001 1])
  "range outside a table",     "kavrimo:optionValue", {"Periods", "target"}, @() kavrimo_scale(R, kavrimo_target("table", [0.1 1], [1 1]), "Periods", [0.5 2])
  "range falling",             "kavrimo:optionValue", "Periods",  @() kavrimo_scale(R, target, "Periods", [2 1])
  "not a target",              "kavrimo:target",      "target",   @() kavrimo_scale(R, struct("sa", 1))
  "not spectra",               "kavrimo:spectra",     "spectra",  @() kavrimo_scale(1:3, target)
  "damping the spectra lack",  "kavrimo:optionValue", "damping",  @() kavrimo_scale(R, kavrimo_target("ec8", "ag", 0.2, "Damping", 0.1))
  "weights of another length", "kavrimo:optionValue", "Weights",  @() kavrimo_scale(R, target, "Weights", [1 2 3])
  "limits falling",            "kavrimo:optionValue", "Limits",   @() kavrimo_scale(R, target, "Limits", [4 1])
  "no record has the measure", "kavrimo:spectra",     "GMRotI50", @() kavrimo_scale(rmfield(R, "gmrot"), target, "Measure", "GMRotI50")
  "unknown measure",           "kavrimo:optionValue", "Measure",  @() kavrimo_scale(R, target, "Measure", "RotD70")
};
for k = 1:rows(bad)
  kavrimo_expect_error(bad{k, 1}, bad{k, 2}, bad{k, 3}, bad{k, 4});
end
% The help's example runs.
try
  evalc(kavrimo_help_example(get_help_text("kavrimo_scale")));
  kavrimo_case("the help's example runs", isscalar(F.factor) && F.factor > 0 && strcmp(F.measure, "RotD100"));
catch err
  kavrimo_case("the help's example runs", false, err.message);
end
kavrimo_case("summary");
