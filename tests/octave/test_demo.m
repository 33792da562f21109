% The demonstration demo/kavrimo_demo.m runs and its spectrum looks as it
% tells the reader it does: SA(0) = PGA = 0.3 g, a peak of 2 to 3 times the
% PGA at a short period, a decay well below the PGA at 4 s. It writes its PNG
% plot where it says, takes a .AT2 record in place of its own, and a folder
% of records, and a real file of each format in its place. The RotD
% demonstration demo/kavrimo_demo_rotd.m takes two components' files.
addpath(getenv("KAVRIMO_TEST_DIR"));
kavrimo_test_setup();

% The first 8 bytes of the file at path ([] if it cannot be read); the file
% is deleted.
function signature = png_signature(path)
  signature = [];
  f = fopen(path, "r");
  if (f >= 0)
    signature = fread(f, 8, "uint8")';
    fclose(f);
    delete(path);
  end
end

addpath(fullfile(getenv("KAVRIMO_TEST_DIR"), "..", "..", "demo"));

[shown, periods, sa, record, dt] = evalc("kavrimo_demo()");
printf("%s", shown);
pga = max(abs(record));
[peak, at] = max(sa);
kavrimo_case("record is 20 to 40 s at dt = 0.01 s", dt == 0.01 && numel(record) * dt >= 20 && numel(record) * dt <= 40);
kavrimo_case("PGA is 0.3 g in m/s^2", abs(pga - 0.3 * 9.80665) < 1e-9, sprintf("%g", pga));
kavrimo_case("periods run from 0 to 4 s", periods(1) == 0 && periods(end) == 4 && all(diff(periods) > 0));
kavrimo_case("SA(0) = PGA", sa(1) == pga);
kavrimo_case("peak amplification 2 to 3 at a short period", peak / pga >= 2 && peak / pga <= 3 && periods(at) <= 0.6, ...
              sprintf("%.2f at %.2f s", peak / pga, periods(at)));
kavrimo_case("SA(4 s) well below the PGA", sa(end) < 0.5 * pga, sprintf("%.2f", sa(end) / pga));
kavrimo_case("table printed", ! isempty(strfind(shown, "period [s]")) && ! isempty(strfind(shown, "SA(0) = PGA: yes")));

% The PNG plot.
png = [tempname(), ".png"];
shown = evalc("kavrimo_demo('', png)");
signature = png_signature(png);
kavrimo_case("writes a PNG file", isequal(signature, [137 80 78 71 13 10 26 10]));
kavrimo_case("prints where the PNG is", ! isempty(strfind(shown, png)));

% A .AT2 record (in g) in place of the synthetic one: read and converted to
% m/s^2; its 0.02 s period, one step long, is sub-stepped to a bounded value.
at2 = [tempname(), ".AT2"];
h = 0.02;
values = 0.2 * sin(2 * pi * 1.2 * (1:500) * h);
f = fopen(at2, "w");
fprintf(f, "PEER NGA STRONG MOTION DATABASE RECORD\nTEST 01/01/00, STATION, 000\n");
fprintf(f, "ACCELERATION TIME SERIES IN UNITS OF G\nNPTS=  500, DT=   .0200 SEC\n");
fprintf(f, "  %15.7E  %15.7E  %15.7E  %15.7E  %15.7E\n", values);
fclose(f);
[shown, periods, sa, record, dt] = evalc("kavrimo_demo(at2)");
expected = kavrimo_read_at2(at2) * 9.80665;
delete(at2);
kavrimo_case(".AT2 record read and converted to m/s^2", dt == h && isequal(record, expected));
kavrimo_case(".AT2 record: periods as short as dt stay bounded", any(periods == 0.02) ...
              && all(isfinite(sa)) && all(sa < 10 * max(abs(record))));
kavrimo_case(".AT2 record: table printed", ! isempty(strfind(shown, "SA(0) = PGA: yes")));

% A real file of each format (tests/data/records): its first acceleration
% channel, as kavrimo_read gives it, in m/s^2, named with its format.
records = fullfile(getenv("KAVRIMO_TEST_DIR"), "..", "data", "records");
realFiles = {"peer/RSN763_LOMAP_GIL067.AT2", "smc/0111b.smc", "cosmos/CE23837.V1C", ...
             "dmg/CE58667.V2", "renadic/huara0911131.v1", "knet/CHB0021412312349.NS", ...
             "kiknet/NGNH311106302345.EW2", "esm/HL.DLFA..HNE.D.20190728.160908.C.ACC.ASC", ...
             "geonet/20180212_211557_WPWS_20.V2A", "cwb/1-EAS.dat"};
for k = 1:numel(realFiles)
  path = fullfile(records, realFiles{k});
  [shown, periods, sa, record, dt] = evalc("kavrimo_demo(path)");
  [expected, expectedDt, meta] = kavrimo_read(path);
  kavrimo_case(["demo reads the real " meta.format " file " realFiles{k}], ...
                isequal(record, expected * 9.80665) && dt == expectedDt && sa(1) == max(abs(record)) ...
                && ! isempty(strfind(shown, ["(" meta.format ")"])) ...
                && ! isempty(strfind(shown, "SA(0) = PGA: yes")), shown);
end

% A folder: a line for each record, through kavrimo_batch.
folder = tempname();
mkdir(folder);
kavrimo_write_record(fullfile(folder, "one.AT2"), "AT2", values', h);
kavrimo_write_record(fullfile(folder, "two.v2c"), "COSMOS", [values', values' / 2], h);
[shown, R] = evalc("kavrimo_demo(folder)");
confirm_recursive_rmdir(false, "local");
rmdir(folder, "s");
kavrimo_case("a folder: a line for each record", numel(R) == 2 && all(cellfun(@isempty, {R.error})) ...
              && ! isempty(regexp(shown, "one.AT2 +1 +500", "once")) ...
              && ! isempty(regexp(shown, "two.v2c +2 +500", "once")), shown);

% Two horizontal components of one station (demo/kavrimo_demo_rotd.m): the
% table of both PSA with RotD50 and RotD100, the PNG plot, and records whose
% time steps differ refused.
files = {[tempname(), ".AT2"], [tempname(), ".AT2"], [tempname(), ".AT2"]};
steps = {".0200", ".0200", ".0100"};
for k = 1:3
  f = fopen(files{k}, "w");
  fprintf(f, "PEER NGA STRONG MOTION DATABASE RECORD\nTEST 01/01/00, STATION, %d\n", 90 * k);
  fprintf(f, "ACCELERATION TIME SERIES IN UNITS OF G\nNPTS=  500, DT=   %s SEC\n", steps{k});
  fprintf(f, "  %15.7E  %15.7E  %15.7E  %15.7E  %15.7E\n", 0.2 * sin(2 * pi * (0.8 + 0.5 * k) * (1:500) * h + k));
  fclose(f);
end
png = [tempname(), ".png"];
[shown, S] = evalc("kavrimo_demo_rotd(files{1}, files{2}, png)");
printf("%s", shown);
signature = png_signature(png);
kavrimo_case("RotD demo: table printed", ! isempty(strfind(shown, "RotD50   RotD100")));
kavrimo_case("RotD demo: writes a PNG file", isequal(signature, [137 80 78 71 13 10 26 10]));
% (RotD peaks are at the fine samples: up to 2 % below the spectra's.)
kavrimo_case("RotD demo: RotD100 at or above both components' PSA", ...
              all(S.rotd.psa(:, 1, 2) >= 0.98 * max(S.psa(:, 1, 1), S.psa(:, 1, 2))));
% Two real K-NET components.
[shown, S] = evalc("kavrimo_demo_rotd(fullfile(records, 'knet/CHB0021412312349.EW'), fullfile(records, 'knet/CHB0021412312349.NS'))");
kavrimo_case("RotD demo: two real K-NET components", ! isempty(strfind(shown, "RotD50   RotD100")) ...
              && ! isempty(strfind(shown, "(KNET)")) && all(isfinite(S.rotd.psa(:))), shown);
kavrimo_expect_error("RotD demo: time steps differ", "kavrimo:demoRecord", "differ", ...
                     @() kavrimo_demo_rotd(files{1}, files{3}));
cellfun(@delete, files);

% The processing demonstration demo/kavrimo_demo_process.m: by default the
% raw K-NET record of the tests' real files processed, its name, event and
% measures printed, its PGA within 1 % of the header's stated 6.847 gal (the
% filters take a little of it) and the PNG plot; its synthetic raw record (a
% 0.01 g offset), whose offset makes the raw displacement drift, the
% processed one's not; a record file in place of either.
png = [tempname(), ".png"];
[shown, M, P, raw] = evalc("kavrimo_demo_process('', png)");
printf("%s", shown);
kavrimo_case("process demo: the shipped K-NET record by default, its name, event and measures", ...
              isequal(png_signature(png), [137 80 78 71 13 10 26 10]) ...
              && ! isempty(strfind(shown, "CHB0021412312349.EW (KNET) CHB002 E-W")) ...
              && ! isempty(strfind(shown, "M 4.2")) && ! isempty(strfind(shown, "6800 samples, dt = 0.01 s")) ...
              && abs(980.665 * M.pga / 6.847 - 1) < 0.01 && max(abs(raw.disp)) > 2 * max(abs(P.disp)), ...
              sprintf("%.4f gal", 980.665 * M.pga));
delete(png);
[shown, M, P, raw] = evalc("kavrimo_demo_process('synthetic', png)");
printf("%s", shown);
signature = png_signature(png);
kavrimo_case("process demo: writes a PNG file and says where", ...
              isequal(signature, [137 80 78 71 13 10 26 10]) && ! isempty(strfind(shown, png)));
kavrimo_case("process demo: prints the processing and every measure", ...
              ! isempty(strfind(shown, "high-pass: Butterworth, 0.1 Hz")) ...
              && all(cellfun(@(m) ! isempty(strfind(shown, m)), ...
                             {"PGA [g]", "PGV [cm/s]", "PGD [cm]", "Arias [m/s]", "D5-75 [s]", ...
                              "D5-95 [s]", "CAV [cm/s]", "CAV5 [cm/s]", "bracketed [s]"})));
kavrimo_case("process demo: the offset drifts the raw displacement, not the processed one", ...
              max(abs(raw.disp)) > 100 * max(abs(P.disp)) && abs(P.disp(end)) < 0.01 * max(abs(P.disp)) ...
              && M.pga > 0.2 && M.pga < 0.3, sprintf("%g %g", max(abs(raw.disp)), max(abs(P.disp))));
file = [tempname(), ".AT2"];
kavrimo_write_record(file, "AT2", values', h);
[shown, M] = evalc("kavrimo_demo_process(file)");
delete(file);
[~, base] = fileparts(file);
kavrimo_case("process demo: a record file read by kavrimo_read", ...
              ! isempty(strfind(shown, base)) && ! isempty(strfind(shown, "500 samples, dt = 0.02 s")) ...
              && abs(M.pga / 0.2 - 1) < 0.05, shown);

% The selection demonstration demo/kavrimo_demo_select.m: the shipped pairs
% selected and scaled to an ASCE 7-22 target, the check printed rule by
% rule, both plots written.
folder = tempname();
mkdir(folder);
[shown, suite, report, R] = evalc("kavrimo_demo_select(folder)");
printf("%s", shown);
kavrimo_case("select demo: ten real pairs, six chosen with a reason each", numel(R) == 10 && numel(suite.index) == 6 ...
             && numel(report.chosen) == 6 && ! isempty(strfind(shown, "rank 1 of")));
kavrimo_case("select demo: the check printed with its clauses, the 90 % rule met", ...
             ! isempty(strfind(shown, "ASCE/SEI 7-22 §16.2.2")) && ! isempty(strfind(shown, "§16.2.3.1")) ...
             && report.check.rules(4).pass && ! report.check.rules(1).pass);
kavrimo_case("select demo: writes the suite and the tripartite PNGs", ...
             isequal(png_signature(fullfile(folder, "kavrimo_suite.png")), [137 80 78 71 13 10 26 10]) ...
             && isequal(png_signature(fullfile(folder, "kavrimo_tripartite.png")), [137 80 78 71 13 10 26 10]));
confirm_recursive_rmdir(false, "local");
rmdir(folder, "s");

% The inelastic demonstration demo/kavrimo_demo_inelastic.m: Chopra's El
% Centro figures printed beside his, the spectra falling with mu at every
% period, one response's balance, the PNG plot.
png = [tempname(), ".png"];
[shown, I, H] = evalc("kavrimo_demo_inelastic(png)");
printf("%s", shown);
cy = squeeze(I.cy);
kavrimo_case("inelastic demo: Chopra's El Centro, the spectra falling with mu, the loops' energies, the PNG", ...
              isequal(png_signature(png), [137 80 78 71 13 10 26 10]) && ! isempty(strfind(shown, png)) ...
              && ! isempty(strfind(shown, "f0/w = 0.919 (Chopra: 0.919)")) ...
              && ! isempty(strfind(shown, "1559 samples, dt = 0.02 s")) && all(all(diff(cy, 1, 2) < 0)) ...
              && abs(H.energy.input(end) / (H.energy.damping(end) + H.energy.hysteretic(end) ...
                                            + H.energy.kinetic(end) + H.energy.strain(end)) - 1) < 1e-9, shown);
delete(png);

kavrimo_case("summary");
