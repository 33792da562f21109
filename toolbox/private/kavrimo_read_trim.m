function text = kavrimo_read_trim(text)
%KAVRIMO_READ_TRIM A character row, or each of a cell array of them, without its leading and trailing blanks.
%   text = kavrimo_read_trim(text) is strtrim(text) (white space and NUL
%   bytes removed at both ends) by one regular expression: Octave's strtrim
%   is an M-file several times slower, and the readers trim every header
%   field they return.
  text = regexprep(text, '^[\s\x00]+|[\s\x00]+$', '');
end
