% kavrimo_spectra's inputs: a table of bad inputs, each an error whose
% identifier is the expected kavrimo:<reason> and whose message names the
% argument; the options in any case; the shapes of the result for one and
% two components, row and column inputs, empty period and damping lists,
% zero periods and an empty record. The same for the compiled entry
% kavrimo_spectra_mex, which users can call too.
addpath(getenv("KAVRIMO_TEST_DIR"));
kavrimo_test_setup("private");

rec = sin((1:300)' * 0.07) .* (1:300)' / 300;
dt = 0.01;
p = [0 0.05 0.5 2];
z = [0.02 0.05];
args = {rec, dt, p, z};
names = {"record (argument 1)", "dt (argument 2)", "periods (argument 3)", "zeta (argument 4)"};
with = @(k, v) [args(1:k - 1), {v}, args(k + 1:end)];

% Classes, at every position.
classes = {
  "single",  single(1),      "kavrimo:notDouble"
  "int32",   int32(1),       "kavrimo:notDouble"
  "logical", true,           "kavrimo:notDouble"
  "char",    "a",            "kavrimo:notDouble"
  "cell",    {1},            "kavrimo:notDouble"
  "struct",  struct("a", 1), "kavrimo:notDouble"
  "complex", complex(1, 0),  "kavrimo:complex"
  "sparse",  sparse(1),      "kavrimo:sparse"
};
for i = 1:rows(classes)
  for k = 1:4
    a = with(k, classes{i, 2});
    kavrimo_expect_error(sprintf("%s %s", classes{i, 1}, names{k}), classes{i, 3}, names{k}, ...
                       @() kavrimo_spectra(a{:}));
  end
end

% Values and shapes: name, arguments, identifier, part of the message.
bad = {
  "no input",            {},                                     "kavrimo:inputCount", "got 0"
  "3 inputs",            {rec, dt, p},                           "kavrimo:inputCount", "got 3"
  "option without value", [args, {"Interpolation"}],             "kavrimo:option",     "(argument 5) has no value"
  "3-D record",          with(1, zeros(2, 2, 2)),                "kavrimo:record",     "2x2x2"
  "NaN sample",          with(1, [rec(1:9); NaN; rec(11:end)]),  "kavrimo:nonFiniteSample", "sample 10 of component 1 is NaN"
  "Inf in component 2",  with(1, [rec, [rec(1:4); Inf; rec(6:end)]]), "kavrimo:nonFiniteSample", "sample 5 of component 2 is Inf"
  "-Inf in a row record", with(1, [1 2 -Inf]),                   "kavrimo:nonFiniteSample", "sample 3 of component 1 is -Inf"
  "dt = 0",              with(2, 0),                             "kavrimo:timeStep",   names{2}
  "dt < 0",              with(2, -0.01),                         "kavrimo:timeStep",   names{2}
  "dt NaN",              with(2, NaN),                           "kavrimo:timeStep",   names{2}
  "dt Inf",              with(2, Inf),                           "kavrimo:timeStep",   names{2}
  "dt empty",            with(2, []),                            "kavrimo:timeStep",   names{2}
  "dt a vector",         with(2, [0.01 0.02]),                   "kavrimo:timeStep",   names{2}
  "negative period",     with(3, [0.1 -0.2]),                    "kavrimo:period",     names{3}
  "NaN period",          with(3, [0.1 NaN]),                     "kavrimo:period",     names{3}
  "Inf period",          with(3, Inf),                           "kavrimo:period",     names{3}
  "period matrix",       with(3, [0.1 0.2; 0.3 0.4]),            "kavrimo:period",     names{3}
  "zeta = 1",            with(4, 1),                             "kavrimo:damping",    names{4}
  "zeta < 0",            with(4, [0.05 -0.01]),                  "kavrimo:damping",    names{4}
  "zeta NaN",            with(4, NaN),                           "kavrimo:damping",    names{4}
  "zeta matrix",         with(4, [0.01 0.02; 0.03 0.04]),        "kavrimo:damping",    names{4}
  "unknown option",      [args, {"Method", "fourier"}],          "kavrimo:option",     "argument 5"
  "option name a number", [args, {3, "fourier"}],                "kavrimo:option",     "argument 5"
  "option name a cell",  [args, {{"Interpolation"}, "none"}],    "kavrimo:option",     "argument 5"
  "unknown value",       [args, {"Interpolation", "linear"}],    "kavrimo:optionValue", "argument 6"
  "value a number",      [args, {"Interpolation", 0}],           "kavrimo:optionValue", "'Interpolation'"
  "empty value",         [args, {"Interpolation", ""}],          "kavrimo:optionValue", "fourier, none"
  "second pair bad",     [args, {"Interpolation", "none", "x", 1}], "kavrimo:option",   "argument 7"
  % An empty record of very many columns is checked without arrays of its width.
  "wide empty record, single periods", {zeros(0, 2^40), dt, single(p), z}, "kavrimo:notDouble", names{3}
  "wide empty record with RotD", {zeros(0, 2^40), dt, p, z, "RotD", 50}, "kavrimo:record", "two horizontal components"
};
for i = 1:rows(bad)
  a = bad{i, 2};
  kavrimo_expect_error(bad{i, 1}, bad{i, 3}, bad{i, 4}, @() kavrimo_spectra(a{:}));
end

% Options in any case, names and values abbreviated; the last pair wins.
S0 = kavrimo_spectra(args{:}, "Interpolation", "none");
spellings = {{"interpolation", "NONE"}, {"INTERP", "No"}, {"Interpolation", "fourier", "interpolation", "none"}};
for i = 1:numel(spellings)
  S = kavrimo_spectra(args{:}, spellings{i}{:});
  kavrimo_case(sprintf("option spelled %s", strjoin(spellings{i}, " ")), isequal(S, S0));
end
kavrimo_case("'Fourier' is the default", isequal(kavrimo_spectra(args{:}, "Interpolation", "Fourier"), ...
                                                    kavrimo_spectra(args{:})));

% Shapes: name, arguments, components, nT, nZ.
shapes = {
  "column record, row lists",  {rec, dt, p, z},           1, 4, 2
  "row record, column lists",  {rec', dt, p', z'},        1, 4, 2
  "two components",            {[rec, -rec], dt, p, z},   2, 4, 2
  "one period, one ratio",     {rec, dt, 0.3, 0.05},      1, 1, 1
  "only zero periods",         {rec, dt, [0 0], 0.05},    1, 2, 1
  "empty periods",             {rec, dt, [], z},          1, 0, 2
  "1x0 periods",               {rec, dt, zeros(1, 0), z}, 1, 0, 2
  "empty zeta",                {rec, dt, p, []},          1, 4, 0
  "0x1 record",                {zeros(0, 1), dt, p, z},   1, 4, 2
  "0x2 record",                {zeros(0, 2), dt, p, z},   2, 4, 2
  "one sample",                {0.3, dt, p, z},           1, 4, 2
  "samples near 1e300",        {1e300 * rec, dt, p, z},   1, 4, 2
  "subnormal samples",         {1e-310 * rec, dt, p, z},  1, 4, 2
};
fields = {"periods", "damping", "pga", "psa", "sa", "psv", "sv", "sd", "factors"};
for i = 1:rows(shapes)
  [a, c, nT, nZ] = shapes{i, 2:5};
  for interpolation = {"fourier", "none"}
    name = sprintf("%s (%s)", shapes{i, 1}, interpolation{1});
    try
      S = kavrimo_spectra(a{:}, "Interpolation", interpolation{1});
      spectra = {S.psa, S.sa, S.psv, S.sv, S.sd};
      ok = isequal(fieldnames(S)', fields) && isequal(size(S.periods), [nT 1]) ...
           && isequal(S.periods, a{3}(:)) && isequal(size(S.damping), [1 nZ]) ...
           && isequal(S.damping, reshape(a{4}, 1, [])) && isequal(size(S.pga), [1 c]) ...
           && isequal(size(S.factors), [nT 1]) ...
           && all(cellfun(@(x) isequal(size(x, 1), nT) && isequal(size(x, 2), nZ) ...
                                && isequal(size(x, 3), c) && isreal(x) && all(isfinite(x(:))), spectra));
      zero = S.periods == 0;
      ok = ok && all(S.factors(zero) == 1) && isequal(S.psa(zero, :, :), S.sa(zero, :, :)) ...
           && ! any(reshape(S.sd(zero, :, :), 1, []));
      if (isempty(a{1}))
        ok = ok && ! any([S.pga, S.sa(:)', S.sd(:)']);
      end
      kavrimo_case(name, ok);
    catch err
      kavrimo_case(name, false, err.message);
    end
  end
end

% The compiled entry checks its own inputs: name, arguments, identifier.
job = 1;
good = {rec, dt / 2, [0.1 0.2], [0.05 0.1], job};
withMex = @(k, v) [good(1:k - 1), {v}, good(k + 1:end)];
mexBad = {
  "mex: 4 inputs",          good(1:4),                       "kavrimo:inputCount"
  "mex: 6 inputs",          [good, {1}],                     "kavrimo:inputCount"
  "mex: single record",     withMex(1, single(rec)),         "kavrimo:notDouble"
  "mex: complex periods",   withMex(3, complex([0.1 0.2])),  "kavrimo:complex"
  "mex: sparse zetas",      withMex(4, sparse(0.05)),        "kavrimo:sparse"
  "mex: char job",          withMex(5, "1"),                 "kavrimo:notDouble"
  "mex: matrix record",     withMex(1, [rec rec]),           "kavrimo:record"
  "mex: 1x1x3 record",      withMex(1, ones(1, 1, 3)),       "kavrimo:record"
  "mex: NaN sample",        withMex(1, [1; NaN]),            "kavrimo:nonFiniteSample"
  "mex: h = 0",             withMex(2, 0),                   "kavrimo:timeStep"
  "mex: h a vector",        withMex(2, [0.01 0.01]),         "kavrimo:timeStep"
  "mex: negative period",   withMex(3, [0.1 -1]),            "kavrimo:period"
  "mex: Inf period",        withMex(3, Inf),                 "kavrimo:period"
  "mex: period matrix",     withMex(3, ones(2, 2)),          "kavrimo:period"
  "mex: zeta = 1",          withMex(4, 1),                   "kavrimo:damping"
  "mex: NaN zeta",          withMex(4, NaN),                 "kavrimo:damping"
  "mex: job 3",             withMex(5, 3),                   "kavrimo:job"
  "mex: job 0.5",           withMex(5, 0.5),                 "kavrimo:job"
  "mex: empty job",         withMex(5, []),                  "kavrimo:job"
};
for i = 1:rows(mexBad)
  a = mexBad{i, 2};
  part = "argument";
  if (strcmp(mexBad{i, 3}, "kavrimo:inputCount"))
    part = sprintf("got %d", numel(a));
  end
  kavrimo_expect_error(mexBad{i, 1}, mexBad{i, 3}, part, @() kavrimo_spectra_mex(a{:}));
end
function two_outputs(varargin)
  [a, b] = kavrimo_spectra_mex(varargin{:});
end
kavrimo_expect_error("mex: 2 outputs", "kavrimo:outputCount", "2", @() two_outputs(good{:}));
peaks = kavrimo_spectra_mex(good{:});
kavrimo_case("mex: one output of nT x 3 nZ", isequal(size(peaks), [2 6]) && all(peaks(:) > 0));
kavrimo_case("mex: empty lists give an empty output", ...
              isequal(size(kavrimo_spectra_mex(rec, dt, [], [0.05 0.1], 0)), [0 6]) ...
              && isequal(size(kavrimo_spectra_mex(rec, dt, [0.1 0.2], [], 0)), [2 0]));

% The second form, records held in pairs by the real and imaginary parts of
% a transform, here in the real host: each record's [sd sv sa] the first
% form's on the unpacked record, a job per period; and its own checks.
zt = complex(sin((1:160)' * [0.11 0.23]), cos((1:160)' * [0.07 0.31]));
fineCount = 2 * 160 - 1;
per = [0 0.01 0.05 0.3];
jobsPer = [1 1 0 0];
paired = kavrimo_spectra_mex(real(zt), imag(zt), fineCount, dt / 4, per, [0.02 0.05], jobsPer);
same = isequal(size(paired), [4 12]);
for k = 1:2
  sequence = reshape([real(zt(:, k)) imag(zt(:, k))].', [], 1);
  x = sequence(2:fineCount + 1);
  for t = 1:4
    one = kavrimo_spectra_mex(x, dt / 4, per(t), [0.02 0.05], jobsPer(t));
    same = same && isequal(paired(t, 6 * (k - 1) + (1:6)), one);
  end
end
kavrimo_case("mex, paired: each record's spectra are the first form's", same);
pairedArgs = {real(zt), imag(zt), fineCount, dt / 4, per, [0.02 0.05], jobsPer};
withPaired = @(k, v) [pairedArgs(1:k - 1), {v}, pairedArgs(k + 1:end)];
pairedBad = {
  "mex, paired: n = 2 R",          withPaired(3, 320),              "kavrimo:count",     "n (argument 3)"
  "mex, paired: odd of 1 column",  withPaired(2, imag(zt(:, 1))),   "kavrimo:record",    "odd (argument 2)"
  "mex, paired: complex even",     withPaired(1, zt),               "kavrimo:complex",   "even (argument 1)"
  "mex, paired: jobs one short",   withPaired(7, [1 1 0]),          "kavrimo:job",       "jobs (argument 7)"
};
for i = 1:rows(pairedBad)
  a = pairedBad{i, 2};
  kavrimo_expect_error(pairedBad{i, 1}, pairedBad{i, 3}, pairedBad{i, 4}, @() kavrimo_spectra_mex(a{:}));
end

kavrimo_case("summary");
