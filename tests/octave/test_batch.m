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
    kavrimo_case(name, false, ["no error; expected " identifier]);
  catch err
    kavrimo_case(name, strcmp(err.identifier, identifier), sprintf("%s: %s", err.identifier, err.message));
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
[R, skipped] = kavrimo_batch(folder, periods, zeta, "Progress", false, "Parallel", false);
kavrimo_case("folder: its records in name order, the README and hidden files skipped", ...
              isstruct(R) && isequal(size(R), [5, 1]) ...
              && isequal({R.file}', fullfile(folder, names)));
kavrimo_case("folder: the skipped files are the README and the subfolder's file of no format", ...
              isequal(skipped, {fullfile(folder, "README.txt"); fullfile(folder, "subfolder", "e.AT2")}));
[Rflat, skippedFlat] = kavrimo_batch(folder, periods, zeta, "Progress", false, "Parallel", false, "Recursive", false);
kavrimo_case("folder, not recursive: the same records, the subfolder not looked at", ...
              kavrimo_same_bits(Rflat, R) && isequal(skippedFlat, {fullfile(folder, "README.txt")}));
% The summary line says how many files were skipped.
printed = evalc("kavrimo_batch(folder, periods, zeta, 'Parallel', false);");
kavrimo_case("the summary line", ! isempty(regexp(printed, ...
              "kavrimo_batch: 5 record\\(s\\), 1 failed, 2 file\\(s\\) of no record format skipped", "once")), printed);

broken = R(3);
kavrimo_case("folder: the broken file reported, the batch went on", ...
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
    ok = ok && kavrimo_same_bits(R(k).(names{j}), S.(names{j}));
  end
  ok = ok && R(k).dt == recordDt && R(k).npts == rows(record) && columns(record) == components(k) ...
       && kavrimo_same_bits(R(k).pga, S.pga);
end
kavrimo_case("folder: each record's fields are kavrimo_spectra's for kavrimo_read's record", ok);

% --- Every core ------------------------------------------------------------------
hasParallel = true;
try
  pkg load parallel
catch
  hasParallel = false;
end
kavrimo_case("Octave's parallel package is installed (octave-parallel)", hasParallel);
Rp = kavrimo_batch(folder, periods, zeta, "Progress", false);
kavrimo_case("every core: the same bits as the serial run", kavrimo_same_bits(R, Rp));

% --- CSV: the flatfile -------------------------------------------------------------
% Read back by csv2cell (io package) bit for bit, and by textscan, whose
% decimal conversion in Octave can be a few units of the last place off
% (measured: up to 5), to 1e-15 relative.
hasIo = true;
try
  pkg load io
catch
  hasIo = false;
end
kavrimo_case("Octave's io package is installed (octave-io), for csv2cell", hasIo);
version = "unreleased";                       % a working copy; a release names itself
if (exist("kavrimo_version"))
  version = kavrimo_version();
end
csv = fullfile(folder, "out", "psa.csv");
mkdir(fullfile(folder, "out"));
% The columns named by the header, as csv2cell reads them: header, then rows.
function values = csv_column(cells, name)
  values = cells(2:end, strcmp(cells(1, :), name));
end
for quantity = {"psa", "sd"}
  options = {"CsvFile", csv, "Progress", false};
  if (strcmp(quantity{1}, "sd"))
    options(end + 1:end + 2) = {"CsvQuantity", "SD"};
  end
  Rc = kavrimo_batch(folder, periods, [0.02 0.05], options{:});
  cells = csv2cell(csv);
  [names, columns] = kavrimo_read_flatfile(csv);
  good = find(cellfun(@isempty, {Rc.error}));
  % Displacements in cm: the record's g*s^2 times 980.665.
  unit = struct("psa", "g", "sd", "cm").(quantity{1});
  factor = struct("psa", 1, "sd", 980.665).(quantity{1});
  spectrum = @(c) sprintf("%s_%d(T=%s) [%s]", quantity{1}, c, "%s", unit);
  expected = {"record", "file", "format", "station", "event", "magnitude", "dt [s]", "npts", "components", ...
              "processing", "version", "damping", "network", "station_name", "event_time", "magnitude_type", ...
              "start", "station_lat [deg]", "station_lon [deg]", "station_elevation [m]", "event_lat [deg]", ...
              "event_lon [deg]", "event_depth [km]", "repi [km]", "rhypo [km]", ...
              "component_1", "channel_code_1", "azimuth_1 [deg]", "vertical_1", "pga_1 [g]", ...
              "component_2", "channel_code_2", "azimuth_2 [deg]", "vertical_2", "pga_2 [g]"};
  for c = 1:2
    expected = [expected, cellfun(@(T) sprintf(spectrum(c), T), {"0", "0.05", "0.1", "0.2", "0.5", "1", "2"}, ...
                                  "UniformOutput", false)];
  end
  at = @(name) find(strcmp(expected, name));
  spectrumAt = @(c) find(strncmp(expected, sprintf("%s_%d(T=", quantity{1}, c), numel(quantity{1}) + 5));
  numeric = [at("pga_1 [g]"), at("pga_2 [g]"), spectrumAt(1), spectrumAt(2)];
  ok = isequal(cells(1, :), expected) && isequal(names, expected) && rows(cells) == 1 + 2 * numel(good);
  row = 1;
  for k = good
    for z = 1:2
      row += 1;
      values = Rc(k).(quantity{1}) * factor;
      c2 = size(values, 3) == 2;
      [~, ~, meta] = kavrimo_read(Rc(k).file);
      want = {k, Rc(k).file, meta.format, meta.station, meta.event, meta.magnitude, Rc(k).dt, Rc(k).npts, size(values, 3), ...
              "none", version, Rc(k).damping(z), meta.network, meta.station_name, meta.event_time, ...
              meta.magnitude_type, meta.start, meta.station_lat, meta.station_lon, meta.station_elevation, ...
              meta.event_lat, meta.event_lon, meta.event_depth, meta.repi, meta.rhypo, meta.component, ...
              meta.channel_code, meta.azimuth, double(meta.vertical)};
      ok = ok && isequaln(cells(row, 1:at("vertical_1")), want);
      if (c2)
        [~, ~, meta] = kavrimo_read(Rc(k).file, 2);
        ok = ok && strcmp(cells{row, at("component_2")}, meta.component) ...
             && isequaln(cells{row, at("azimuth_2 [deg]")}, meta.azimuth);
      else
        ok = ok && isempty(cells{row, at("component_2")}) && isnan(cells{row, at("pga_2 [g]")});
      end
      ok = ok && kavrimo_same_bits(cell2mat(cells(row, spectrumAt(1))), values(:, z, 1)') ...
           && kavrimo_same_bits(cell2mat(cells(row, [at("pga_1 [g]"), at("pga_2 [g]")](1:1 + c2))), Rc(k).pga);
      if (c2)
        ok = ok && kavrimo_same_bits(cell2mat(cells(row, spectrumAt(2))), values(:, z, 2)');
      end
      textscanned = cellfun(@(x) x(row - 1), columns(numeric));
      ok = ok && all(abs(textscanned - cell2mat(cells(row, numeric))) <= 1e-15 * abs(textscanned) | isnan(textscanned)) ...
           && strcmp(columns{2}{row - 1}, Rc(k).file);
    end
  end
  kavrimo_case(["flatfile of " quantity{1} ": the header's names and units, every row the struct's (csv2cell bit for bit, textscan)"], ...
                ok, strjoin(cells(1, :), ","));
end

% --- Pairs and lists ------------------------------------------------------------------
a = fullfile(folder, "a.AT2");
b = fullfile(folder, "b.AT2");
d = fullfile(folder, "d.AT2");
P = kavrimo_batch({a, b; b, a; a, d}, periods, zeta, "Progress", false, "Parallel", false);
[ra, dta] = kavrimo_read(a);
rb = kavrimo_read(b);
S = kavrimo_spectra([ra, rb], dta, periods, zeta);
kavrimo_case("pairs: one two-component record a row", isequal(size(P), [3, 1]) ...
              && isequal(P(1).file, {a, b}) && kavrimo_same_bits(P(1).psa, S.psa) && P(1).npts == n ...
              && isempty(P(2).error) && kavrimo_same_bits(P(2).psa(:, :, [2 1]), S.psa));
kavrimo_case("pairs: files of different lengths or dt do not pair", ...
              isstruct(P(3).error) && strcmp(P(3).error.identifier, "kavrimo:batchPair"));
% RotD passes through to kavrimo_spectra, one pair a row even for one pair.
Q = kavrimo_batch({a, b}, periods, zeta, "RotD", [0 50 100], "Progress", false, "Parallel", false);
Sr = kavrimo_spectra([ra, rb], dta, periods, zeta, "RotD", [0 50 100]);
kavrimo_case("pairs with RotD: the pair's RotD spectra", numel(Q) == 1 && isempty(Q.error) ...
              && isfield(Q, "rotd") && kavrimo_same_bits(Q.rotd.psa, Sr.rotd.psa) ...
              && kavrimo_same_bits(Q.rotd.sa, Sr.rotd.sa) && kavrimo_same_bits(Q.rotd.pga, Sr.rotd.pga));
% --- Process and Measures, pairs in the flatfile -------------------------------------
% Each pair processed by kavrimo_process's options, its measures and spectra
% those of the whole padded P.acc; the flatfile of pairs has RotD50 and
% RotD100 without a 'RotD' option; a corner at or above a record's Nyquist
% frequency fails that record only (d.AT2: dt 0.02 s, 25 Hz).
process = {"Taper", 0.05, "band", [0.2 30], "ORDER", 3, "MaxLowpass", []};
csv = fullfile(folder, "out", "pairs.csv");
Q = kavrimo_batch({a, b; b, a; d, d}, periods, zeta, "Process", process, "Measures", true, ...
                  "CsvFile", csv, "Progress", false, "Parallel", false);
Pa = kavrimo_process([ra, rb], dta, process{:});
Sa = kavrimo_spectra(Pa.acc, dta, periods, zeta, "RotD", [50 100]);
Ma = kavrimo_measures(Pa.acc, dta, "Percentiles", [50 100]);
q = Q(1);
kavrimo_case("Process and Measures: the pair's processed record's spectra, measures and steps, bit for bit", ...
              isempty(q.error) && kavrimo_same_bits(q.psa, Sa.psa) && kavrimo_same_bits(q.rotd, Sa.rotd) ...
              && kavrimo_same_bits(q.measures, Ma) && strcmp(q.processing.summary, Pa.summary) ...
              && kavrimo_same_bits(q.processing.steps, Pa.steps) && isequal(q.processing.padding, Pa.padding) ...
              && q.npts == n && isequal(q.meta.component, {"090", "090"}));
kavrimo_case("Process with 'MaxLowpass', []: a corner above a record's Nyquist frequency fails that record, with the reason", ...
              isstruct(Q(3).error) && strcmp(Q(3).error.identifier, "kavrimo:optionValue") ...
              && ! isempty(strfind(Q(3).error.message, "Nyquist")) && isempty(Q(2).error));
cells = csv2cell(csv);
header = cells(1, :);
row = cells(2, :);
value = @(name) row{strcmp(header, name)};
shift = Pa.padding(1) * dta;
% The flatfile's units against the measures': PGV in cm/s and PGD in cm are
% 980.665 times the record's g*s and g*s^2; CAV stays in g*s.
measured = {"pgv_1 [cm/s]", 980.665 * Ma.pgv(1); "pgd_2 [cm]", 980.665 * Ma.pgd(2); "tpga_2 [s]", Ma.tpga(2) - shift
            "tpgv_1 [s]", Ma.tpgv(1) - shift; "arias_1 [m/s]", Ma.arias(1); "d5_75_2 [s]", Ma.d5_75(2)
            "d5_95_1 [s]", Ma.d5_95(1); "cav_2 [g*s]", Ma.cav(2); "cav5_1 [g*s]", Ma.cav5(1)
            "bracketed_1 [s]", Ma.bracketed(1); "pga_rotd50 [g]", Sa.rotd.pga(1)
            "pgv_rotd100 [cm/s]", 980.665 * Sa.rotd.pgv(2); "pgd_rotd50 [cm]", 980.665 * Sa.rotd.pgd(1)
            "psa_rotd100(T=0.2) [g]", Sa.rotd.psa(4, 1, 2); "psa_2(T=2) [g]", Sa.psa(7, 1, 2)
            "angle_rotd100(T=0.5) [deg]", Sa.rotd.angle(5, 1)};
bad = {};
for i = 1:rows(measured)
  if (! any(strcmp(header, measured{i, 1})) || ! kavrimo_same_bits(value(measured{i, 1}), measured{i, 2}))
    bad{end + 1} = measured{i, 1};
  end
end
kavrimo_case("flatfile of pairs: two rows, both files, the processing, the measures (times in the record as read), RotD50 and RotD100", ...
              rows(cells) == 3 && isempty(bad) && strcmp(value("file"), a) && strcmp(value("file2"), b) ...
              && strcmp(value("processing"), Pa.summary) && value("npts") == n ...
              && any(strcmp(header, "psa_rotd50(T=0) [g]")) && ! any(strncmp(header, "psa_3", 5)), ...
              strjoin(bad, ", "));
Q = kavrimo_batch({a, b}, periods, zeta, "RotD", [0 100], "CsvFile", csv, "CsvQuantity", "sd", "Progress", false);
cells = csv2cell(csv);
header = cells(1, :);
omega = 2 * pi ./ periods(2:end);
kavrimo_case("flatfile of sd with 'RotD' [0 100]: its percentiles, RotD's psa over omega^2", ...
              any(strcmp(header, "pgd_rotd0 [cm]")) && ! any(strncmp(header, "sd_rotd50", 9)) ...
              && isequal(cell2mat(cells(2, strncmp(header, "sd_rotd100(T=", 13))), ...
                         [0, Q.rotd.psa(2:end, 1, 2)' ./ omega.^2 * 980.665]));
Q = kavrimo_batch({a, b}, periods, zeta, "GMRot", [50 100], "CsvFile", csv, "CsvQuantity", "psv", "Progress", false);
Sg = kavrimo_spectra([ra rb], dta, periods, zeta, "GMRot", [50 100]);
cells = csv2cell(csv);
header = cells(1, :);
column = @(name) cell2mat(cells(2, strncmp(header, name, numel(name))));
kavrimo_case("flatfile of psv with 'GMRot': GMRotD and GMRotI over omega in cm/s, GMRotI's angle, as the batch gives them", ...
             kavrimo_same_bits(Q.gmrot, Sg.gmrot) ...
             && kavrimo_same_bits(column("psv_gmroti100(T="), [0, Q.gmrot.i(2:end, 1, 2)' ./ omega * 980.665]) ...
             && kavrimo_same_bits(column("psv_gmrotd50(T="), [0, Q.gmrot.d(2:end, 1, 1)' ./ omega * 980.665]) ...
             && isequal(column("angle_gmroti50 [deg]"), Q.gmrot.angle(1, 1)));
% Spectral columns named by the period to the fewest significant digits, 3
% at least, that keep the names distinct.
% {periods, the spectral columns' names}
labelled = {
  [0.011513953993264475 0.5],        {"psa_1(T=0.0115) [g]", "psa_1(T=0.5) [g]"}
  [0.011513953993264475 0.1 0.1001], {"psa_1(T=0.01151) [g]", "psa_1(T=0.1) [g]", "psa_1(T=0.1001) [g]"}
};
for k = 1:rows(labelled)
  [T, wanted] = labelled{k, :};
  kavrimo_batch({a}, T, zeta, "CsvFile", csv, "Progress", false);
  cells = csv2cell(csv);
  kavrimo_case(sprintf("flatfile: the periods %s named %s", mat2str(T, 17), strjoin(wanted, ", ")), ...
                isequal(cells(1, strncmp(cells(1, :), "psa_", 4)), wanted), strjoin(cells(1, :), ","));
end
% The constant-ductility columns, one per target and period > 0, named as
% the spectra's (no comma in a name, which would split the header), each
% R(k).inelastic's Cy bit for bit.
Rd = kavrimo_batch({a}, [0 0.2 1], zeta, "Ductility", [2 4], "CsvFile", csv, "Progress", false);
cells = csv2cell(csv);
cy = strncmp(cells(1, :), "cy_", 3);
kavrimo_case("flatfile with 'Ductility': its Cy columns' names and values", ...
              isequal(cells(1, cy), {"cy_1(mu=2 T=0.2) [g]", "cy_1(mu=2 T=1) [g]", "cy_1(mu=4 T=0.2) [g]", "cy_1(mu=4 T=1) [g]"}) ...
              && kavrimo_same_bits(cell2mat(cells(2, cy)), reshape(Rd.inelastic(1).cy(:, 1, :), 1, [])), ...
              strjoin(cells(1, cy), " | "));
odd = fullfile(folder, "out", "with, a \"quote\".AT2");
kavrimo_write_record(odd, "AT2", ra, dta);
kavrimo_batch({odd}, periods, zeta, "CsvFile", csv, "Progress", false);
cells = csv2cell(csv);
[names, columns] = kavrimo_read_flatfile(csv);
kavrimo_case("flatfile: a file name with a comma and quotes read back whole", ...
              rows(cells) == 2 && strcmp(cells{2, 2}, odd) && strcmp(columns{2}{1}, odd), cells{2, 2});

% The flatfile of the real records (tests/data/records): processed and
% measured, one row per readable file, each row's metadata as kavrimo_read
% gives it (K-NET's magnitude from its header, "Mag. 4.2"), its PGA columns
% the struct's bits; a K-NET pair of two files (one pair: 'RotD' given), with
% its RotD columns.
records = fullfile(getenv("KAVRIMO_TEST_DIR"), "..", "data", "records");
listing = [dir(fullfile(records, "*", "*")); dir(fullfile(records, "*", "*", "*"))];
listing = listing(! [listing.isdir] & ! strncmp({listing.name}, ".", 1) & ! strcmp({listing.name}, "README.md") ...
                  & ! strcmp({listing.name}, "FORMATS.md"));
real = sort(cellfun(@(d, f) fullfile(d, f), {listing.folder}, {listing.name}, "UniformOutput", false))';
csv = fullfile(folder, "out", "real.csv");
Rr = kavrimo_batch(real, [0 0.2 1], [0.05 0.1], "Process", {"Taper", 0.02, "Bandpass", [0.1 20]}, ...
                   "Measures", true, "CsvFile", csv, "Progress", false);
cells = csv2cell(csv);
header = cells(1, :);
column = @(name) cells(2:end, strcmp(header, name));
good = find(cellfun(@isempty, {Rr.error}));
ok = numel(good) >= 10 && rows(cells) == 1 + 2 * numel(good);
knet = 0;
for i = 1:numel(good)
  r = Rr(good(i));
  rowsOf = find(cell2mat(column("record")) == good(i))';
  ok = ok && numel(rowsOf) == 2;
  for row = rowsOf
    ok = ok && strcmp(column("file"){row}, r.file) && strcmp(column("format"){row}, r.meta.format) ...
         && strcmp(column("station"){row}, r.meta.station) && strcmp(column("event"){row}, r.meta.event) ...
         && isequaln(column("magnitude"){row}, r.meta.magnitude) ...
         && strcmp(column("processing"){row}, r.processing.summary(1, :)) ...
         && kavrimo_same_bits(column("pga_1 [g]"){row}, r.pga(1)) ...
         && kavrimo_same_bits(column("arias_1 [m/s]"){row}, r.measures.arias(1));
  end
  if (strcmp(r.meta.format, "KNET"))
    knet += 1;
    ok = ok && r.meta.magnitude == 4.2;
  end
end
kavrimo_case("flatfile of the real records: a row per readable file and damping ratio, its header's metadata, processed and measured", ...
              ok && knet == 3, sprintf("%d of %d read", numel(good), numel(real)));
ew = fullfile(records, "knet", "CHB0021412312349.EW");
ns = fullfile(records, "knet", "CHB0021412312349.NS");
Rk = kavrimo_batch({ns, ew}, [0.2 1], 0.05, "RotD", [50 100], "Process", {"Bandpass", [0.1 20]}, ...
                   "CsvFile", csv, "Progress", false);
cells = csv2cell(csv);
header = cells(1, :);
kavrimo_case("flatfile of a real K-NET pair: both components' directions, RotD50 and RotD100 of PGA and PSA", ...
              isempty(Rk.error) && rows(cells) == 2 && strcmp(cells{2, strcmp(header, "component_1")}, "N-S") ...
              && strcmp(cells{2, strcmp(header, "component_2")}, "E-W") ...
              && kavrimo_same_bits(cells{2, strcmp(header, "pga_rotd100 [g]")}, Rk.rotd.pga(2)) ...
              && kavrimo_same_bits(cells{2, strcmp(header, "psa_rotd50(T=1) [g]")}, Rk.rotd.psa(2, 1, 1)) ...
              && Rk.rotd.pga(2) >= max(Rk.pga));

% One 'Bandpass' for 100 and 50 sps real records: the batch's MaxLowpass of
% 0.8 lowers the 50 sps record's 25 Hz corner to 20 Hz and its flatfile row
% says so; the 100 sps record keeps it.
cwb = fullfile(records, "cwb", "1-EAS.dat");
Rm = kavrimo_batch({ew; cwb}, [0.2 1], 0.05, "Process", {"Bandpass", [0.1 25]}, "CsvFile", csv, "Progress", false);
cells = csv2cell(csv);
processing = cells(2:end, strcmp(cells(1, :), "processing"));
kavrimo_case("Process on 100 and 50 sps records: the 50 sps record's low-pass lowered to 0.8 of its Nyquist frequency, in its flatfile row", ...
              all(cellfun(@isempty, {Rm.error})) && numel(processing) == 2 ...
              && isempty(strfind(processing{1}, "lowered")) && ! isempty(strfind(processing{1}, "low-pass: Butterworth, 25 Hz")) ...
              && ! isempty(strfind(processing{2}, "low-pass: Butterworth, 20 Hz, order 4, acausal (zero phase, forward and backward), lowered from 25 Hz to 0.8 of the Nyquist frequency 25 Hz")) ...
              && all([Rm(2).processing.steps(5).parameters.frequency, Rm(2).processing.steps(5).parameters.lowered] == [20 1]), ...
              strjoin(processing', " | "));

L = kavrimo_batch({a; fullfile(folder, "README.txt"); fullfile(folder, "missing.AT2")}, ...
                  periods, zeta, "Progress", false);
kavrimo_case("a list: every file a record, unknown formats and missing files reported", ...
              numel(L) == 3 && isempty(L(1).error) && strcmp(L(2).error.identifier, "kavrimo:readFormat") ...
              && strcmp(L(3).error.identifier, "kavrimo:readOpen"));

% A COSMOS file whose channels differ in length is reported.
mixed = fullfile(tempname(), "m.v2c");
mkdir(fileparts(mixed));
kavrimo_write_record(mixed, "COSMOS", wave(1, 0.1), dt);
text = fileread(mixed);
kavrimo_write_record(mixed, "COSMOS", wave(1, 0.1)(1:300), dt);
write_text(mixed, [text fileread(mixed)]);
% A file whose channels differ in length: each channel's spectra on its own,
% gathered as components; with RotD, whose pair must share its instants,
% it is reported.
M = kavrimo_batch(fileparts(mixed), periods, zeta, "Progress", false);
[channels, channelDt] = kavrimo_read(mixed, "all");
S1 = kavrimo_spectra(channels{1}, channelDt(1), periods, zeta);
S2 = kavrimo_spectra(channels{2}, channelDt(2), periods, zeta);
kavrimo_case("channels of different lengths: the spectra of each", ...
              numel(M) == 1 && isempty(M.error) && isequal(M.npts, [numel(channels{1}), 300]) ...
              && M.dt == dt && kavrimo_same_bits(M.psa, cat(3, S1.psa, S2.psa)) && kavrimo_same_bits(M.sd, cat(3, S1.sd, S2.sd)) ...
              && kavrimo_same_bits(M.pga, [S1.pga, S2.pga]));
M = kavrimo_batch(fileparts(mixed), periods, zeta, "RotD", 50, "Progress", false);
kavrimo_case("channels of different lengths with RotD are reported", ...
              numel(M) == 1 && strcmp(M.error.identifier, "kavrimo:batchChannels") ...
              && ! isempty(strfind(M.error.message, "RotD")), M.error.message);

% --- Arguments ---------------------------------------------------------------------------
expect_error("files a number", "kavrimo:batchFiles", 3, periods, zeta);
expect_error("files a 2 x 3 cell", "kavrimo:batchFiles", {a, a, a; a, a, a}, periods, zeta);
expect_error("files a cell with a number", "kavrimo:batchFiles", {a, 3}, periods, zeta);
expect_error("a missing folder", "kavrimo:batchFiles", fullfile(folder, "nowhere"), periods, zeta);
expect_error("Recursive 2", "kavrimo:optionValue", folder, periods, zeta, "Recursive", 2);
% A folder or list with no record in it: an error saying what was looked at.
empty = fullfile(folder, "empty");
mkdir(fullfile(empty, "inner"));
notes = fullfile(folder, "notes");
mkdir(fullfile(notes, "inner"));
write_text(fullfile(notes, "inner", "notes.txt"), "Not a record.\n");
% {name, files, identifier, message pattern}
nothing = {
  "an empty folder",                       empty, "no record in the folder '.*empty' or its subfolders: it holds no file"
  "a folder of no record format, nested",  notes, "no record in the folder '.*notes' or its subfolders: none of its 1 file\\(s\\) is of a record format"
  "an empty list",                         {},    "the list of files is empty"
};
for k = 1:rows(nothing)
  [name, files, pattern] = nothing{k, :};
  try
    kavrimo_batch(files, periods, zeta, "Progress", false);
    kavrimo_case(name, false, "no error; expected kavrimo:batchEmpty");
  catch err
    kavrimo_case([name ": kavrimo:batchEmpty"], strcmp(err.identifier, "kavrimo:batchEmpty") ...
                  && ! isempty(regexp(err.message, pattern, "once")), err.message);
  end
end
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
kavrimo_case("summary");
