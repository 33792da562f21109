% The public functions' options, parsed by one table each: kavrimo_spectra's,
% and kavrimo_batch's own beside kavrimo_spectra's. Every error names the
% caller, the argument number and every valid name or value; names and text
% values in any case and abbreviated; MATLAB string scalars (the stand-in of
% string_scalar/) wherever text is.
addpath(getenv("KAVRIMO_TEST_DIR"));
kavrimo_test_setup();
addpath(fullfile(getenv("KAVRIMO_TEST_DIR"), "string_scalar"));

folder = tempname();
mkdir(folder);
dt = 0.01;
t = (0:499)' * dt;
a = fullfile(folder, "a.AT2");
b = fullfile(folder, "b.AT2");
kavrimo_write_record(a, "AT2", 0.2 * sin(2 * pi * 1.5 * t) .* exp(-t / 2), dt);
kavrimo_write_record(b, "AT2", 0.1 * cos(2 * pi * 3.1 * t) .* exp(-t / 3), dt);
[ra, dta] = kavrimo_read(a);
rb = kavrimo_read(b);
periods = [0 0.1 0.5 2];
zeta = 0.05;
spectra = @(varargin) kavrimo_spectra(ra, dta, periods, zeta, varargin{:});
batch = @(varargin) kavrimo_batch({a}, periods, zeta, varargin{:});
quiet = {"Progress", false, "Parallel", false};

spectraNames = "Interpolation, RotD";
batchNames = "CsvFile, CsvQuantity, Progress, Parallel, Process, Measures, Recursive, Resample, Ductility, Event, EventTolerance, Interpolation, RotD";

% Errors: name, function, options, identifier, parts of the message.
bad = {
  % names
  "spectra: unknown name",         spectra, {"Method", "none"},               "kavrimo:option", {"kavrimo_spectra: ", "'Method' (argument 5)", spectraNames}
  "spectra: name a number",        spectra, {3, "none"},                      "kavrimo:option", {"3 (argument 5)", spectraNames}
  "spectra: name a cell",          spectra, {{"RotD"}, 50},                   "kavrimo:option", {"(argument 5)", spectraNames}
  "spectra: name an empty 3-D char", spectra, {char(zeros(2, 0, 2)), 1},    "kavrimo:option", {"a 2x0x2 char (argument 5)", spectraNames}
  "spectra: second name",          spectra, {"interp", "none", "x", 1},       "kavrimo:option", {"'x' (argument 7)", spectraNames}
  "spectra: odd list",             spectra, {"Interpolation", "none", "RotD"}, "kavrimo:option", {"'RotD' (argument 7) has no value", spectraNames}
  "batch: ambiguous 'csv'",        batch,   {"csv", "f.csv"},                 "kavrimo:option", {"kavrimo_batch: ", "'csv' (argument 4) is ambiguous", "CsvFile and CsvQuantity", batchNames}
  "batch: ambiguous 'p'",          batch,   {"Progress", false, "p", true},   "kavrimo:option", {"'p' (argument 6) is ambiguous", "Progress, Parallel and Process"}
  "batch: ambiguous 'pr'",         batch,   {"pr", true},                     "kavrimo:option", {"'pr' (argument 4) is ambiguous", "Progress and Process"}
  "batch: Process not a cell",     batch,   {"Process", "mean"},              "kavrimo:optionValue", {"'Process' (argument 5)", "cell array of kavrimo_process's Name, Value options"}
  "batch: Process an unknown name", batch,  {"Process", {"Filter", 1}},       "kavrimo:optionValue", {"'Process' (argument 5)", "'Filter' (argument 1)", "Baseline, Taper, Bandpass, MaxLowpass, Order, Causal"}
  "batch: Process with Unit",      batch,   {"Process", {"Unit", "g"}},       "kavrimo:optionValue", {"'Process' (argument 5)", "'Unit' (argument 1)"}
  "batch: Process a bad band",     batch,   {"Process", {"Taper", 0.1, "Bandpass", [2 1]}}, "kavrimo:optionValue", {"'Process' (argument 5)", "'Bandpass' (argument 4)", "0 <= fLow < fHigh"}
  "batch: Process without a value", batch,  {"Process", {"Order"}},           "kavrimo:optionValue", {"'Process' (argument 5)", "'Order' (argument 1) has no value"}
  "batch: Measures 'yes'",         batch,   {"Measures", "yes"},              "kavrimo:optionValue", {"'Measures' (argument 5)", "true or false"}
  "batch: unknown name",           batch,   {"Method", "none"},               "kavrimo:option", {"kavrimo_batch: ", "'Method' (argument 4)", batchNames}
  "batch: unknown after spectra's", batch,  {"Interp", "none", "Rotd50", 1},  "kavrimo:option", {"'Rotd50' (argument 6)", batchNames}
  "batch: name a number",          batch,   {1, 2},                           "kavrimo:option", {"1 (argument 4)", batchNames}
  "batch: odd list",               batch,   {"Progress"},                     "kavrimo:option", {"'Progress' (argument 4) has no value", batchNames}
  "batch: odd list after a pair",  batch,   {"Progress", false, "Interp"},    "kavrimo:option", {"'Interp' (argument 6) has no value"}
  % values: choice
  "spectra: choice unknown",       spectra, {"Interpolation", "linear"},      "kavrimo:optionValue", {"kavrimo_spectra: ", "'Interpolation' (argument 6)", "fourier, none", "'linear'"}
  "spectra: choice a number",      spectra, {"Interpolation", 1},             "kavrimo:optionValue", {"'Interpolation' (argument 6)", "fourier, none"}
  "spectra: choice too long",      spectra, {"Interpolation", "nonexact"},    "kavrimo:optionValue", {"fourier, none"}
  "batch: spectra's choice",       batch,   {"Interpolation", "cubic"},       "kavrimo:optionValue", {"kavrimo_batch: ", "'Interpolation' (argument 5)", "fourier, none"}
  "batch: choice unknown",         batch,   {"CsvQuantity", "pga"},           "kavrimo:optionValue", {"'CsvQuantity' (argument 5)", "psa, sa, psv, sv, sd"}
  "batch: choice ambiguous",       batch,   {"CsvQuantity", "s"},             "kavrimo:optionValue", {"'s', which is ambiguous", "sa, sv and sd"}
  % values: logical
  "batch: logical 'yes'",          batch,   {"Progress", "yes"},              "kavrimo:optionValue", {"'Progress' (argument 5)", "true or false"}
  "batch: logical 2",              batch,   {"Parallel", 2},                  "kavrimo:optionValue", {"'Parallel' (argument 5)", "got 2"}
  "batch: logical a vector",       batch,   {"Parallel", [true false]},       "kavrimo:optionValue", {"'Parallel' (argument 5)", "1x2 logical"}
  "batch: logical NaN",            batch,   {"Progress", false, "Parallel", NaN}, "kavrimo:optionValue", {"'Parallel' (argument 7)"}
  % values: text
  "batch: text a number",          batch,   {"CsvFile", 1},                   "kavrimo:optionValue", {"'CsvFile' (argument 5)", "a non-empty text"}
  "batch: text empty",             batch,   {"CsvFile", ""},                  "kavrimo:optionValue", {"'CsvFile' (argument 5)", "a non-empty text"}
  "batch: text a char matrix",     batch,   {"CsvFile", ["ab"; "cd"]},        "kavrimo:optionValue", {"'CsvFile' (argument 5)", "2x2 char"}
  "batch: text an empty 3-D char", batch,   {"CsvFile", char(zeros(2, 0, 2))}, "kavrimo:optionValue", {"a non-empty text", "got a 2x0x2 char"}
  % values: vector
  "spectra: vector text",          spectra, {"RotD", "50"},                   "kavrimo:optionValue", {"'RotD' (argument 6)", "[0, 100]", "got '50'"}
  "spectra: vector out of range",  spectra, {"RotD", [50 101]},               "kavrimo:optionValue", {"'RotD' (argument 6)", "[0, 100]"}
  "batch: spectra's vector",       batch,   {"Progress", false, "RotD", -1},  "kavrimo:optionValue", {"kavrimo_batch: ", "'RotD' (argument 7)", "[0, 100]"}
  % MATLAB string scalars as names and values
  "string: unknown name",          spectra, {string("Method"), 1},            "kavrimo:option", {"'Method' (argument 5)", spectraNames}
  "string: empty name",            spectra, {string(""), 1},                  "kavrimo:option", {"'' (argument 5)", spectraNames}
  "string: ambiguous name",        batch,   {string("CSV"), "f.csv"},         "kavrimo:option", {"'CSV' (argument 4) is ambiguous", "CsvFile and CsvQuantity"}
  "string: choice unknown",        spectra, {"Interpolation", string("cubic")}, "kavrimo:optionValue", {"'Interpolation' (argument 6)", "got 'cubic'"}
  "string: vector",                spectra, {"RotD", string("50")},           "kavrimo:optionValue", {"'RotD' (argument 6)", "got '50'"}
  "string: logical",               batch,   {"Progress", string("true")},     "kavrimo:optionValue", {"'Progress' (argument 5)", "got 'true'"}
  "string: empty text",            batch,   {"CsvFile", string("")},          "kavrimo:optionValue", {"'CsvFile' (argument 5)", "a non-empty text"}
};
for i = 1:rows(bad)
  [name, f, options, id, parts] = bad(i, :){:};
  kavrimo_expect_error(name, id, parts, @() f(options{:}));
end

% Accepted spellings: each the same result as the options spelled in full.
none = spectra("Interpolation", "none");
rotd = kavrimo_spectra([ra, rb], dta, periods, zeta, "RotD", [0 50 100]);
pairSpectra = @(varargin) kavrimo_spectra([ra, rb], dta, periods, zeta, varargin{:});
same = {
  "spectra: 'FOUR' for fourier",           spectra, {"Interpolation", "FOUR"},               spectra()
  "spectra: 'i', 'N'",                     spectra, {"i", "N"},                              none
  "spectra: upper-case name, mixed value", spectra, {"INTERPOLATION", "None"},               none
  "spectra: the last pair wins",           spectra, {"Interp", "none", "interp", "Fourier"}, spectra()
  "string: name and choice",               spectra, {string("interp"), string("NONE")},     none
  "string: name of a vector",              pairSpectra, {string("rotd"), [0 50 100]},       rotd
};
for i = 1:rows(same)
  [name, f, options, expected] = same(i, :){:};
  try
    kavrimo_case(name, isequal(f(options{:}), expected));
  catch err
    kavrimo_case(name, false, err.message);
  end
end

% kavrimo_batch passes spectra's options on however they are spelled, and
% takes 'Rot' for one pair as it takes 'RotD'.
B = kavrimo_batch({a}, periods, zeta, "interp", "NO", "prog", 0, "PAR", false);
kavrimo_case("batch: spectra's option abbreviated, its own in any case", ...
              numel(B) == 1 && isempty(B.error) && isequal(B.psa, none.psa) && isequal(B.factors, none.factors));
P = kavrimo_batch({a, b}, periods, zeta, "Rot", [0 50 100], quiet{:});
kavrimo_case("batch: 'Rot' makes one pair of two files", numel(P) == 1 && isempty(P.error) ...
              && isfield(P, "rotd") && isequal(P.rotd, rotd.rotd));
P = kavrimo_batch({a, b}, periods, zeta, string("ROTD"), [0 50 100], string("Progress"), false, "Parallel", false);
kavrimo_case("string: batch's pair with 'ROTD'", numel(P) == 1 && isequal(P.rotd, rotd.rotd));
csv = fullfile(folder, "sv.csv");
C = kavrimo_batch({a}, periods, zeta, string("csvf"), string(csv), "CSVQ", string("Sv"), quiet{:});
[names, columns] = kavrimo_read_flatfile(csv);
sv = cell2mat(columns(strncmp(names, "sv_1(T=", 7)));
kavrimo_case("string: CsvFile and CsvQuantity, abbreviated (textscan, to 1e-15; in cm/s)", ...
              isequal(size(sv), [1 numel(periods)]) && all(abs(sv - 980.665 * C.sv(:, 1)') <= 1e-15 * abs(sv)), csv);

% Each function's help lists the errors it raises: one call for each of
% its own errors and its options' errors, made here, raises the identifier
% that the help lists.
r = 0.1 * sin((1:200)' * 0.1);
errors = {
  "kavrimo_spectra",  "kavrimo:inputCount",   @() kavrimo_spectra(r, dt, periods)
  "kavrimo_spectra",  "kavrimo:period",       @() kavrimo_spectra(r, dt, -1, zeta)
  "kavrimo_spectra",  "kavrimo:option",       @() spectra("Unit", "g")
  "kavrimo_spectra",  "kavrimo:optionValue",  @() spectra("Interpolation", "linear")
  "kavrimo_batch",    "kavrimo:batchFiles",   @() kavrimo_batch(3, periods, zeta, quiet{:})
  "kavrimo_batch",    "kavrimo:batchCsvFile", @() batch("CsvFile", fullfile(folder, "none", "x.csv"), quiet{:})
  "kavrimo_batch",    "kavrimo:option",       @() batch("Unit", "g", quiet{:})
  "kavrimo_batch",    "kavrimo:optionValue",  @() batch("Process", 3, quiet{:})
  "kavrimo_process",  "kavrimo:inputCount",   @() kavrimo_process(r)
  "kavrimo_process",  "kavrimo:option",       @() kavrimo_process(r, dt, "Unknown", 1)
  "kavrimo_process",  "kavrimo:optionValue",  @() kavrimo_process(r, dt, "Taper", -1)
  "kavrimo_measures", "kavrimo:inputCount",   @() kavrimo_measures(r)
  "kavrimo_measures", "kavrimo:option",       @() kavrimo_measures(r, dt, "Unknown", 1)
  "kavrimo_measures", "kavrimo:optionValue",  @() kavrimo_measures(r, dt, "Frequencies", 1e3)
};
for i = 1:rows(errors)
  [f, id] = errors{i, 1:2};
  listed = ! isempty(regexp(get_help_text(f), [id '\>'], "once"));
  try
    errors{i, 3}();
    kavrimo_case([f " raises " id], false, "no error raised");
  catch err
    kavrimo_case([f " raises " id ", which its help lists"], strcmp(err.identifier, id) && listed, ...
                  sprintf("%s (listed: %d)", err.identifier, listed));
  end
end

confirm_recursive_rmdir(false, "local");
rmdir(folder, "s");
kavrimo_case("summary");
