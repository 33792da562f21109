function [values, at] = kavrimo_read_fixed(bytes, at, count, width, perLine, file, what)
%KAVRIMO_READ_FIXED A fixed-width header block: count fields of width columns, perLine a line.
%   [values, at] = kavrimo_read_fixed(bytes, at, count, width, perLine, file, what)
%   reads the block from byte at (a line's first byte) by column; it must
%   fill its ceil(count / perLine) lines, since a blank field would shift
%   the fields after it. at becomes the first byte after the block.

  layout = struct('width', width, 'perLine', perLine, 'decimals', 0);
  [rows, stop, rowStarts] = kavrimo_read_lines(bytes, at, ceil(count / perLine));
  % Fortran right-justifies numbers: a line shorter than its fields lacks one.
  used = cellfun('length', regexprep(rows, '[\s\x00]+$', ''));
  fields = min(perLine, count - (0:numel(rows) - 1)' * perLine);
  short = find(used(:) < fields * width, 1);
  if ~isempty(short)
    kavrimo_read_fail('kavrimo:readHeader', file, bytes, rowStarts(short), ...
                      'ends at column %d, inside the %d fields of %d columns it should hold (%s)', ...
                      used(short), fields(short), width, what);
  end
  [values, next] = kavrimo_read_numbers(bytes, at, count, layout, file, what);
  if next ~= stop
    kavrimo_read_fail('kavrimo:readHeader', file, bytes, at, ...
                      'starts %s: %d fields of %d columns, %d a line, none of them blank', ...
                      what, count, width, perLine);
  end
  at = next;
end
