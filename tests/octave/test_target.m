% kavrimo_target: the ASCE 7-22 and EC8 spectra at their corner periods and
% between them against the formulas worked by hand here, every EC8 ground
% type of both types (their tables typed again from the code), eta at
% several damping ratios, the vertical and design spectra, the tables'
% overrides, a log-log table, and the bad inputs.
addpath(getenv("KAVRIMO_TEST_DIR"));
kavrimo_test_setup();
near = @(a, b) isequal(size(a), size(b)) && all(abs(a(:) - b(:)) <= 1e-12 * max(1, abs(b(:))));

% --- ASCE 7-22 §11.4.5.2: SDS = 1.2 g, SD1 = 0.72 g, TL = 6 s: T0 = 0.12 s,
% TS = 0.6 s. Worked: at T0/2 1.2 (0.4 + 0.3) = 0.84; at 1 s 0.72; at 3 s
% 0.24; at TL 0.12; at 12 s 0.72 * 6 / 144 = 0.03.
t = kavrimo_target("asce7-22", "SDS", 1.2, "SD1", 0.72, "TL", 6);
T = [0 0.06 0.12 0.3 0.6 1 3 6 12];
want = [0.48 0.84 1.2 1.2 1.2 0.72 0.24 0.12 0.03];
kavrimo_case("ASCE 7-22 design spectrum at and between its corners", near(t.sa(T), want), mat2str(t.sa(T)));
kavrimo_case("the shape of T kept", isequal(size(t.sa(T.')), [9 1]) && isequal(size(t.sa(reshape(T(1:8), 2, 4))), [2 4]));
kavrimo_case("the parameters kept", near([t.parameters.T0 t.parameters.TS], [0.12 0.6]) ...
             && strcmp(t.code, "asce7-22") && ! isempty(strfind(t.source, "11.4.5.2")));
m = kavrimo_target("asce7", "sds", 1.2, "sd1", 0.72, "tl", 6, "spectrum", "MCER");
kavrimo_case("MCER is 1.5 times the design spectrum", near(m.sa(T), 1.5 * want));

% --- EC8 Tables 3.2 and 3.3, typed again: S TB TC TD per ground type.
tables = {[1.00 0.15 0.40 2.0; 1.20 0.15 0.50 2.0; 1.15 0.20 0.60 2.0; 1.35 0.20 0.80 2.0; 1.40 0.15 0.50 2.0], ...
          [1.00 0.05 0.25 1.2; 1.35 0.05 0.25 1.2; 1.50 0.10 0.25 1.2; 1.80 0.10 0.30 1.2; 1.60 0.05 0.25 1.2]};
grounds = "ABCDE";
ag = 0.3;
gammaI = 1.2;
for type = 1:2
  for g = 1:5
    r = tables{type}(g, :);
    [S, TB, TC, TD] = deal(r(1), r(2), r(3), r(4));
    t = kavrimo_target("ec8", "Type", type, "Ground", grounds(g), "ag", ag, "Importance", gammaI);
    a = ag * gammaI * S;                          % 5 %: eta = 1
    T = [0, TB / 2, TB, (TB + TC) / 2, TC, 2 * TC, TD, 3];
    want = [a, a * (1 + 0.5 * 1.5), 2.5 * a, 2.5 * a, 2.5 * a, 1.25 * a, 2.5 * a * TC / TD, 2.5 * a * TC * TD / 9];
    kavrimo_case(sprintf("EC8 Type %d ground %s at its corners", type, grounds(g)), near(t.sa(T), want), ...
                 mat2str(t.sa(T) ./ want, 6));
  end
end
% The faults of tables in circulation: Type 2 ground C with TC 0.25 s (not
% 0.60 s) and TD 1.2 s (not 2.5 s for every ground).
t = kavrimo_target("ec8", "Type", 2, "Ground", "c", "ag", 0.2);
kavrimo_case("Type 2 ground C: TC 0.25 s, TD 1.2 s", t.parameters.TC == 0.25 && t.parameters.TD == 1.2 ...
             && near(t.sa(0.5), 0.2 * 1.5 * 2.5 * 0.25 / 0.5));

% eta = sqrt(10 / (5 + xi)) >= 0.55, xi in percent: 2 %, 5 %, 10 %, 20 %,
% and 30 %, where the floor holds.
etas = [0.02 sqrt(10 / 7); 0.05 1; 0.10 sqrt(10 / 15); 0.20 sqrt(10 / 25); 0.30 0.55];
for k = 1:rows(etas)
  t = kavrimo_target("ec8", "Ground", "B", "ag", 0.2, "Damping", etas(k, 1));
  kavrimo_case(sprintf("eta at %g %%", 100 * etas(k, 1)), near(t.parameters.eta, etas(k, 2)) ...
               && near(t.sa([0 0.075 0.3]), 0.2 * 1.2 * [1, 1 + 0.5 * (2.5 * etas(k, 2) - 1), 2.5 * etas(k, 2)]) ...
               && t.damping == etas(k, 1));
end

% Table 3.4, the vertical spectrum: avg = 0.90 ag (Type 1) or 0.45 ag (Type 2),
% TB 0.05, TC 0.15, TD 1.0 s, 3.0 eta, no S (ground D's 1.35 plays no part).
for type = 1:2
  ratio = [0.90 0.45](type);
  t = kavrimo_target("ec8", "Type", type, "Ground", "D", "ag", 0.4, "Component", "vert");
  avg = ratio * 0.4;
  want = [avg, avg * 2, 3 * avg, 3 * avg, 3 * avg * 0.15 / 0.5, 3 * avg * 0.15 / 4];
  kavrimo_case(sprintf("vertical, Type %d", type), near(t.sa([0 0.025 0.05 0.15 0.5 2]), want) ...
               && near(t.parameters.avg, avg));
end

% §3.2.2.5, the design spectrum, q = 4 on ground C Type 1 (S 1.15, TB 0.2,
% TC 0.6, TD 2): 2/3 ag S at 0, 2.5/4 ag S on the plateau, then the
% branches until beta ag = 0.2 ag takes over.
a = 0.25 * 1.15;
t = kavrimo_target("ec8", "Ground", "C", "ag", 0.25, "q", 4);
T = [0 0.1 0.2 0.6 1.2 2 3];
want = [a * 2 / 3, a * (2 / 3 + 0.5 * (0.625 - 2 / 3)), 0.625 * a, 0.625 * a, 0.625 * a / 2, ...
        max(0.625 * a * 0.3, 0.05), max(0.625 * a * 1.2 / 9, 0.05)];
kavrimo_case("EC8 design spectrum with q = 4 and its floor beta ag", near(t.sa(T), want) && want(end) == 0.05, ...
             mat2str(t.sa(T) - want));

% Overrides, as a National Annex gives them.
t = kavrimo_target("ec8", "Ground", "B", "ag", 0.2, "S", 1.1, "TB", 0.1, "TC", 0.45, "TD", 1.8);
kavrimo_case("S, TB, TC, TD overridden", near(t.sa([0.05 0.3 0.9 3]), 0.2 * 1.1 * [1.75, 2.5, 2.5 * 0.5, 2.5 * 0.45 * 1.8 / 9]));

% --- A table, log-log: halfway in log T between (0.1, 1) and (1, 0.25) is
% sqrt(0.1) with 1 * (0.25 / 1)^0.5 = 0.5; between 0 and the first period,
% linear.
t = kavrimo_target("table", [0 0.1 1 4], [0.4 1 0.25 0.04]);
T = [0 0.05 0.1 sqrt(0.1) 1 2 4];
want = [0.4 0.7 1 0.5 0.25 0.25 * (0.04 / 0.25)^0.5 0.04];
kavrimo_case("a table in log-log", near(t.sa(T), want), mat2str(t.sa(T)));
kavrimo_case("a table's range", isequal(t.range, [0 4]) && t.damping == 0.05);

% --- Bad input: each a kavrimo: error naming the argument.
bad = {
  "unknown code",          "kavrimo:code",        "code",      @() kavrimo_target("nbc", "SDS", 1)
  "SDS missing",           "kavrimo:optionValue", "SDS",       @() kavrimo_target("asce7-22", "SD1", 1, "TL", 8)
  "SDS zero",              "kavrimo:optionValue", "SDS",       @() kavrimo_target("asce7-22", "SDS", 0, "SD1", 1, "TL", 8)
  "SD1 infinite",          "kavrimo:optionValue", "SD1",       @() kavrimo_target("asce7-22", "SDS", 1, "SD1", Inf, "TL", 8)
  "TL below TS",           "kavrimo:optionValue", "TL",        @() kavrimo_target("asce7-22", "SDS", 1, "SD1", 2, "TL", 1)
  "EC8 Type 3",            "kavrimo:optionValue", "Type",      @() kavrimo_target("ec8", "Type", 3, "ag", 0.2)
  "EC8 ground F",          "kavrimo:optionValue", "Ground",    @() kavrimo_target("ec8", "Ground", "F", "ag", 0.2)
  "EC8 ag negative",       "kavrimo:optionValue", "ag",        @() kavrimo_target("ec8", "ag", -0.2)
  "EC8 ag missing",        "kavrimo:optionValue", "ag",        @() kavrimo_target("ec8", "Ground", "B")
  "EC8 damping 1",         "kavrimo:optionValue", "Damping",   @() kavrimo_target("ec8", "ag", 0.2, "Damping", 1)
  "EC8 TC above TD",       "kavrimo:optionValue", "TC < TD",   @() kavrimo_target("ec8", "ag", 0.2, "TC", 3)
  "EC8 q zero",            "kavrimo:optionValue", "'q'",       @() kavrimo_target("ec8", "ag", 0.2, "q", 0)
  "table value zero",      "kavrimo:target",      "values",    @() kavrimo_target("table", [0.1 1], [1 0])
  "table value NaN",       "kavrimo:target",      "values",    @() kavrimo_target("table", [0.1 1], [1 NaN])
  "table periods falling", "kavrimo:target",      "periods",   @() kavrimo_target("table", [1 0.1], [1 1])
  "table one period",      "kavrimo:target",      "periods",   @() kavrimo_target("table", 1, 1)
  "T negative",            "kavrimo:period",      "target.sa", @() kavrimo_target("asce7-22", "SDS", 1, "SD1", 1, "TL", 8).sa(-1)
  "T outside the table",   "kavrimo:period",      "[0.1, 1]",  @() kavrimo_target("table", [0.1 1], [1 1]).sa(2)
};
for k = 1:rows(bad)
  kavrimo_expect_error(bad{k, 1}, bad{k, 2}, bad{k, 3}, bad{k, 4});
end
% The help's example runs and gives the values its comments state.
try
  evalc(kavrimo_help_example(get_help_text("kavrimo_target")));
  kavrimo_case("the help's example runs", near(target.sa([0 0.12 0.6 1 10]), [0.4 1 1 0.6 0.048]) ...
               && near(ec8.sa(0.5), 0.71875));
catch err
  kavrimo_case("the help's example runs", false, err.message);
end
kavrimo_case("summary");
