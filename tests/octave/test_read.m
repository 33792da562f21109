% kavrimo_read on small PEER .AT2, USGS SMC and COSMOS files that the test
% writes itself from the formats' descriptions, and on real files of every
% format broken here: files read back exactly, CR LF line ends and trailing
% Ctrl-Z bytes read alike, and one file for each way of breaking them, each
% refused with its identifier and the line (and columns) at fault.
addpath(getenv("KAVRIMO_TEST_DIR"));
kavrimo_test_setup();

nl = sprintf("\n");
g = 980.665;                 % cm/s^2 in 1 g

function path = write_file(folder, name, text)
  path = fullfile(folder, name);
  fid = fopen(path, "w");
  fwrite(fid, text, "char");
  fclose(fid);
end

% Lines of values, per_line to a line, each printed with the sprintf format fmt.
function lines = fixed_lines(values, fmt, per_line)
  lines = {};
  for first = 1:per_line:numel(values)
    lines{end + 1, 1} = sprintf(fmt, values(first:min(first + per_line - 1, end)));
  end
end

function text = join_lines(lines)
  text = [strjoin(reshape(lines, 1, []), "\n") "\n"];
end

% One COSMOS block (one channel, one quantity) as text. b: struct with
% dataType, station, chan, quantity, dt, units, code, format and data (lines),
% npts and approx; optional fields override the lines built here.
function text = cosmos_block(b)
  head = cell(13, 1);
  head{1} = sprintf("%-25s(Format v01.20 with 13 text lines) Src: synthetic", b.dataType);
  head{2} = "Synthetic earthquake       January 2, 2003 04:05 UTC";
  head{3} = "Hypocenter: 34.000 -118.000 H= 10km (TEST) M=6.0";
  head{4} = "Origin: 01/02/2003, 04:05:06.0 UTC (TEST)";
  head{5} = b.station;
  head{6} = "Coords: 34.100 -118.100   Site geology: rock";
  head{7} = "Recorder: TEST s/n 1 (  3 Chns of  3 at Sta) Sensor: TEST";
  head{8} = "Rcrd start time: 1/2/2003, 04:05:00.000 UTC (Q=5) RcrdId: TEST.01";
  head{9} = b.chan;
  head{10} = "Raw record length = 40.000 sec, Uncor max = 100.000 cm/sec2 at 5.000 sec";
  head{11} = "Processed: 01/02/03  Max = 90.000 cm/sec2 at 5.000 sec";
  head{12} = "Record filtered below 0.10 Hz and above 25.0 Hz";
  head{13} = "Values used when parameter or data value is unknown/unspecified: -999, -999.0";
  integers = -999 * ones(1, 100);
  integers(1:3) = [2 1 3];
  if (isfield(b, "stage"))
    integers(1) = b.stage;
  end
  reals = -999 * ones(1, 100);
  reals(34) = 0.02;              % the raw recording's interval, not this series'
  reals(62) = 1000 * b.dt;       % this series' interval, ms
  lines = [head
           {" 100 Integer-header values follow on  10 lines, Format= (10I8)"}
           fixed_lines(integers, repmat("%8d", 1, 10), 10)
           {" 100 Real-header values follow on  17 lines, Format= (6F13.6)"}
           fixed_lines(reals, repmat("%13.6f", 1, 6), 6)
           {"   2 Comment line(s) follow, each starting with a ""|"":"
            "| Written by the test from the format's description."
            "| Second comment line."}
           {sprintf("%8d %s pts, approx %4d secs, units=%s (%02d), Format=%s", ...
                    b.npts, b.quantity, b.approx, b.units, b.code, b.format)}
           b.data
           {sprintf("End-of-data for Chan  1 %s", b.quantity)}];
  text = join_lines(lines);
end

% expect_error(NAME, IDENTIFIER, PATTERN, ARGS...): kavrimo_read(ARGS...)
% raises IDENTIFIER with a message matching PATTERN.
function expect_error(name, identifier, pattern, varargin)
  try
    kavrimo_read(varargin{:});
    kavrimo_case(name, false, ["no error; expected " identifier]);
  catch err
    kavrimo_case(name, strcmp(err.identifier, identifier) && ! isempty(regexp(err.message, pattern, "once")), ...
                  sprintf("%s: %s", err.identifier, err.message));
  end
end

folder = tempname();
mkdir(folder);

% --- COSMOS --------------------------------------------------------------------
% Channel 1: eight F10.5 fields a line, touching where a value fills its field.
c1.values = {"-123.45678", "   1.00000", "   0.00001", "  98.06650", "-980.66500", ...
             "   2.50000", "  -0.12500", "1234.56789", "   3.14159", "  -2.71828", ...
             "     12345", "     1.5D1"};
% What each field means: the last two lines' "12345" has F10.5's five implied
% decimals, and D is Fortran's double-precision exponent.
c1.expected = [-123.45678; 1; 0.00001; 98.0665; -980.665; 2.5; -0.125; 1234.56789; ...
               3.14159; -2.71828; 0.12345; 15];
acc1 = struct("dataType", "Corrected acceleration", ...
              "station", "Statn No: 01-12345  Code:TS-12345  TEST  Synthetic Station One", ...
              "chan", "Sta Chan   1: 360 deg (Rcrdr Chan  1) Location: free field", ...
              "quantity", "acceleration", "npts", 12, "approx", 0, "dt", 0.01, ...
              "units", "cm/sec2", "code", 4, "format", "(8F10.5)", ...
              "data", {{strjoin(c1.values(1:8), ""); strjoin(c1.values(9:12), "")}});
vel1 = acc1;
vel1.dataType = "Velocity";
vel1.quantity = "velocity";
vel1.units = "cm/sec";
vel1.code = 5;
vel1.npts = 3;
vel1.data = {"   1.00000   2.00000   3.00000"};
dis1 = vel1;
dis1.dataType = "Displacement";
dis1.quantity = "displacement";
dis1.units = "cm";
dis1.code = 6;
% Channel 2: in g, a group format with a blank column before each E field.
acc2 = acc1;
acc2.station = acc1.station;
acc2.chan = "Sta Chan   2:  90 deg (Rcrdr Chan  2) Location: free field";
acc2.units = "g";
acc2.code = 2;
acc2.format = "(5(1X,E14.7))";
acc2.dt = 0.005;
acc2.npts = 7;
acc2.data = {" -0.1234567E-01  0.5000000E+00  1.0000000E+00 -1.0000000E+00  0.0000000E+00"
             "  2.5000000E-03 -7.7777777E+01"};
acc2.expected = [-0.1234567E-01; 0.5; 1; -1; 0; 2.5E-3; -7.7777777E+01];
% Channel 3: in m/s^2, integers written as reals.
acc3 = acc1;
acc3.chan = "Sta Chan   3:  UP     (Rcrdr Chan  3) Location: free field";
acc3.units = "m/sec/sec";
acc3.code = 10;
acc3.format = "(10F8.3)";
acc3.dt = 0.02;
acc3.npts = 3;
acc3.data = {"   1.000  -2.000   9.807"};
acc3.expected = [1; -2; 9.807];

% Approximate durations as a writer would give them.
acc1.approx = 0;  acc2.approx = 0;  acc3.approx = 0;
oneChannel = cosmos_block(acc1);
threeChannels = [cosmos_block(acc1) cosmos_block(vel1) cosmos_block(dis1) nl ...
                 cosmos_block(acc2) cosmos_block(vel1) ...
                 cosmos_block(acc3)];

% {name, text, channel, the file's values, dt, unit, factor, channels, chan line}
cosmosGood = {
  "one channel, cm/s^2", oneChannel, 1, c1.expected, 0.01, "cm/s^2", 1 / g, 1, acc1.chan
  "three channels: 1, cm/s^2", threeChannels, 1, c1.expected, 0.01, "cm/s^2", 1 / g, 3, acc1.chan
  "three channels: 2, g", threeChannels, 2, acc2.expected, 0.005, "g", 1, 3, acc2.chan
  "three channels: 3, m/s^2", threeChannels, 3, acc3.expected, 0.02, "m/s^2", 1 / 9.80665, 3, acc3.chan
  "CRLF line ends", strrep(threeChannels, nl, "\r\n"), 2, acc2.expected, 0.005, "g", 1, 3, acc2.chan
};
for k = 1:rows(cosmosGood)
  [name, text, channel, values, expectedDt, unit, factor, channels, chan] = cosmosGood{k, :};
  path = write_file(folder, sprintf("good%d.v2c", k), text);
  [record, dt, meta] = kavrimo_read(path, channel);
  % Each value is the nearest double to its literal, times the unit's factor.
  kavrimo_case(["COSMOS reads: " name], isequal(record, values * factor) && isa(record, "double") ...
                && isequal(dt, expectedDt) && strcmp(meta.format, "COSMOS") && strcmp(meta.unit, unit) ...
                && isequal(meta.factor, factor) && isequal(meta.channels, channels) ...
                && isequal(meta.channel, channel) && isequal(meta.npts, numel(values)) ...
                && strcmp(meta.network, "TS") && strcmp(meta.station, "12345") ...
                && strcmp(meta.station_name, "Synthetic Station One") && strcmp(meta.stream, chan) && meta.processed ...
                && iscellstr(meta.header) && size(meta.header, 2) == 1 && numel(meta.header) == 46 ...
                && strncmp(meta.header{1}, "Corrected acceleration", 22) ...
                && ! isempty(regexp(meta.header{end}, "acceleration pts", "once")), ...
                mat2str(record'));
end
uncorrected = acc1;
uncorrected.dataType = "Uncorrected acceleration";
uncorrected.stage = 1;
[record, dt, meta] = kavrimo_read(write_file(folder, "uncorrected.v1c", cosmos_block(uncorrected)));
kavrimo_case("COSMOS reads an uncorrected (Volume 1) channel", isequal(record, c1.expected * (1 / g)) ...
              && dt == 0.01 && ! meta.processed);
[record, dt] = kavrimo_read(write_file(folder, "default.v2c", threeChannels));
kavrimo_case("COSMOS: channel 1 by default", isequal(record, c1.expected * (1 / g)) && dt == 0.01);

% --- SMC -------------------------------------------------------------------------
smcIntegers = zeros(1, 48);
smcIntegers(1) = -32768;
smcIntegers(16) = 2;             % comment lines
smcIntegers(17) = 10;            % samples
smcReals = zeros(1, 50);
smcReals(1) = 1.7e38;
smcReals(2) = 200;               % samples per second
smcValues = {"  -12.3456", "    0.0010", "  981.0000", "   -0.5000", "    7.0000", ...
             "    1.2E+1", "     -0.25", "    3.0000", "   -3.0000", "    0.0001"};
smcExpected = [-12.3456; 0.001; 981; -0.5; 7; 12; -0.25; 3; -3; 0.0001];
smcText = {"2 CORRECTED ACCELEROGRAM"
           "*"
           "TS01A"
           "     2003  01  02    0405 SYNTHETIC EARTHQUAKE"
           "Moment Mag=      6.0 Ms=      6.0 Ml=      6.0"
           "station = Synthetic Station One component=  360"
           "epicentral dist =     10.0       pk acc =    981.0"
           "inst type=TEST       data source = TEST"
           "*"
           "*"
           "*"};
smcHead = [smcText
           fixed_lines(smcIntegers, repmat("%10d", 1, 8), 8)
           fixed_lines(smcReals, repmat("%15.7E", 1, 5), 5)
           {"| written by the test"; "| from the SMC description"}];
smcLines = [smcHead; {strjoin(smcValues(1:8), ""); strjoin(smcValues(9:10), "")}];
[record, dt, meta] = kavrimo_read(write_file(folder, "good.smc", join_lines(smcLines)));
kavrimo_case("SMC reads a corrected accelerogram", isequal(record, smcExpected * (1 / g)) ...
              && isequal(dt, 1 / 200) && strcmp(meta.format, "SMC") && strcmp(meta.unit, "cm/s^2") ...
              && isequal(meta.factor, 1 / g) && meta.channels == 1 && meta.channel == 1 && meta.npts == 10 ...
              && strcmp(meta.station, "TS01A") && strcmp(meta.station_name, "Synthetic Station One") ...
              && strcmp(meta.component, "360") && meta.azimuth == 0 && ! meta.vertical ...
              && meta.magnitude == 6 && meta.processed && isequal(meta.header, smcHead), ...
              mat2str(record'));
[record, dt, meta] = kavrimo_read(write_file(folder, "uncorrected.smc", ...
                                             join_lines([{"1 UNCORRECTED ACCELEROGRAM"}; smcLines(2:end)])));
kavrimo_case("SMC reads an uncorrected accelerogram", isequal(record, smcExpected * (1 / g)) && ! meta.processed);

% An uneven SMC film record, (time, acceleration) pairs (real 2 the missing
% value), read with 'Resample': linear between the pairs on the grid from
% the first time, the later value where two pairs share a time.
% {name, times, accelerations (cm/s^2), step, expected samples (cm/s^2) or
%  {identifier, message pattern}}
unevenSmc = {
  "pairs onto a 5 ms grid", [0 0.004 0.01 0.01 0.021], [1 3 -2 5 4], 0.005, ...
    [1; 3 - 5 * (0.001 / 0.006); 5; 5 - (0.005 / 0.011); 5 - (0.01 / 0.011)]
  "a step longer than the record: its first pair", [0.5 0.504 0.51 0.52 0.53], [2 3 4 5 6], 1, 2
  "a time that goes back", [0 0.004 0.003 0.01 0.02], [1 2 3 4 5], 0.005, ...
    {"kavrimo:readUneven", "line 30 .* whose time 3, 0.003 s, goes back"}
};
for k = 1:rows(unevenSmc)
  [name, times, values, step, expected] = unevenSmc{k, :};
  reals = smcReals;
  reals(2) = reals(1);
  integers = smcIntegers;
  integers(17) = 10;
  fields = arrayfun(@(x) sprintf("%10.4f", x), reshape([times; values], 1, []), "UniformOutput", false);
  lines = [smcText
           fixed_lines(integers, repmat("%10d", 1, 8), 8)
           fixed_lines(reals, repmat("%15.7E", 1, 5), 5)
           {"| written by the test"; "| from the SMC description"}
           {strjoin(fields(1:8), ""); strjoin(fields(9:10), "")}];
  path = write_file(folder, sprintf("uneven%d.smc", k), join_lines(lines));
  if (iscell(expected))
    expect_error(["SMC film record, " name], expected{1}, expected{2}, path, "Resample", step);
    continue;
  end
  [record, dt, meta] = kavrimo_read(path, "Resample", step);
  kavrimo_case(["SMC film record resampled: " name], isequal(size(record), size(expected)) ...
                && max(abs(record - expected / g)) <= 1e-15 && dt == step && meta.resampled ...
                && meta.pairs == 5 && meta.npts == numel(expected), mat2str(record' * g, 17));
end
expect_error("SMC film record without 'Resample': the option named", "kavrimo:readUneven", ...
             "read it with kavrimo_read\\(file, 'Resample', dt\\)", path);
% {name, arguments after the file, identifier, message pattern}
resampleCalls = {
  "Resample 0",       {"Resample", 0},         "kavrimo:optionValue", "'Resample' \\(argument 3\\) must be the step in s"
  "Resample -0.01",   {1, "Resample", -0.01},  "kavrimo:optionValue", "\\(argument 4\\) must be the step in s"
  "Resample a text",  {"Resample", "0.01"},    "kavrimo:optionValue", "positive, finite double scalar"
  "Resample no step", {"all", "Resample"},     "kavrimo:option", "has no value"
};
for k = 1:rows(resampleCalls)
  [name, args, identifier, pattern] = resampleCalls{k, :};
  expect_error(["kavrimo_read: " name], identifier, pattern, path, args{:});
end
[record, dt, meta] = kavrimo_read(fullfile(folder, "good.smc"), "resample", 0.001);
kavrimo_case("'Resample' leaves an evenly sampled record as it is", isequal(record, smcExpected * (1 / g)) ...
              && dt == 1 / 200 && ! meta.resampled && meta.pairs == 0);

% --- AT2 -------------------------------------------------------------------------
at2Head = {"PEER NGA STRONG MOTION DATABASE RECORD"
           "Synthetic Event 2003-01-02, Test Station, Array #9, 180"
           "ACCELERATION TIME SERIES IN UNITS OF G"
           "NPTS=    4, DT=   .0050 SEC"};
at2Lines = [at2Head; {"  .1000E-01 -.2500E+00"; "  1.0 -7"}];
[record, dt, meta] = kavrimo_read(write_file(folder, "good.txt", join_lines(at2Lines)));
kavrimo_case("AT2 reads (by content, whatever the name)", isequal(record, [0.01; -0.25; 1; -7]) ...
              && isequal(dt, 0.005) && strcmp(meta.format, "AT2") && strcmp(meta.unit, "g") ...
              && meta.factor == 1 && meta.channels == 1 && meta.npts == 4 ...
              && strcmp(meta.station, "") && strcmp(meta.station_name, "Test Station, Array #9") ...
              && strcmp(meta.event, "Synthetic Event 2003-01-02") && strcmp(meta.event_time, "") ...
              && strcmp(meta.component, "180") && meta.azimuth == 180 ...
              && isequal(meta.header, at2Head));

% --- Files that break them ---------------------------------------------------------
function text = replace_line(text, k, line)
  lines = strsplit(text, "\n");
  lines{k} = line;
  text = strjoin(lines, "\n");
end
function text = first_lines(text, n)
  lines = strsplit(text, "\n");
  text = [strjoin(lines(1:n), "\n") "\n"];
end

velocityOnly = cosmos_block(vel1);
counts = acc1;
counts.units = "counts";
counts.code = 50;
furlongs = acc1;
furlongs.units = "furlongs";
badDt = acc1;
badDt.dt = -0.5;
longDt = acc1;
longDt.dt = 1;                   % 12 s, but approx 0 secs
extraValue = acc1;
extraValue.data{2} = [extraValue.data{2} "   1.00000"];
badValue = acc1;
badValue.data{2} = strrep(badValue.data{2}, "   3.14159", "   3.1x159");
blankField = acc1;
blankField.data{2} = strrep(blankField.data{2}, "   3.14159", "          ");
tooLarge = acc1;
tooLarge.data{2} = strrep(tooLarge.data{2}, "   3.14159", "   1.0E999");
badFormat = acc1;
badFormat.format = "(8Q10.5)";
slashFormat = acc1;
slashFormat.format = "(8F10.5/)";
hugeFormat = acc1;
hugeFormat.format = "(9999(9999F1.0))";
shortData = acc1;
shortData.data = shortData.data(1);
% Line numbers in a block: 1-13 text, 14 integer count, 15-24 integers,
% 25 real count, 26-42 reals, 43 comment count, 44-45 comments, 46 data header,
% 47-48 data, 49 End-of-data.
% {identifier, message pattern, text}
malformed = {
  "kavrimo:readFormat", "is of no record format read here", ""
  "kavrimo:readFormat", "is of no record format read here", ["just some text" nl "1 2 3" nl]
  "kavrimo:readFormat", "is of no record format read here", char([0 1 2 255 10 13 200])
  "kavrimo:readHeader", "ends the file before its integer-header count line", first_lines(oneChannel, 13)
  "kavrimo:readHeader", "line 14 .* Integer-header values follow", replace_line(oneChannel, 14, "100 integers")
  "kavrimo:readHeader", "line 14 .* take 10 lines, not 9", replace_line(oneChannel, 14, " 100 Integer-header values follow on   9 lines, Format= (10I8)")
  "kavrimo:readHeader", "line 14 .* Fortran format '\\(10I8.2\\)'", replace_line(oneChannel, 14, " 100 Integer-header values follow on  10 lines, Format= (10I8.2)")
  "kavrimo:readCount", "after 60 of the 100 values of the integer header \\(from line 15\\)", first_lines(oneChannel, 20)
  "kavrimo:readValue", "line 15 .* holds '-99x' in columns 9-16", replace_line(oneChannel, 15, sprintf("%8d%8s%8d%s", 2, "-99x", 3, repmat("    -999", 1, 7)))
  "kavrimo:readValue", "line 15 .* holds 1.5 in columns 1-8, integer 1 .* not an integer", replace_line(oneChannel, 15, sprintf("%8s%8d%8d%s", "1.5", 1, 3, repmat("    -999", 1, 7)))
  "kavrimo:readValue", "line 26 .* holds '1.2.3' in columns 1-13", replace_line(oneChannel, 26, [sprintf("%13s", "1.2.3") repmat("      -999.00", 1, 5)])
  "kavrimo:readHeader", "line 25 .* Real-header values follow", replace_line(oneChannel, 25, "")
  "kavrimo:readHeader", "line 43 .* Comment line", replace_line(oneChannel, 43, "two comments")
  "kavrimo:readHeader", "line 45 .* does not start with '\\|'", replace_line(oneChannel, 45, "no bar")
  "kavrimo:readHeader", "line 46 .*NPTS acceleration pts", replace_line(oneChannel, 46, "12 acceleration pts")
  "kavrimo:readHeader", "line 46 .* Fortran format '\\(8Q10.5\\)'", cosmos_block(badFormat)
  "kavrimo:readHeader", "line 46 .* Fortran format '\\(8F10.5/\\)'", cosmos_block(slashFormat)
  "kavrimo:readHeader", "line 46 .* Fortran format '\\(9999\\(9999F1.0\\)\\)'", cosmos_block(hugeFormat)
  "kavrimo:readHeader", "line 1 .* real 62, the sample interval in ms, is -500", cosmos_block(badDt)
  "kavrimo:readHeader", "line 46 .* approx 0 secs, but its 12 samples at dt = 1 s \\(real 62\\) last 12 s", cosmos_block(longDt)
  "kavrimo:readQuantity", "line 1 .* raw counts", cosmos_block(counts)
  "kavrimo:readUnit", "line 46 .* unit 'furlongs'", cosmos_block(furlongs)
  "kavrimo:readValue", "line 48 .* holds '3.1x159' in columns 1-10", cosmos_block(badValue)
  "kavrimo:readValue", "line 48 .* holds a blank field before '-2.71828' in columns 11-20", cosmos_block(blankField)
  "kavrimo:readValue", "line 48 .* value 9 of the acceleration samples, '1.0E999' in columns 1-10, which is too large", cosmos_block(tooLarge)
  "kavrimo:readCount", "line 48 .* more than the 12 values", cosmos_block(extraValue)
  "kavrimo:readCount", "after 8 of the 12 values of the acceleration samples \\(from line 47\\)", first_lines(oneChannel, 47)
  "kavrimo:readCount", "line 48 .* holds text \\('End-of-dat'\\), not the rest of the acceleration samples: they end there after 8 values", cosmos_block(shortData)
  "kavrimo:readHeader", "line 51 .* should start a channel's text header", [oneChannel nl "garbage" nl]
  "kavrimo:readQuantity", "holds no acceleration channel", velocityOnly
  "kavrimo:readQuantity", "line 1 .* is not an UNCORRECTED or CORRECTED ACCELEROGRAM .*: '3 VELOCITY'", join_lines([{"3 VELOCITY"}; smcLines(2:end)])
  "kavrimo:readHeader", "line 18 .* sampling rate 0 \\(real 2\\), which is not positive", join_lines([smcLines(1:17); {strrep(smcLines{18}, "2.0000000E+02", "0.0000000E+00")}; smcLines(19:end)])
  "kavrimo:readUneven", "line 18 .* unevenly sampled", join_lines([smcLines(1:17); {strrep(smcLines{18}, "2.0000000E+02", "1.7000000E+38")}; smcLines(19:end)])
  "kavrimo:readHeader", "ends the file inside its 2 comment lines", join_lines(smcLines(1:28))
  "kavrimo:readHeader", "line 29 .* does not start with '\\|'", join_lines([smcLines(1:28); {"no bar"}; smcLines(30:end)])
  "kavrimo:readCount", "after 8 of the 10 values of the samples \\(from line 30\\)", join_lines(smcLines(1:end - 1))
  "kavrimo:readValue", "line 32 .* holds '1,5'", join_lines([smcLines; {"1,5"}])
  "kavrimo:readValue", "line 30 .* holds '1.2abc' in columns 11-20", join_lines([smcLines(1:29); {strrep(smcLines{30}, "    0.0010", "    1.2abc")}; smcLines(31:end)])
  "kavrimo:readHeader", "line 13 .* ends at column 20, inside the 8 fields of 10 columns", join_lines([smcLines(1:12); {"         1         2"}; smcLines(14:end)])
  "kavrimo:readQuantity", "line 3 .* names no acceleration", join_lines([at2Head(1:2); {"VELOCITY TIME SERIES IN UNITS OF CM/S"}; at2Lines(4:end)])
  "kavrimo:readCount", "holds 3 values, but its NPTS is 4", join_lines([at2Head; {"  .1000E-01 -.2500E+00"; "  1.0"}])
  "kavrimo:readValue", "line 7 .* holds 'abc'", join_lines([at2Lines; {"abc"}])
  "kavrimo:readValue", "line 6 .* holds '-7\\?'", join_lines([at2Head; {"  .1000E-01 -.2500E+00"; ["  1.0 -7" char(233)]}])
  "kavrimo:readHeader", "line 4 .* gives no NPTS and DT", join_lines([at2Head(1:3); {"NPTS= 4, DT= abc"}; at2Lines(5:end)])
};for k = 1:rows(malformed)
  [identifier, pattern, text] = malformed{k, :};
  path = write_file(folder, sprintf("bad%d.dat", k), text);
  expect_error(sprintf("rejects bad%d.dat: %s", k, pattern), identifier, pattern, path);
end

% --- Real files of every format, broken here ----------------------------------------
records = fullfile(getenv("KAVRIMO_TEST_DIR"), "..", "data", "records");
function L = real_lines(path)
  text = strrep(fileread(path), "\r\n", "\n");
  text = regexprep(text, "\x1A+$", "");
  L = strsplit(text, "\n", "CollapseDelimiters", false)';
  if (isempty(L{end}))
    L(end) = [];
  end
end
% Columns first-last of line k of L replaced by text, right-justified.
function L = set_cols(L, k, first, last, text)
  line = L{k};
  line(end + 1:last) = " ";
  line(first:last) = sprintf("%*s", last - first + 1, text);
  L{k} = line;
end
function L = set_line(L, k, text)
  L{k} = text;
end
% {file, first data line, its second field's columns (free format: []),
%  the header made to count 10 more samples than there are, and a header
%  field out of range with the message it gets}
broken = {
  "peer/RSN763_LOMAP_GIL067.AT2", 5, [], ...
    @(L) set_line(L, 4, "NPTS=   8009, DT=   .0050 SEC,"), ...
    @(L) set_line(L, 4, "NPTS=   7999, DT=   -.0050 SEC,"), "line 4 .* DT, which must be positive"
  "smc/0111b.smc", 36, [11 20], ...
    @(L) set_cols(L, 14, 1, 10, "6012"), ...
    @(L) set_cols(L, 18, 16, 30, "-0.2000000E+03"), "line 18 .* sampling rate -200 \\(real 2\\)"
  "cosmos/CE23837.V1C", 46, [10 18], ...
    @(L) set_cols(L, 45, 1, 8, "13410"), ...
    @(L) set_cols(L, 36, 14, 26, "0.000000"), "line 1 .* real 62, the sample interval in ms, is 0"
  "dmg/CE58667.V2", 47, [11 20], ...
    @(L) set_cols(set_cols(L, 46, 1, 6, "7510"), 29, 21, 25, "7510"), ...
    @(L) set_cols(L, 40, 41, 50, ".0200000"), "line 46 .* \\.010 s apart, but real 61 gives dt = 0.02 s"
  "dmg/CE89146.V1", 29, [10 18], ...
    @(L) set_cols(set_cols(L, 28, 1, 6, "13210"), 15, 56, 60, "13210"), ...
    @(L) set_cols(L, 28, 1, 6, "13201"), "line 28 .* counts 13201 samples, but integer 28"
  "renadic/huara0911131.v1", 28, [8 14], ...
    @(L) set_cols(L, 15, 56, 60, "5681"), ...
    @(L) set_cols(L, 21, 21, 30, "56.710"), "line 28 .* not equally spaced"
  "knet/CHB0021412312349.EW", 18, [10 18], ...
    @(L) set_line(L, 12, "Duration Time(s)  68.1"), ...
    @(L) set_line(L, 11, "Sampling Freq(Hz) 0Hz"), "line 11 .* sampling rate '0Hz'"
  "kiknet/NGNH311106302345.EW1", 18, [10 18], ...
    @(L) set_line(L, 12, "Duration Time(s)  120.1"), ...
    @(L) set_line(L, 13, "Dir.              7"), "line 13 .* direction '7'"
  "esm/HL.DLFA..HNE.D.20190728.160908.C.ACC.ASC", 65, [], ...
    @(L) set_line(L, 30, "NDATA: 13886"), ...
    @(L) set_line(L, 29, "SAMPLING_INTERVAL_S: -0.005"), "line 29 .* sample interval -0.005 s"
  "geonet/20180212_211557_WPWS_20.V2A", 27, [9 16], ...
    @(L) set_cols(L, 20, 25, 32, "5810"), ...
    @(L) set_cols(L, 23, 41, 48, "0.0000"), "line 23 .* sample interval 0 s"
  "cwb/1-EAS.dat", 23, [11 20], ...
    @(L) set_line(L, 15, "#RecordLength(sec): 120.2"), ...
    @(L) set_line(L, 16, "#SampleRate(Hz): -50"), "line 16 .* sample rate '-50'"
};
function text = joined(L, ending)
  text = [strjoin(reshape(L, 1, []), ending) ending];
end
for k = 1:rows(broken)
  [name, data, field, longer, outOfRange, rangePattern] = broken{k, :};
  L = real_lines(fullfile(records, name));
  [reference, referenceDt] = kavrimo_read(write_file(folder, "lf.txt", joined(L, nl)), "all");
  [crlf, crlfDt] = kavrimo_read(write_file(folder, "crlf.txt", [joined(L, "\r\n") char(26 * ones(1, 7))]), "all");
  kavrimo_case([name ": LF and CR LF with Ctrl-Z padding read alike"], isequal(crlf, reference) && isequal(crlfDt, referenceDt));
  cases = {"kavrimo:readCount", sprintf("line %d", data + 2), L(1:data + 2)
           "kavrimo:read(Count|Header)", "line \\d+", longer(L)
           "kavrimo:readValue", sprintf("line %d .* holds '1.2abc'", data + 1), L
           "kavrimo:read(Header|Uneven)", rangePattern, outOfRange(L)};
  if (isempty(field))
    cases{3, 3}{data + 1} = regexprep(L{data + 1}, "\\S+\\s*$", "1.2abc");
  else
    cases{3, 2} = sprintf("line %d .* holds '1.2abc' in columns %d-%d", data + 1, field);
    cases{3, 3} = set_cols(L, data + 1, field(1), field(2), "1.2abc");
  end
  titles = {"truncated inside its data", "a count 10 above its samples", "letters in a field", "a header field out of range"};
  for j = 1:rows(cases)
    path = write_file(folder, "broken.txt", joined(cases{j, 3}, "\r\n"));
    try
      kavrimo_read(path, "all");
      kavrimo_case(sprintf("%s, %s: refused", name, titles{j}), false, "read");
    catch err
      kavrimo_case(sprintf("%s, %s: %s", name, titles{j}, err.message), ...
                    ! isempty(regexp(err.identifier, ["^" cases{j, 1} "$"], "once")) ...
                    && ! isempty(regexp(err.message, cases{j, 2}, "once")) && ! isempty(strfind(err.message, path)), ...
                    err.identifier);
    end
  end
end

% A header line that breaks its format, in a real file: the readers look at
% all lines at once and at each line only to name the one at fault.
% {file, line, its new text or the columns of it kept, identifier, message pattern}
headerFaults = {
  "esm/HL.DLFA..HNE.D.20190728.160908.C.ACC.ASC", 42, "BASELINE CORRECTION", ...
    "kavrimo:readHeader", "line 42 .* should read 'KEY: value'"
  "dmg/CE58667.V2", 28, 40, ...
    "kavrimo:readHeader", "line 28 .* ends at column 40, inside the 16 fields of 5 columns"
  "geonet/20180212_211557_WPWS_20.V2A", 22, 56, ...
    "kavrimo:readHeader", "line 22 .* ends at column 56, inside the 10 fields of 8 columns"
};
for k = 1:rows(headerFaults)
  [name, line, fault, identifier, pattern] = headerFaults{k, :};
  L = real_lines(fullfile(records, name));
  if (ischar(fault))
    L{line} = fault;
  else
    L{line} = L{line}(1:fault);
  end
  path = write_file(folder, "fault.txt", joined(L, nl));
  expect_error(sprintf("%s with a broken header line: %s", name, pattern), identifier, pattern, path);
end

% Real CSMIP and RENADIC files cut where their header blocks end, before the
% data line or the samples: refused, naming the file's last line.
% {file, lines kept, identifier, message pattern}
headerOnly = {
  "dmg/CE58667.V2", 45, "kavrimo:readHeader", "line 45 .* should read 'N points of accel data"
  "dmg/CE89146.V1", 27, "kavrimo:readCount", "line 27 .* ends the file after 0 of the 26400 values"
  "renadic/huara0911131.v1", 27, "kavrimo:readCount", "line 27 .* ends the file after 0 of the 11342 values"
};
for k = 1:rows(headerOnly)
  [name, kept, identifier, pattern] = headerOnly{k, :};
  L = real_lines(fullfile(records, name));
  path = write_file(folder, "header_only.txt", joined(L(1:kept), nl));
  expect_error(sprintf("%s cut after its header blocks: %s", name, pattern), identifier, pattern, path);
end

% Every factor, interval and count the header gives must be positive and
% finite: one bad value per format, in its real file, refused naming its line.
% {file, the header broken, identifier, message pattern}
hugeFactor = ["Scale Factor      " repmat("9", 1, 310) "(gal)/1"];
badValues = {
  "knet/CHB0021412312349.EW", @(L) set_line(L, 14, "Scale Factor      0(gal)/8223790"), ...
    "kavrimo:readHeader", "line 14 .* scale factor '0\\(gal\\)/8223790', which is not a positive, finite"
  "knet/CHB0021412312349.NS", @(L) set_line(L, 14, "Scale Factor      7845(gal)/0"), ...
    "kavrimo:readHeader", "line 14 .* scale factor '7845\\(gal\\)/0', which is not a positive, finite"
  "knet/CHB0021412312349.UD", @(L) set_line(L, 14, hugeFactor), ...
    "kavrimo:readHeader", "line 14 .* which is not a positive, finite"
  "kiknet/NGNH311106302345.EW1", @(L) set_line(L(1:17), 12, "Duration Time(s)  0"), ...
    "kavrimo:readCount", "line 12 .* a channel that holds no samples"
  "peer/RSN763_LOMAP_GIL067.AT2", @(L) set_line(L(1:4), 4, "NPTS=      0, DT=   .0050 SEC,"), ...
    "kavrimo:readCount", "line 4 .* a channel that holds no samples"
  "smc/0111b.smc", @(L) set_cols(L, 18, 16, 30, "0.1000000E-319"), ...
    "kavrimo:readHeader", "line 18 .* sample interval Inf s"
  "cosmos/CE23837.V1C", @(L) set_cols(L, 36, 14, 26, "-5.000000"), ...
    "kavrimo:readHeader", "line 1 .* real 62, the sample interval in ms, is -5"
  "dmg/CE58667.V2", @(L) set_cols(set_cols(L, 40, 41, 50, ".0000000"), 46, 1, 50, "7500 points of accel data equally spaced at  .000"), ...
    "kavrimo:readHeader", "line 46 .* sample interval 0 s"
  "dmg/CE89146.V1", @(L) set_cols(L, 28, 1, 40, "13200 Accelerogram points at 0 pts/sec"), ...
    "kavrimo:readHeader", "line 28 .* sample interval Inf s"
  "renadic/huara0911131.v1", @(L) set_cols(L, 21, 21, 30, "0.000"), ...
    "kavrimo:readHeader", "line 21 .* record length 0 s \\(real 3\\) for 5671 samples"
  "esm/HL.DLFA..HNE.D.20190728.160908.C.ACC.ASC", @(L) set_line(L, 29, "SAMPLING_INTERVAL_S: NaN"), ...
    "kavrimo:readHeader", "line 29 .* sample interval NaN s"
  "esm/20101114230825_3104_ap_RawAcc_E.asc", @(L) set_line(L(1:64), 30, "NDATA: 0"), ...
    "kavrimo:readCount", "line 30 .* a channel that holds no samples"
  "geonet/20180212_211557_WPWS_20.V2A", @(L) set_cols(L, 23, 41, 48, "-0.0050"), ...
    "kavrimo:readHeader", "line 23 .* sample interval -0.005 s"
  "cwb/1-EAS.dat", @(L) set_line(L, 16, "#SampleRate(Hz): Inf"), ...
    "kavrimo:readHeader", "line 16 .* sample rate 'Inf'"
  "cwb/1-EAS.dat", @(L) set_line(L(1:22), 15, "#RecordLength(sec): 0"), ...
    "kavrimo:readCount", "line 15 .* a channel that holds no samples"
};
for k = 1:rows(badValues)
  [name, breakIt, identifier, pattern] = badValues{k, :};
  path = write_file(folder, sprintf("bad_value%d.txt", k), joined(breakIt(real_lines(fullfile(records, name))), nl));
  expect_error(sprintf("%s with a bad header value: %s", name, pattern), identifier, pattern, path);
end

% --- Names and channels that cannot be read -----------------------------------------
good = fullfile(folder, "good2.v2c");
fifo = fullfile(folder, "fifo");
hasFifo = system(sprintf("mkfifo '%s'", fifo)) == 0;
% {name, arguments, identifier, message pattern}
badCalls = {
  "a number",              {3},                                "kavrimo:readPath", "character row vector"
  "a cell",                {{good}},                           "kavrimo:readPath", "character row vector"
  "a char matrix",         {[good; good]},                     "kavrimo:readPath", "character row vector"
  "an empty name",         {""},                               "kavrimo:readOpen", "no regular file"
  "a folder",              {folder},                           "kavrimo:readOpen", "no regular file"
  "a missing file",        {fullfile(folder, "missing.v2c")},  "kavrimo:readOpen", "no regular file"
  "channel 0",             {good, 0},                          "kavrimo:readChannel", "positive integer"
  "channel 1.5",           {good, 1.5},                        "kavrimo:readChannel", "positive integer"
  "channel NaN",           {good, NaN},                        "kavrimo:readChannel", "positive integer"
  "channel [1 2]",         {good, [1 2]},                      "kavrimo:readChannel", "positive integer"
  "channel '1'",           {good, "1"},                        "kavrimo:readChannel", "positive integer"
  "channel 4 of 3",        {good, 4},                          "kavrimo:readChannel", "has 3 acceleration channel\\(s\\), not 4"
  "channel 2 of an SMC",   {fullfile(folder, "good.smc"), 2},  "kavrimo:readChannel", "has 1 acceleration channel\\(s\\), not 2"
  "channel 2 of an AT2",   {fullfile(folder, "good.txt"), 2},  "kavrimo:readChannel", "has 1 acceleration channel\\(s\\), not 2"
};
if (hasFifo)
  badCalls(end + 1, :) = {"a FIFO (would block)", {fifo}, "kavrimo:readOpen", "no regular file"};
end
for k = 1:rows(badCalls)
  [name, callArgs, identifier, pattern] = badCalls{k, :};
  expect_error(["rejects " name], identifier, pattern, callArgs{:});
end

confirm_recursive_rmdir(false, "local");
rmdir(folder, "s");
kavrimo_case("summary");
