% kavrimo_read_mex in Octave itself, through kavrimo_read: what the stand-in
% cannot show, a name outside ASCII (Octave's char is UTF-8 bytes) reaching
% the file, the outputs' classes and shapes, and the reading's errors by
% identifier with the message as kavrimo_read's own.
addpath(getenv("KAVRIMO_TEST_DIR"));
kavrimo_test_setup("private");

folder = tempname();
mkdir(folder);
text = sprintf("T\nEV, 1/2/3, ST, 90\nACCELERATION IN UNITS OF G\nNPTS= 3, DT= .01\n.1 -.2 .3\n");
name = fullfile(folder, "r\xc3\xa9cord_\xe2\x82\xac.AT2");
fid = fopen(name, "w");
fputs(fid, text);
fclose(fid);

[values, table, chars, pieces] = kavrimo_read_mex(uint8(name));
kavrimo_case("the outputs: a column, a 1 x 18 table, character codes and their lengths as rows", ...
              isequal(values, [0.1; -0.2; 0.3]) && isequal(size(table), [1 18]) ...
              && isrow(chars) && isrow(pieces) && sum(pieces) == numel(chars) ...
              && strcmp(char(chars(1:pieces(1))), "AT2"));
[record, dt, meta] = kavrimo_read(name);
kavrimo_case("a UTF-8 name through kavrimo_read", isequal(record, values) && dt == 0.01 ...
              && strcmp(meta.station_name, "1/2/3, ST") && isequal(size(meta.header), [4 1]));

try
  kavrimo_read(fullfile(folder, "missing.AT2"));
  err = struct("identifier", "", "message", "no error");
catch err
end
kavrimo_case("no such file: kavrimo_read's own message, without the module's name", ...
              strcmp(err.identifier, "kavrimo:readOpen") ...
              && strncmp(err.message, "kavrimo_read: no regular file at", 32), err.message);
kavrimo_expect_error("a folder", "kavrimo:readOpen", "no regular file", @() kavrimo_read(folder));
kavrimo_expect_error("the name as char", "kavrimo:path", "uint8", @() kavrimo_read_mex(name));
delete(name);
rmdir(folder);
kavrimo_case("summary");
