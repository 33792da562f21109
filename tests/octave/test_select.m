% kavrimo_select on a small database built here: the choice against an
% exhaustive search over every subset (the scale limits, the cap per event
% and the metadata filters as constraints), the suite's factors and its
% check, the report's reasons, determinism, and the bad inputs.
addpath(getenv("KAVRIMO_TEST_DIR"));
kavrimo_test_setup();

% A file holding text.
function path = write_text(path, text)
  fid = fopen(path, "w");
  fprintf(fid, text);
  fclose(fid);
end

target = kavrimo_target("asce7-22", "SDS", 1.0, "SD1", 0.6, "TL", 8);
periods = [0; logspace(-2, 1, 50).'];
% Record k: the target's shape bent by a ripple of its own and a level, so
% that its error after scaling and its factor differ from the others'.
function r = record_of(k, periods, target, event, magnitude, station)
  shape = target.sa(periods) .* (1 + 0.05 * k * sin((1 + 0.37 * k) * log(periods + 0.02)));
  level = 0.5 * 1.2^k;
  one = level * shape;
  two = 0.8 * level * shape;
  r = struct("file", {sprintf("rec%d.AT2", k)}, "error", [], ...
             "meta", struct("format", "AT2", "station", station, "event", event, "magnitude", magnitude), ...
             "periods", periods, "damping", 0.05, "pga", [one(1) two(1)], "psa", cat(3, one, two), ...
             "rotd", struct("percentiles", [50 100], "psa", cat(3, 0.95 * one, 1.05 * one), "pga", [0.95 1.05] * one(1)));
end
events = {"A", "A", "A", "A", "B", "B", "C", "", "D", "D", "E", "F", "G", "H"};
magnitudes = [6.5 6.5 6.5 6.5 7.1 7.1 5.9 NaN 6.8 6.8 7.4 6.1 6.9 7.0];
stations = {"S1", "S2", "S3", "S4", "S1", "S5", "S6", "S7", "S8", "S9", "S2", "S3", "S10", "S11"};
R = [];
for k = 1:14
  R = [R; record_of(k, periods, target, events{k}, magnitudes(k), stations{k})];
end
range = [0.2 2];
own = kavrimo_scale(R, target, "Periods", range);     % each record's own factor and error

% The best subset by exhaustive search: the smallest sum of errors among
% the subsets of n records that satisfy every constraint.
function best = exhaustive(own, events, n, limits, cap, keep)
  best = [];
  bestSum = Inf;
  for s = nchoosek(1:numel(own.factor), n).'
    if (! all(keep(s)) || any(own.factor(s) < limits(1) | own.factor(s) > limits(2)))
      continue;
    end
    e = events(s);
    e(cellfun(@isempty, e)) = arrayfun(@(k) sprintf("none %d", k), s(cellfun(@isempty, e)), "UniformOutput", false);
    [~, ~, j] = unique(e);
    if (any(accumarray(j(:), 1) > cap))
      continue;
    end
    total = sum(own.mse(s));
    if (total < bestSum)
      bestSum = total;
      best = sort(s(:));
    end
  end
end
keepAll = true(14, 1);
cases = {
  % name, n, options, limits, cap, kept records
  "4 of 14, defaults",               4, {},                                        [0.25 4], 3, keepAll
  "6 of 14, one per event",          6, {"MaxPerEvent", 1},                        [0.25 4], 1, keepAll
  "5 of 14, wide limits, two per event", 5, {"ScaleLimits", [0.01 100], "MaxPerEvent", 2}, [0.01 100], 2, keepAll
  "3 of 14, magnitude 6.6 to 7.5",   3, {"Magnitude", [6.6 7.5]},                  [0.25 4], 3, magnitudes(:) >= 6.6 & magnitudes(:) <= 7.5
  "3 of 14, stations S1 S2 S3",      3, {"Station", {"s1", "S2", "S3"}},           [0.25 4], 3, ismember(stations(:), {"S1", "S2", "S3"})
};
binds = false;
for c = 1:rows(cases)
  [name, n, options, limits, cap, keep] = cases{c, :};
  [suite, report] = kavrimo_select(R, target, n, "Periods", range, options{:});
  want = exhaustive(own, events, n, limits, cap, keep);
  kavrimo_case(["against every subset: " name], isequal(sort(suite.index), want), ...
               sprintf("chose %s, best %s", mat2str(suite.index.'), mat2str(want.')));
  binds = binds || ! isequal(want, exhaustive(own, events, n, limits, Inf, keep));
end
kavrimo_case("the cap per event changes the best subset in some case", binds);
kavrimo_case("the own factors of this database cross the limits", any(own.factor < 0.25) && any(own.factor > 0.25 & own.factor < 4));

% The suite: the chosen scaled together, 90 % of the target at the
% critical period; the report says why each was chosen.
[suite, report] = kavrimo_select(R, target, 11, "Code", "asce7-22", "Tmin", 1, "Tmax", 1, ...
                                 "ScaleLimits", [0.01 100]);
F = kavrimo_scale(R(suite.index), target, "Periods", [0.2 2], "Method", "suite");
kavrimo_case("the suite's factors are kavrimo_scale's 'suite' of the chosen", ...
             max(abs(suite.factor - F.factor) ./ F.factor) < 1e-14 && isequal(suite.range, [0.2 2]));
kavrimo_case("the suite passes ASCE 7-22 with its mean at 90 % at the critical period", report.check.pass ...
             && abs(min(report.check.ratio) - 0.9) < 1e-12, sprintf("%.17g", min(report.check.ratio)));
kavrimo_case("the report: a reason per chosen record", numel(report.chosen) == 11 ...
             && all(arrayfun(@(c) ! isempty(strfind(c.reason, sprintf("rank %d of", c.rank))), report.chosen)) ...
             && isequal([report.chosen.index].', suite.index));
[again, report2] = kavrimo_select(R, target, 11, "Code", "asce7-22", "Tmin", 1, "Tmax", 1, "ScaleLimits", [0.01 100]);
kavrimo_case("deterministic", isequal(again, suite) && isequal(report2, report));
% EC8: three records on the components' mean, checked over 0.2 T1 to 2 T1.
ec8 = kavrimo_target("ec8", "Ground", "B", "ag", 0.3);
[suite, report] = kavrimo_select(R, ec8, 3, "Code", "ec8", "T1", 0.5, "Measure", "mean", "ScaleLimits", [0.01 100]);
C = report.check;
kavrimo_case("EC8: three records, the mean at 90 % of the elastic spectrum from 0.1 to 1 s", ...
             isequal(C.range, [0.1 1]) && isequal(suite.range, [0.1 1]) && C.rules(1).pass && C.rules(3).pass ...
             && abs(min(C.ratio) - 0.9) < 1e-12 && all(strncmp({C.rules.clause}, "EN 1998-1:2004 §3.2.3.1.2(4)", 28)) ...
             && strcmp(suite.measure, "mean"));
[suite, report] = kavrimo_select(R, target, 4, "Periods", range);
kavrimo_case("records passed over for their event are reported", ! isempty(report.skipped) ...
             || numel(unique(suite.event)) == 4);
[~, report] = kavrimo_select(R, target, 2, "Periods", range, "Magnitude", [7 8]);
kavrimo_case("records left out say why", any(arrayfun(@(e) ! isempty(strfind(e.reason, "magnitude")), report.excluded)) ...
             && any(arrayfun(@(e) ! isempty(strfind(e.reason, "scale limits")), report.excluded)));

% --- The flatfile kavrimo_batch writes, read through its columns' names:
% the same choice and factors as the batch's result (17 digits read back
% exactly), its metadata, and the damping the target asks for among two.
knet = fullfile(getenv("KAVRIMO_TEST_DIR"), "..", "data", "records", "knet", "CHB0021412312349");
pairs = {[knet ".EW"], [knet ".NS"]; [knet ".NS"], [knet ".EW"]; [knet ".UD"], [knet ".EW"]; [knet ".NS"], [knet ".UD"]};
csv = fullfile(getenv("KAVRIMO_WORK_DIR"), "select_flatfile.csv");
% Periods the columns' names write in full (the names round to 3 digits).
B = kavrimo_batch(pairs, [0 0.03 0.05 0.075 0.1 0.15 0.2 0.3 0.5 0.75 1 1.5 2 3 5], [0.02 0.05], ...
                  "RotD", [50 100], "GMRot", 50, ...
                  "CsvFile", csv, "Progress", false, "Parallel", false);
weak = kavrimo_target("table", [0 0.1 0.5 5], [0.004 0.01 0.006 0.0004]);
[fromBatch, rb] = kavrimo_select(B, weak, 2, "ScaleLimits", [0.01 100]);
[fromCsv, rc] = kavrimo_select(csv, weak, 2, "ScaleLimits", [0.01 100]);
kavrimo_case("from the flatfile: the batch's choice and factors", isequal(fromCsv.index, fromBatch.index) ...
             && isequal(fromCsv.factor, fromBatch.factor) && isequal(rc.ranking, rb.ranking) ...
             && isequal(fromCsv.event, fromBatch.event) && isequal(fromCsv.pga, fromBatch.pga), ...
             mat2str([fromCsv.factor fromBatch.factor]));
[fromBatch] = kavrimo_select(B, weak, 2, "ScaleLimits", [0.01 100], "Measure", "GMRotI50", "Station", "chb002");
[fromCsv] = kavrimo_select(csv, weak, 2, "ScaleLimits", [0.01 100], "Measure", "GMRotI50", "Station", "chb002");
kavrimo_case("from the flatfile: GMRotI50 and the station filter", isequal(fromCsv.index, fromBatch.index) ...
             && isequal(fromCsv.factor, fromBatch.factor));
kavrimo_expect_error("a flatfile without psa", "kavrimo:flatfile", "psa", ...
                     @() kavrimo_select(write_text(csv, "record,file,damping\n1,\"a\",0.05\n"), weak, 1));
kavrimo_expect_error("no flatfile", "kavrimo:flatfile", "cannot read", ...
                     @() kavrimo_select(fullfile(getenv("KAVRIMO_WORK_DIR"), "no such.csv"), weak, 1));

% Bad input.
bad = {
  "n above the database",   "kavrimo:count",       "n (argument 3)", @() kavrimo_select(R, target, 15)
  "n zero",                 "kavrimo:count",       "n (argument 3)", @() kavrimo_select(R, target, 0)
  "n above the eligible",   "kavrimo:count",       "only",           @() kavrimo_select(R, target, 6, "Periods", range, "Magnitude", [7 8])
  "not a batch result",     "kavrimo:spectra",     "R (argument 1)", @() kavrimo_select({1}, target, 1)
  "not a target",           "kavrimo:target",      "target",         @() kavrimo_select(R, 2, 1)
  "limits falling",         "kavrimo:optionValue", "ScaleLimits",    @() kavrimo_select(R, target, 2, "ScaleLimits", [4 1])
  "a range outside",        "kavrimo:optionValue", "Periods",        @() kavrimo_select(R, target, 2, "Periods", [0.5 30])
  "a station not text",     "kavrimo:optionValue", "Station",        @() kavrimo_select(R, target, 2, "Station", 3)
};
for k = 1:rows(bad)
  kavrimo_expect_error(bad{k, 1}, bad{k, 2}, bad{k, 3}, bad{k, 4});
end
kavrimo_case("summary");

function path = write_text(path, text)
  fid = fopen(path, "w");
  fprintf(fid, text);
  fclose(fid);
end
