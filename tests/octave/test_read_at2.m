% kavrimo_read_at2 on small .AT2 files that the test writes itself: files that
% follow the format, and one file for each way of breaking it.
addpath(getenv("KAVRIMO_TEST_DIR"));
kavrimo_test_setup();

function path = write_file(folder, name, text)
  path = fullfile(folder, name);
  fid = fopen(path, 'w');
  fwrite(fid, text, 'char');
  fclose(fid);
end

% expect_error(NAME, IDENTIFIER, PATTERN, ARGS...): kavrimo_read_at2(ARGS...)
% raises IDENTIFIER with a message matching PATTERN.
function expect_error(name, identifier, pattern, varargin)
  try
    kavrimo_read_at2(varargin{:});
    kavrimo_case(name, false, ["no error; expected " identifier]);
  catch err
    kavrimo_case(name, strcmp(err.identifier, identifier) && ! isempty(regexp(err.message, pattern, "once")), ...
                  sprintf("%s: %s", err.identifier, err.message));
  end
end

function remove_folder(folder)
  confirm_recursive_rmdir(false, 'local');
  rmdir(folder, 's');
end

folder = tempname();
mkdir(folder);

title = 'PEER NGA STRONG MOTION DATABASE RECORD';
event = 'SYNTHETIC EVENT 01/02/03, TEST STATION, 090';
unit = 'ACCELERATION TIME SERIES IN UNITS OF G';
nl = sprintf('\n');

% --- Files that follow the format --------------------------------------------
% {name, text, expected record, expected dt}
wellFormed = {
  'keyword form, last line partial', ...
  [title nl event nl unit nl 'NPTS=    7, DT=   .0100 SEC' nl ...
   '  .2803E-03  .2565E-03 -.1234E-02  .1000E+01  -0.5' nl ...
   '  1.25E-3 7' nl], ...
  [.2803E-03; .2565E-03; -.1234E-02; .1000E+01; -0.5; 1.25E-3; 7], .0100
  'older numbers-first form', ...
  [title nl event nl unit nl '    3    0.0050    NPTS, DT' nl '1.0 -2.0 3.0' nl], ...
  [1; -2; 3], 0.005
  'CRLF line ends, tabs, blank lines at the end', ...
  strrep([title nl event nl unit nl 'NPTS=2, DT=0.02 SEC' nl sprintf('\t1e-2\t+2E+0') nl nl '   ' nl], ...
         nl, sprintf('\r\n')), ...
  [1e-2; 2], 0.02
  'lower-case keywords, no comma, no trailing newline', ...
  [title nl event nl unit nl 'npts= 1 dt= 5E-3' nl '0.125'], 0.125, 5e-3
  'a Fortran D exponent, trailing Ctrl-Z bytes', ...
  [title nl event nl unit nl 'NPTS= 2, DT= .01' nl '1.5D-03 -2d1' nl char([26 26 26])], [1.5e-3; -20], 0.01
};
for k = 1:rows(wellFormed)
  [name, text, expected, expectedDt] = wellFormed{k, :};
  path = write_file(folder, sprintf('good%d.AT2', k), text);
  [record, dt, header] = kavrimo_read_at2(path);
  % Values parsed as the nearest double, exactly as the literals above.
  kavrimo_case(["reads: " name], isequal(size(record), [numel(expected), 1]) && isa(record, "double") ...
                && isequal(record, expected) && isa(dt, "double") && isequal(dt, expectedDt) ...
                && isequal(header(1:3), {title; event; unit}) && isequal(size(header), [4, 1]));
end

% --- Files that break it -------------------------------------------------------
head3 = [title nl event nl unit nl];
% {identifier, message pattern, text}
malformed = {
  'kavrimo:at2Header', 'fewer than the four header lines', ''
  'kavrimo:at2Header', 'fewer than the four header lines', [title nl event nl unit]
  'kavrimo:at2Header', 'fewer than the four header lines', head3
  'kavrimo:at2NptsDt', 'line 4 .* gives no NPTS and DT', [head3 nl '1 2 3' nl]
  'kavrimo:at2NptsDt', 'line 4 .* gives no NPTS and DT', [head3 '1.0 2.0 3.0' nl]
  'kavrimo:at2NptsDt', 'line 4 .* gives no NPTS and DT', [head3 'NPTS= , DT= .01 SEC' nl]
  'kavrimo:at2NptsDt', 'line 4 .* gives no NPTS and DT', [head3 'NPTS= 3' nl '1 2 3' nl]
  'kavrimo:at2NptsDt', 'line 4 .* gives no NPTS and DT', [head3 'NPTS= -3, DT= .01' nl '1 2 3' nl]
  'kavrimo:at2NptsDt', 'line 4 .* gives no NPTS and DT', [head3 'NPTS= 2.5, DT= .01' nl '1 2' nl]
  'kavrimo:at2NptsDt', 'line 4 .* gives no NPTS and DT', [head3 'NPTS= 3, DT= abc' nl '1 2 3' nl]
  'kavrimo:at2NptsDt', 'must be positive and finite, not 0.000', [head3 'NPTS= 1, DT= 0.000' nl '1' nl]
  'kavrimo:at2NptsDt', 'must be positive and finite, not -.01', [head3 'NPTS= 1, DT= -.01' nl '1' nl]
  'kavrimo:at2NptsDt', 'must be positive and finite, not 1E999', [head3 'NPTS= 1, DT= 1E999' nl '1' nl]
  'kavrimo:at2Count', 'holds 3 values, but its NPTS is 4', [head3 'NPTS= 4, DT= .01' nl '1 2' nl '3' nl]
  'kavrimo:at2Count', 'holds 3 values, but its NPTS is 2', [head3 'NPTS= 2, DT= .01' nl '1 2 3' nl]
  'kavrimo:at2Count', 'holds 0 values, but its NPTS is 2', [head3 'NPTS= 2, DT= .01' nl]
  'kavrimo:at2Count', 'line 4 .* a channel that holds no samples', [head3 'NPTS= 0, DT= .01 SEC']
  'kavrimo:at2Value', 'line 6 .* holds ''abc''', [head3 'NPTS= 3, DT= .01' nl '1 2' nl '3 abc' nl]
  'kavrimo:at2Value', 'line 5 .* holds ''NaN''', [head3 'NPTS= 2, DT= .01' nl '1 NaN' nl]
  'kavrimo:at2Value', 'line 5 .* holds ''-Inf''', [head3 'NPTS= 2, DT= .01' nl '-Inf 1' nl]
  'kavrimo:at2Value', 'holds ''1.0.0''', [head3 'NPTS= 1, DT= .01' nl '1.0.0' nl]
  'kavrimo:at2Value', 'holds ''1,5''', [head3 'NPTS= 1, DT= .01' nl '1,5' nl]
  'kavrimo:at2Value', 'holds ''0x10''', [head3 'NPTS= 1, DT= .01' nl '0x10' nl]
  'kavrimo:at2Value', 'holds ''2E''', [head3 'NPTS= 1, DT= .01' nl '2E' nl]
  'kavrimo:at2Value', 'holds ''x23456789012345678901234...''', [head3 'NPTS= 1, DT= .01' nl 'x23456789012345678901234567890' nl]
  'kavrimo:at2Value', 'holds ''\.''', [head3 'NPTS= 1, DT= .01' nl '.' nl]
  'kavrimo:at2Value', 'value 2 .* too large for a double', [head3 'NPTS= 2, DT= .01' nl '1 1E400' nl]
};
for k = 1:rows(malformed)
  [identifier, pattern, text] = malformed{k, :};
  path = write_file(folder, sprintf('bad%d.AT2', k), text);
  expect_error(sprintf("rejects bad%d.AT2: %s", k, pattern), identifier, pattern, path);
end

% --- Names that are not a readable file ---------------------------------------
% name, argument, identifier, message pattern
badNames = {
  "a number",             3,                                  "kavrimo:at2Path", "character row vector"
  "a cell",               {path},                             "kavrimo:at2Path", "character row vector"
  "a char matrix",        [path; path],                       "kavrimo:at2Path", "character row vector"
  "an empty name",        "",                                 "kavrimo:at2Open", "no regular file"
  "a folder",             folder,                             "kavrimo:at2Open", "no regular file"
  "a missing file",       fullfile(folder, "missing.AT2"),    "kavrimo:at2Open", "no regular file"
};
for k = 1:rows(badNames)
  [name, argument, identifier, pattern] = badNames{k, :};
  expect_error(["rejects " name], identifier, pattern, argument);
end

remove_folder(folder);
kavrimo_case("summary");
