function [rows, next, starts] = kavrimo_read_lines(bytes, from, count)
%KAVRIMO_READ_LINES The text of count lines of a file's bytes from byte from.
%   [rows, next, starts] = kavrimo_read_lines(bytes, from, count): rows, a
%   count x 1 cell array of character rows (fewer where the text ends),
%   without their line ends (LF, or CR LF); a byte outside ASCII reads as
%   '?'. next is the index of the byte after the last line read
%   (numel(bytes) + 1 at the end), starts the index of each line's first byte.

  last = numel(bytes);
  rows = cell(0, 1);
  starts = zeros(0, 1);
  next = from;
  if count <= 0 || from > last
    return;
  end
  % Look in a window that grows until it holds count line ends or the end.
  span = 100 * count + 256;
  while true
    stop = min(last, from + span - 1);
    ends = find(bytes(from:stop) == 10, count) + (from - 1);
    if numel(ends) == count || stop == last
      break;
    end
    span = 4 * span;
  end
  if numel(ends) < count && (isempty(ends) || ends(end) < last)
    ends(end + 1) = last + 1;               % a last line without its end
  end
  starts = [from; ends(1:end - 1) + 1];
  next = min(ends(end) + 1, last + 1);
  text = char(bytes(from:min(ends(end), last)));
  text = reshape(text, 1, []);
  text(text > 127) = '?';
  rows = cell(numel(ends), 1);
  offset = from - 1;
  for k = 1:numel(ends)
    stop = ends(k) - 1;
    if stop >= starts(k) && bytes(stop) == 13
      stop = stop - 1;
    end
    rows{k} = text(starts(k) - offset:stop - offset);
  end
end
