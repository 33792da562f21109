function [values, at] = kavrimo_read_fixed(bytes, at, count, width, perLine, file, what)
%KAVRIMO_READ_FIXED A fixed-width header block: count fields of width columns, perLine a line.
%   [values, at] = kavrimo_read_fixed(bytes, at, count, width, perLine, file, what)
%   reads the block from byte at (a line's first byte) by column; it must
%   fill its ceil(count / perLine) lines, since a blank field would shift
%   the fields after it. at becomes the first byte after the block.

  layout = struct('width', width, 'perLine', perLine, 'decimals', 0);
  % Fortran right-justifies numbers: a line shorter than its fields lacks one.
  % Each line holds its fields when the column of its last field's last digit
  % is inside the line and not blank, looked at in all lines at once; only
  % when one is not is each line measured, to name the short one.
  lineCount = ceil(count / perLine);
  fields = min(perLine, count - (0:lineCount - 1)' * perLine);
  ends = find(bytes(at:min(end, at + lineCount * (perLine * width + 82))) == 10, lineCount) + (at - 1);
  whole = numel(ends) == lineCount;
  if whole
    last = [at; ends(1:end - 1) + 1] + fields * width - 1;
    whole = all(last < ends);
  end
  if whole
    digit = bytes(last);
    whole = all(digit ~= 32 & digit ~= 9 & digit ~= 0 & digit ~= 13);
    stop = ends(end) + 1;
  end
  if ~whole
    [rows, stop, rowStarts] = kavrimo_read_lines(bytes, at, lineCount);
    used = cellfun('length', regexprep(rows, '[\s\x00]+$', ''));
    short = find(used(:) < fields(1:numel(rows)) * width, 1);
    if ~isempty(short)
      kavrimo_read_fail('kavrimo:readHeader', file, bytes, rowStarts(short), ...
                        'ends at column %d, inside the %d fields of %d columns it should hold (%s)', ...
                        used(short), fields(short), width, what);
    end
  end
  % The block read by the compiled parser; where a field is not a finite
  % number, fields are missing or the last line holds more than its fields,
  % kavrimo_read_numbers reads it again to name the fault.
  fast = whole;
  if fast
    [values, next, bad] = kavrimo_numbers_mex(bytes, at, count, width, perLine);
    tail = bytes(last(end) + 1:ends(end) - 1);     % the last line after its fields
    if ~isempty(tail) && tail(end) == 13
      tail(end) = [];
    end
    fast = bad == 0 && numel(values) == count && all(isfinite(values)) && all(tail == 32 | tail == 9);
  end
  if ~fast
    [values, next] = kavrimo_read_numbers(bytes, at, count, layout, file, what);
  end
  if next ~= stop
    kavrimo_read_fail('kavrimo:readHeader', file, bytes, at, ...
                      'starts %s: %d fields of %d columns, %d a line, none of them blank', ...
                      what, count, width, perLine);
  end
  at = next;
end
