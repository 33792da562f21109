% kavrimo_check on suites built here to pass and to fail each rule of
% ASCE 7-22 §16.2 and EN 1998-1 §3.2.3.1.2, the ratio and its critical
% period, a dip just outside the range, equality at 90 %, and bad input.
addpath(getenv("KAVRIMO_TEST_DIR"));
kavrimo_test_setup();

asce = kavrimo_target("asce7-22", "SDS", 1.0, "SD1", 0.6, "TL", 8);
ec8 = kavrimo_target("ec8", "Type", 1, "Ground", "B", "ag", 0.25);   % ag S = 0.3 g
periods = [0; logspace(-2, 1, 61).'];
% n records at level times the target, one of them dipping to dip times
% the target at period at (s), their zero-period values pga.
function s = suite_of(target, periods, n, level, dip, at, measure, damping, pga)
  sa = level * target.sa(periods) * ones(1, n);
  [~, k] = min(abs(periods - at));
  sa(k, 1) = sa(k, 1) - n * (level - dip) * target.sa(periods(k));
  s = struct("factor", ones(n, 1), "measure", measure, "damping", damping, "periods", periods, ...
             "sa", sa, "pga", pga * ones(1, n));
end
ok = @(C, want) isequal([C.rules.pass], want) && C.pass == all(want);
dipAt = periods(40);                            % inside 0.2 to 3 s
cases = {
  % name, suite, code, options, expected pass of each rule
  "ASCE: 11 pairs at 95 %",             suite_of(asce, periods, 11, 0.95, 0.95, 1, "RotD100", 0.05, 0.4), "asce7-22", {"Tmin", 1, "Tmax", 1.5}, [1 1 1 1]
  "ASCE: 10 pairs",                     suite_of(asce, periods, 10, 0.95, 0.95, 1, "RotD100", 0.05, 0.4), "asce7-22", {"T1", 1}, [0 1 1 1]
  "ASCE: RotD50 spectra",               suite_of(asce, periods, 11, 0.95, 0.95, 1, "RotD50", 0.05, 0.4),  "asce7-22", {"T1", 1}, [1 0 1 1]
  "ASCE: the mean dips to 89 % inside", suite_of(asce, periods, 11, 0.95, 0.89, dipAt, "RotD100", 0.05, 0.4), "asce7-22", {"Tmin", 1, "Tmax", 1.5}, [1 1 1 0]
  "ASCE: the mean exactly 90 %",        suite_of(asce, periods, 11, 0.90, 0.90, 1, "RotD100", 0.05, 0.4), "asce7-22", {"T1", 1}, [1 1 1 1]
  "ASCE: a dip below 0.2 Tmin",         suite_of(asce, periods, 11, 0.95, 0.5, 0.1, "RotD100", 0.05, 0.4), "asce7-22", {"Tmin", 1, "Tmax", 1.5}, [1 1 1 1]
  "EC8: 3 records at 95 %",             suite_of(ec8, periods, 3, 0.95, 0.95, 1, "mean", 0.05, 0.31), "ec8", {"T1", 0.8}, [1 1 1]
  "EC8: 2 records",                     suite_of(ec8, periods, 2, 0.95, 0.95, 1, "mean", 0.05, 0.31), "ec8", {"T1", 0.8}, [0 1 1]
  "EC8: zero-period mean below ag S",   suite_of(ec8, periods, 3, 0.95, 0.95, 1, "mean", 0.05, 0.29), "ec8", {"T1", 0.8}, [1 0 1]
  "EC8: the mean dips inside",          suite_of(ec8, periods, 3, 0.95, 0.85, 1.2, "mean", 0.05, 0.31), "ec8", {"T1", 0.8}, [1 1 0]
  "EC8: a dip above 2 T1",              suite_of(ec8, periods, 3, 0.95, 0.5, 2.5, "mean", 0.05, 0.31), "ec8", {"T1", 0.8}, [1 1 1]
  "EC8: not 5 % damped",                suite_of(ec8, periods, 3, 0.95, 0.95, 1, "mean", 0.02, 0.31), "ec8", {"T1", 0.8}, [1 1 0]
};
for k = 1:rows(cases)
  [name, s, code, options, want] = cases{k, :};
  targets = struct("asce7_22", asce, "ec8", ec8);
  C = kavrimo_check(s, targets.(strrep(code, "-", "_")), code, options{:});
  kavrimo_case(name, ok(C, logical(want)), mat2str([C.rules.pass]));
end
% The per-pair rule: a factor per component, equal or not.
s = suite_of(asce, periods, 11, 0.95, 0.95, 1, "RotD100", 0.05, 0.4);
s.factor = [ones(11, 1), ones(11, 1)];
kavrimo_case("ASCE: two equal factors per pair", kavrimo_check(s, asce, "asce7-22", "T1", 1).pass);
s.factor(3, 2) = 1.1;
C = kavrimo_check(s, asce, "asce7-22", "T1", 1);
kavrimo_case("ASCE: a pair with two factors", ok(C, logical([1 1 0 1])));
% A record without a factor is not counted.
s = suite_of(asce, periods, 12, 0.95, 0.95, 1, "RotD100", 0.05, 0.4);
s.factor(5) = NaN;
kavrimo_case("a record without a factor is not counted", ...
             strcmp(kavrimo_check(s, asce, "asce", "T1", 1).rules(1).detail, "11 records"));
% The ratio and its critical period.
C = kavrimo_check(suite_of(asce, periods, 11, 0.95, 0.89, dipAt, "RotD100", 0.05, 0.4), asce, "asce7-22", "Tmin", 1, "Tmax", 1.5);
inside = periods >= 0.2 & periods <= 3;
kavrimo_case("the ratio at every period of 0.2 Tmin to 2 Tmax", isequal(C.periods, periods(inside)) ...
             && all(abs(C.ratio(C.periods != dipAt) - 0.95) < 1e-12) && abs(min(C.ratio) - 0.89) < 1e-12 ...
             && C.critical == dipAt && isequal(C.range, [0.2 3]) && ! isempty(strfind(C.rules(4).clause, "16.2.3.1")));

% Bad input.
s = suite_of(asce, periods, 11, 0.95, 0.95, 1, "RotD100", 0.05, 0.4);
bad = {
  "not a suite",          "kavrimo:suite",       "suite",  @() kavrimo_check(struct("factor", 1), asce, "asce7-22", "T1", 1)
  "not a target",         "kavrimo:target",      "target", @() kavrimo_check(s, 1, "asce7-22", "T1", 1)
  "unknown code",         "kavrimo:code",        "code",   @() kavrimo_check(s, asce, "nzs1170", "T1", 1)
  "no period given",      "kavrimo:optionValue", "T1",     @() kavrimo_check(s, asce, "asce7-22")
  "a negative T1",        "kavrimo:optionValue", "T1",     @() kavrimo_check(s, ec8, "ec8", "T1", -1)
  "a range beyond the suite", "kavrimo:optionValue", {"T1", "outside"}, @() kavrimo_check(s, ec8, "ec8", "T1", 8)
  "Tmax below Tmin",      "kavrimo:optionValue", "Tmax",   @() kavrimo_check(s, asce, "asce7-22", "Tmin", 2, "Tmax", 1)
};
for k = 1:rows(bad)
  kavrimo_expect_error(bad{k, 1}, bad{k, 2}, bad{k, 3}, bad{k, 4});
end
kavrimo_case("summary");
