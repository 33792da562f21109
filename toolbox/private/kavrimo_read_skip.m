function [next, skipped] = kavrimo_read_skip(bytes, at, count)
%KAVRIMO_READ_SKIP The first byte after count lines from byte at (lines passed over unread).
%   [next, skipped] = kavrimo_read_skip(bytes, at, count): skipped is the
%   number of lines there were (fewer than count where the text ends).

  % Look in a window that grows until it holds count line ends or the end.
  last = numel(bytes);
  span = 100 * count + 256;
  while true
    stop = min(last, at + span - 1);
    ends = find(bytes(at:stop) == 10, count);
    if numel(ends) == count || stop == last
      break;
    end
    span = 4 * span;
  end
  skipped = numel(ends);
  if skipped == 0
    next = at;
  else
    next = at + ends(end);
  end
  if skipped < count && next <= numel(bytes)
    skipped = skipped + 1;                       % a last line without its end
    next = numel(bytes) + 1;
  end
end
