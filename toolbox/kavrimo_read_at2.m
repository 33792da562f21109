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
%   The file is opened as a regular file and read once by the compiled
%   reader that kavrimo_read uses (the same reader of the format). Nothing
%   in the file is run.
%   A file that does not follow the format raises an error, identified by:
%       kavrimo:at2Path    file (the name) is not a character row vector
%       kavrimo:at2Open    no regular file of that name, or it cannot be read
%       kavrimo:at2Header  fewer than four header lines, or line 3 names
%                          velocity, displacement or a unit that is not one
%                          of acceleration
%       kavrimo:at2NptsDt  the fourth line gives no NPTS and DT, or DT is
%                          not positive
%       kavrimo:at2Value   a token after the header is not a finite decimal
%                          number (the message gives its line)
%       kavrimo:at2Count   the number of values differs from NPTS, or NPTS is 0
%
%   Example:
%       [record, dt] = kavrimo_read_at2('record.AT2');
%       periods = 0:0.01:4;
%       sa = kavrimo(record, dt, periods, 0.05);   % in g
%
%   See also kavrimo_read, kavrimo.

  if isa(file, 'string')
    file = char(file);
  end
  if ~ischar(file) || ~(isrow(file) || isempty(file))
    error('kavrimo:at2Path', 'kavrimo_read_at2: file must be a character row vector');
  end
  % kavrimo_read's reader of the format; its errors under this function's names.
  renamed = struct('readOpen', 'at2Open', 'readHeader', 'at2NptsDt', 'readQuantity', 'at2Header', ...
                   'readValue', 'at2Value', 'readCount', 'at2Count', 'readUnit', 'at2Header', ...
                   'readShort', 'at2Header');
  try
    [record, table, text, pieces] = kavrimo_read_entry(file, uint8('AT2'));
  catch err
    reason = regexprep(err.identifier, '^kavrimo:', '');
    if ~isfield(renamed, reason)
      rethrow(err);
    end
    message = regexprep(err.message, '^kavrimo_read:', 'kavrimo_read_at2:');
    error(struct('message', message, 'identifier', ['kavrimo:', renamed.(reason)]));
  end
  dt = table(2);
  if nargout > 2
    parts = mat2cell(char(text), 1, pieces);
    header = parts(13:12 + table(7))';
  end
end
