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
    ends = [ends; last + 1];                % a last line without its end
  end
  starts = [from; ends(1:end - 1) + 1];
  next = min(ends(end) + 1, last + 1);
  % Each line without its LF and a CR before it, cut out of one char row.
  stops = ends - 1;
  cr = stops >= starts & bytes(max(stops, 1)) == 13;
  stops(cr) = stops(cr) - 1;
  drop = [ends(ends <= last); stops(cr) + 1];
  keep = true(min(ends(end), last) - from + 1, 1);
  keep(drop - from + 1) = false;
  text = char(bytes(from:min(ends(end), last)));
  text = reshape(text(keep), 1, []);
  text(text > 127) = '?';
  rows = mat2cell(text, 1, stops - starts + 1)';
end
