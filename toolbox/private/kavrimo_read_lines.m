function [rows, next, starts] = kavrimo_read_lines(bytes, from, count)
%KAVRIMO_READ_LINES The text of count lines of a file's bytes from byte from.
%   [rows, next, starts] = kavrimo_read_lines(bytes, from, count): rows, a
%   count x 1 cell array of character rows (fewer where the text ends),
%   without their line ends (LF, or CR LF); a byte outside ASCII reads as
%   '?'. next is the index of the byte after the last line read
%   (numel(bytes) + 1 at the end), starts the index of each line's first byte.
%   The readers call it for every header line: it runs few statements.

  last = numel(bytes);
  if count <= 0 || from > last
    rows = cell(0, 1);
    starts = zeros(0, 1);
    next = from;
    return;
  end
  if count == 1
    % One line, found in a window of 356 bytes when it fits: few statements.
    ends = find(bytes(from:min(last, from + 355)) == 10, 1);
    if ~isempty(ends)
      stop = from + ends - 2;                  % its last byte before the LF
      if stop >= from && bytes(stop) == 13
        stop = stop - 1;
      end
      text = char(bytes(from:stop))';
      text(text > 127) = '?';
      rows = {text};
      starts = from;
      next = from + ends;
      return;
    end
  end
  % Look in a window that grows until it holds count line ends or the end.
  stop = min(last, from + 100 * count + 255);
  ends = find(bytes(from:stop) == 10, count);
  while numel(ends) < count && stop < last
    stop = min(last, from + 4 * (stop - from + 1) - 1);
    ends = find(bytes(from:stop) == 10, count);
  end
  ends = ends + (from - 1);
  if numel(ends) < count && (isempty(ends) || ends(end) < last)
    ends(end + 1, 1) = last + 1;            % a last line without its end
  end
  text = char(bytes(from:min(ends(end), last)))';
  text(text > 127) = '?';
  if count == 1
    % One line: no cutting into rows.
    stop = ends - from;                       % its last byte, in text
    if stop >= 1 && text(stop) == 13
      stop = stop - 1;
    end
    rows = {text(1:stop)};
    starts = from;
    next = min(ends + 1, last + 1);
    return;
  end
  starts = [from; ends(1:end - 1) + 1];
  next = min(ends(end) + 1, last + 1);
  % Each line without its LF and a CR before it, cut out of one char row.
  stops = ends - 1;
  cr = stops >= starts & bytes(max(stops, 1)) == 13;
  stops(cr) = stops(cr) - 1;
  keep = true(1, numel(text));
  keep([ends(ends <= last); stops(cr) + 1] - (from - 1)) = false;
  rows = mat2cell(text(keep), 1, stops - starts + 1)';
end
