function [record, dt, header] = kavrimo_read_at2(file)
%KAVRIMO_READ_AT2 Read a ground-motion record in the PEER NGA .AT2 format.
%   [record, dt] = kavrimo_read_at2(file) reads the file named file and returns
%   its acceleration samples as a column vector, in g (the unit the format
%   stores), and its time step dt, in seconds.
%
%   [record, dt, header] = kavrimo_read_at2(file) also returns the four
%   header lines as a 4x1 cell array of character rows.
%
%   The format: four header lines (title; event, date and station;
%   quantity and unit; NPTS and DT), then NPTS acceleration values, several
%   to a line, separated by blanks. The fourth line reads either
%       NPTS=  3000, DT=   .0100 SEC
%   or, in older files,
%       3000   0.0100   NPTS, DT
%
%   The file is opened as a regular file and read as text; nothing in it is run.
%   A file that does not follow the format raises an error, identified by:
%       kavrimo:at2Path    file (the name) is not a character row vector
%       kavrimo:at2Open    no regular file of that name, or it cannot be read
%       kavrimo:at2Header  fewer than four header lines
%       kavrimo:at2NptsDt  the fourth line gives no NPTS and DT, or DT is
%                          not positive
%       kavrimo:at2Value   a token after the header is not a finite decimal
%                          number (the message gives its line)
%       kavrimo:at2Count   the number of values differs from NPTS
%
%   Example:
%       [record, dt] = kavrimo_read_at2('record.AT2');
%       periods = 0:0.01:4;
%       sa = kavrimo(record, dt, periods, 0.05);   % in g
%
%   See also kavrimo.

  if isa(file, 'string')
    file = char(file);
  end
  if ~ischar(file) || ~(isrow(file) || isempty(file))
    error('kavrimo:at2Path', 'kavrimo_read_at2: file must be a character row vector');
  end
  % Only a regular file: a directory, a FIFO or a device would fail or block.
  if isempty(file) || ~isfile(file)
    error('kavrimo:at2Open', 'kavrimo_read_at2: no regular file at ''%s''', file);
  end
  [fid, message] = fopen(file, 'r');
  if fid < 0
    error('kavrimo:at2Open', 'kavrimo_read_at2: cannot open ''%s'': %s', file, message);
  end
  text = fread(fid, [1, Inf], '*char');
  fclose(fid);

  % The header: four lines, the last of which may end the file.
  breaks = find(text == sprintf('\n'), 4);
  if numel(breaks) < 3 || (numel(breaks) == 3 && breaks(3) == numel(text))
    error('kavrimo:at2Header', ...
          'kavrimo_read_at2: ''%s'' has fewer than the four header lines', file);
  end
  if numel(breaks) == 3
    breaks(4) = numel(text) + 1;
  end
  starts = [1, breaks(1:3) + 1];
  header = cell(4, 1);
  for k = 1:4
    header{k} = strtrim(text(starts(k):breaks(k) - 1));
  end
  body = text(breaks(4) + 1:end);

  number = '[+-]?(\d+\.?\d*|\.\d+)([Ee][+-]?\d+)?';
  nptsDt = regexpi(header{4}, ['^NPTS\s*=\s*(\d+)\s*,?\s*DT\s*=\s*(', number, ')'], 'tokens', 'once');
  if isempty(nptsDt)
    nptsDt = regexpi(header{4}, ['^(\d+)\s+(', number, ')\s+NPTS\s*,?\s*DT'], 'tokens', 'once');
  end
  if isempty(nptsDt)
    error('kavrimo:at2NptsDt', ...
          'kavrimo_read_at2: line 4 of ''%s'' gives no NPTS and DT: ''%s''', file, header{4});
  end
  npts = str2double(nptsDt{1});
  dt = str2double(nptsDt{2});
  if ~(dt > 0 && isfinite(dt))
    error('kavrimo:at2NptsDt', ...
          'kavrimo_read_at2: DT on line 4 of ''%s'' must be positive and finite, not %s', file, nptsDt{2});
  end

  % The first token after the header that is not a decimal number, if any.
  bad = regexp(body, ['(?:^|(?<=\s))(?!', number, '(?:\s|$))\S+'], 'once', 'start');
  if ~isempty(bad)
    line = 4 + 1 + sum(body(1:bad) == sprintf('\n'));
    token = regexp(body(bad:end), '^\S+', 'once', 'match');
    if numel(token) > 24
      token = [token(1:24), '...'];
    end
    error('kavrimo:at2Value', ...
          'kavrimo_read_at2: line %d of ''%s'' holds ''%s'', which is not a number', ...
          line, file, token);
  end
  [record, count, message] = sscanf(body, '%f');
  if ~isempty(message)
    error('kavrimo:at2Value', 'kavrimo_read_at2: value %d of ''%s'' cannot be read: %s', ...
          count + 1, file, message);
  end
  record = reshape(record, [], 1);
  % A value too large for a double reads as Inf.
  bad = find(~isfinite(record), 1);
  if ~isempty(bad)
    error('kavrimo:at2Value', ...
          'kavrimo_read_at2: value %d of ''%s'' is too large for a double', bad, file);
  end
  if numel(record) ~= npts
    error('kavrimo:at2Count', ...
          'kavrimo_read_at2: ''%s'' holds %d values, but its NPTS is %s', ...
          file, numel(record), nptsDt{1});
  end
end
