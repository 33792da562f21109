% kavrimo_batch on a small folder of records written by the test: each record
% as kavrimo_spectra gives it for kavrimo_read's record, a broken file
% reported without stopping the batch, the parallel run bit for bit the
% serial one, horizontal pairs, and the CSV file read back equal to the struct.
addpath(getenv("KAVRIMO_TEST_DIR"));
kavrimo_test_setup();

% expect_error(NAME, IDENTIFIER, ARGS...): kavrimo_batch(ARGS...) raises IDENTIFIER.
function expect_error(name, identifier, varargin)
  try
    kavrimo_batch(varargin{:});
    kavrimo_check(name, false, ["no error; expected " identifier]);
  catch err
    kavrimo_check(name, strcmp(err.identifier, identifier), sprintf("%s: %s", err.identifier, err.message));
  end
end

% The same doubles, bit for bit, anywhere in two values (structs, cells, arrays).
function same = same_bits(a, b)
  if (isstruct(a))
    same = isstruct(b) && isequal(size(a), size(b)) && isequal(fieldnames(a), fieldnames(b));
    names = fieldnames(a);
    for k = 1:numel(a)
      for j = 1:numel(names)
        same = same && same_bits(a(k).(names{j}), b(k).(names{j}));
      end
    end
  elseif (isfloat(a))
    same = isfloat(b) && strcmp(class(a), class(b)) && isequal(size(a), size(b)) ...
           && isequal(typecast(a(:), "uint64"), typecast(b(:), "uint64"));
  else
    same = isequal(a, b);
  end
end

function write_text(path, text)
  fid = fopen(path, "w");
  fwrite(fid, text, "char");
  fclose(fid);
end

folder = tempname();
mkdir(folder);
mkdir(fullfile(folder, "subfolder"));
periods = [0 0.05 0.1 0.2 0.5 1 2];
zeta = 0.05;
n = 600;
dt = 0.01;
t = (0:n - 1)' * dt;
wave = @(f, a) a * sin(2 * pi * f * t) .* exp(-t / 2);

kavrimo_write_record(fullfile(folder, "a.AT2"), "AT2", wave(1.5, 0.2), dt);
kavrimo_write_record(fullfile(folder, "b.AT2"), "AT2", wave(3.0, 0.1), dt);
kavrimo_write_record(fullfile(folder, "c.v2c"), "COSMOS", [wave(2, 0.3), wave(0.7, 0.25)], dt);
kavrimo_write_record(fullfile(folder, "d.AT2"), "AT2", wave(5, 0.05)(1:400), 0.02);
write_text(fullfile(folder, "broken.AT2"), ["TITLE\nEVENT, STATION, 000\nUNITS OF G\nNPTS= 3, DT= .01\n1 2 x\n"]);
write_text(fullfile(folder, "README.txt"), "Not a record.\n");
write_text(fullfile(folder, ".hidden.AT2"), "never read\n");
write_text(fullfile(folder, "subfolder", "e.AT2"), "never read\n");
names = {"a.AT2"; "b.AT2"; "broken.AT2"; "c.v2c"; "d.AT2"};
components = [1; 1; 0; 2; 1];

% --- A folder, serial -----------------------------------------------------------
R = kavrimo_batch(folder, periods, zeta, "Progress", false, "Parallel", false);
kavrimo_check("folder: its records in name order, the README and hidden files skipped", ...
              isstruct(R) && isequal(size(R), [5, 1]) ...
              && isequal({R.file}', fullfile(folder, names)));
broken = R(3);
kavrimo_check("folder: the broken file reported, the batch went on", ...
              isstruct(broken.error) && strcmp(broken.error.identifier, "kavrimo:readValue") ...
              && ! isempty(strfind(broken.error.message, "line 5")) && isempty(broken.psa) ...
              && isempty(broken.dt) && all(cellfun(@isempty, {R([1 2 4 5]).error})));
ok = true;
for k = [1 2 4 5]
  [record, recordDt, meta] = kavrimo_read(R(k).file);
  for channel = 2:meta.channels
    record(:, channel) = kavrimo_read(R(k).file, channel);
  end
  S = kavrimo_spectra(record, recordDt, periods, zeta);
  names = fieldnames(S);
  for j = 1:numel(names)
    ok = ok && same_bits(R(k).(names{j}), S.(names{j}));
  end
  ok = ok && R(k).dt == recordDt && R(k).npts == rows(record) && columns(record) == components(k) ...
       && same_bits(R(k).pga, S.pga);
end
kavrimo_check("folder: each record's fields are kavrimo_spectra's for kavrimo_read's record", ok);

% --- Every core ------------------------------------------------------------------
hasParallel = true;
try
  pkg load parallel
catch
  hasParallel = false;
end
kavrimo_check("Octave's parallel package is installed (octave-parallel)", hasParallel);
Rp = kavrimo_batch(folder, periods, zeta, "Progress", false);
kavrimo_check("every core: the same bits as the serial run", same_bits(R, Rp));

% --- CSV ---------------------------------------------------------------------------
csv = fullfile(folder, "out", "psa.csv");
mkdir(fullfile(folder, "out"));
for quantity = {"psa", "sd"}
  options = {"CsvFile", csv, "Progress", false};
  if (strcmp(quantity{1}, "sd"))
    options(end + 1:end + 2) = {"CsvQuantity", "SD"};
  end
  Rc = kavrimo_batch(folder, periods, [0.02 0.05], options{:});
  M = csvread(csv, 1, 0);
  expected = zeros(0, 3 + numel(periods));
  for k = find(cellfun(@isempty, {Rc.error}))
    values = Rc(k).(quantity{1});
    for c = 1:size(values, 3)
      for z = 1:2
        expected(end + 1, :) = [k, c, Rc(k).damping(z), values(:, z, c)'];
      end
    end
  end
  fid = fopen(csv);
  header = fgetl(fid);
  fclose(fid);
  kavrimo_check(["CSV of " quantity{1} ": read back by csvread, equal to the struct"], ...
                same_bits(M, expected) && rows(M) == 2 * sum(components) ...
                && strncmp(header, "record,component,damping,T=0,T=0.05,", 36), sprintf("%s; %d x %d vs %d x %d", header, size(M), size(expected)));
end

% --- Pairs and lists ------------------------------------------------------------------
a = fullfile(folder, "a.AT2");
b = fullfile(folder, "b.AT2");
d = fullfile(folder, "d.AT2");
P = kavrimo_batch({a, b; b, a; a, d}, periods, zeta, "Progress", false, "Parallel", false);
[ra, dta] = kavrimo_read(a);
rb = kavrimo_read(b);
S = kavrimo_spectra([ra, rb], dta, periods, zeta);
kavrimo_check("pairs: one two-component record a row", isequal(size(P), [3, 1]) ...
              && isequal(P(1).file, {a, b}) && same_bits(P(1).psa, S.psa) && P(1).npts == n ...
              && isempty(P(2).error) && same_bits(P(2).psa(:, :, [2 1]), S.psa));
kavrimo_check("pairs: files of different lengths or dt do not pair", ...
              isstruct(P(3).error) && strcmp(P(3).error.identifier, "kavrimo:batchPair"));
% RotD passes through to kavrimo_spectra, one pair a row even for one pair.
Q = kavrimo_batch({a, b}, periods, zeta, "RotD", [0 50 100], "Progress", false, "Parallel", false);
Sr = kavrimo_spectra([ra, rb], dta, periods, zeta, "RotD", [0 50 100]);
kavrimo_check("pairs with RotD: the pair's RotD spectra", numel(Q) == 1 && isempty(Q.error) ...
              && isfield(Q, "rotd") && same_bits(Q.rotd.psa, Sr.rotd.psa) ...
              && same_bits(Q.rotd.sa, Sr.rotd.sa) && same_bits(Q.rotd.pga, Sr.rotd.pga));
L = kavrimo_batch({a; fullfile(folder, "README.txt"); fullfile(folder, "missing.AT2")}, ...
                  periods, zeta, "Progress", false);
kavrimo_check("a list: every file a record, unknown formats and missing files reported", ...
              numel(L) == 3 && isempty(L(1).error) && strcmp(L(2).error.identifier, "kavrimo:readFormat") ...
              && strcmp(L(3).error.identifier, "kavrimo:readOpen"));
E = kavrimo_batch(cell(0, 1), periods, zeta, "Progress", false);
kavrimo_check("an empty list: an empty result", isstruct(E) && isempty(E));

% A COSMOS file whose channels differ in length is reported.
mixed = fullfile(folder, "mixed", "m.v2c");
mkdir(fileparts(mixed));
kavrimo_write_record(mixed, "COSMOS", wave(1, 0.1), dt);
text = fileread(mixed);
kavrimo_write_record(mixed, "COSMOS", wave(1, 0.1)(1:300), dt);
write_text(mixed, [text fileread(mixed)]);
M = kavrimo_batch(fileparts(mixed), periods, zeta, "Progress", false);
kavrimo_check("channels of different lengths are reported", ...
              numel(M) == 1 && strcmp(M.error.identifier, "kavrimo:batchChannels"));

% --- Progress -------------------------------------------------------------------------
printed = evalc("kavrimo_batch(folder, periods, zeta, 'Parallel', false);");
kavrimo_check("the summary line", ! isempty(regexp(printed, ...
              "kavrimo_batch: 5 record\\(s\\), 1 failed, 1 file\\(s\\) of no record format skipped", "once")), printed);

% --- Arguments ---------------------------------------------------------------------------
expect_error("files a number", "kavrimo:batchFiles", 3, periods, zeta);
expect_error("files a 2 x 3 cell", "kavrimo:batchFiles", {a, a, a; a, a, a}, periods, zeta);
expect_error("files a cell with a number", "kavrimo:batchFiles", {a, 3}, periods, zeta);
expect_error("a missing folder", "kavrimo:batchFiles", fullfile(folder, "nowhere"), periods, zeta);
expect_error("an odd option list", "kavrimo:option", {a}, periods, zeta, "Progress");
expect_error("Progress 'yes'", "kavrimo:optionValue", {a}, periods, zeta, "Progress", "yes");
expect_error("Parallel 2", "kavrimo:optionValue", {a}, periods, zeta, "Parallel", 2);
expect_error("CsvQuantity 'pga'", "kavrimo:optionValue", {a}, periods, zeta, "CsvQuantity", "pga");
expect_error("CsvFile a number", "kavrimo:optionValue", {a}, periods, zeta, "CsvFile", 1);
expect_error("an option name a number", "kavrimo:option", {a}, periods, zeta, 1, 2);
% A CsvFile in a missing folder fails before the batch; one that cannot be
% opened (here a folder) after it.
expect_error("CsvFile in a missing folder", "kavrimo:batchCsvFile", {a}, periods, zeta, ...
             "CsvFile", fullfile(folder, "nowhere", "x.csv"), "Progress", false);
expect_error("CsvFile a folder", "kavrimo:batchCsvFile", {a}, periods, zeta, ...
             "CsvFile", fullfile(folder, "subfolder"), "Progress", false);

confirm_recursive_rmdir(false, "local");
rmdir(folder, "s");
kavrimo_check("summary");
