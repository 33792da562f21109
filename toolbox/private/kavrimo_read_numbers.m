function [values, next] = kavrimo_read_numbers(bytes, at, count, layout, file, what)
%KAVRIMO_READ_NUMBERS count numbers of a file's bytes from byte at, compiled.
%   [values, next] = kavrimo_read_numbers(bytes, at, count, layout, file, what)
%   reads count numbers starting at byte at (a line's first byte) with
%   kavrimo_numbers_mex: layout.width 0 for blank-separated numbers, else
%   layout.perLine fields of layout.width columns a line; layout.decimals,
%   when above 0, the decimals a real field without a point has (Fortran's
%   F and E input). next is the first byte of the line after the last value.
%   A field that is not a number, a value too large for a double and text
%   that ends too soon raise kavrimo:readValue or kavrimo:readCount naming
%   the line (and columns), what (e.g. 'the acceleration samples') and file.
%   count = [least, most] reads up to most values and raises only when
%   fewer than least are there.

  least = count(1);
  count = count(end);
  [values, next, bad] = kavrimo_numbers_mex(bytes, at, count, layout.width, layout.perLine);
  if bad ~= 0
    bad_field(bytes, bad, layout.width, file, what, numel(values) + 1, least);
  end
  if numel(values) < least
    first = 1 + nnz(bytes(1:at - 1) == 10);
    kavrimo_read_fail('kavrimo:readCount', file, bytes, numel(bytes), ...
                      'ends the file after %d of the %d values of %s (from line %d)', ...
                      numel(values), least, what, first);
  end
  if ~all(isfinite(values))
    k = find(~isfinite(values), 1);
    error('kavrimo:readValue', 'kavrimo_read: value %d of %s of ''%s'' (from line %d) is too large for a double', ...
          k, what, file, 1 + nnz(bytes(1:at - 1) == 10));
  end
  if layout.width > 0 && numel(values) == count && count > 0
    beyond_last(bytes, at, next, count, layout, file, what);
  end
  if isfield(layout, 'decimals') && layout.decimals > 0 && ~isempty(values) ...
      && nnz(bytes(at:next - 1) == 46) < numel(values)
    values = implied_decimals(values, bytes, at, next, layout);
  end
end

% The last line read holds its count's fields and blanks only after them.
function beyond_last(bytes, at, next, count, layout, file, what)
  used = (mod(count - 1, layout.perLine) + 1) * layout.width;
  if used >= layout.perLine * layout.width
    return;                                      % a full last line
  end
  stop = next - 1;
  while stop >= at && (bytes(stop) == 10 || bytes(stop) == 13)
    stop = stop - 1;
  end
  window = bytes(max(at, stop - 4 * layout.width * layout.perLine):stop);
  lineStart = find(window == 10, 1, 'last');
  if isempty(lineStart)
    lineStart = max(at, stop - 4 * layout.width * layout.perLine);
  else
    lineStart = lineStart + max(at, stop - 4 * layout.width * layout.perLine);
  end
  if lineStart + used <= stop && any(bytes(lineStart + used:stop) ~= 32 & bytes(lineStart + used:stop) ~= 9)
    kavrimo_read_fail('kavrimo:readCount', file, bytes, lineStart, ...
                      'holds more than the %d values of %s: the last of them is in columns %d-%d', ...
                      count, what, used - layout.width + 1, used);
  end
end

% A field at byte bad that is not a number: its line, columns and text.
function bad_field(bytes, bad, width, file, what, index, least)
  lineStart = find(bytes(1:bad - 1) == 10, 1, 'last');
  if isempty(lineStart)
    lineStart = 0;
  end
  column = bad - lineStart;
  stop = find(bytes(bad:end) == 10 | bytes(bad:end) == 13, 1) + bad - 2;
  if isempty(stop)
    stop = numel(bytes);
  end
  if width > 0
    stop = min(stop, bad + width - 1);
    where = sprintf('columns %d-%d', column, column + width - 1);
  else
    token = find(bytes(bad:stop) == 32 | bytes(bad:stop) == 9, 1);
    if ~isempty(token)
      stop = bad + token - 2;
    end
    where = sprintf('column %d', column);
  end
  text = reshape(char(bytes(bad:stop)), 1, []);
  text(text > 127 | text < 32) = '?';
  % A line of text where the values should go on: they end before their count.
  if column == 1 && index > 1 && index <= least && isempty(regexp(text, '^\s*[-+.0-9]', 'once'))
    kavrimo_read_fail('kavrimo:readCount', file, bytes, bad, ...
                      'holds text (''%s''), not the rest of %s: they end there after %d values', ...
                      kavrimo_read_trim(text(1:min(end, 24))), what, index - 1);
  end
  if numel(text) > 24
    text = [text(1:24), '...'];
  end
  if ~isempty(regexp(kavrimo_read_trim(text), '^[+-]?(\d+\.?\d*|\.\d+)([EeDd][+-]?\d+)?$', 'once'))
    if isinf(sscanf(regexprep(kavrimo_read_trim(text), '[Dd]', 'E'), '%f'))
      kavrimo_read_fail('kavrimo:readValue', file, bytes, bad, 'holds value %d of %s, ''%s'' in %s, which is too large for a double', ...
                        index, what, kavrimo_read_trim(text), where);
    end
    kavrimo_read_fail('kavrimo:readValue', file, bytes, bad, 'holds a blank field before ''%s'' in %s (%s)', ...
                      kavrimo_read_trim(text), where, what);
  end
  kavrimo_read_fail('kavrimo:readValue', file, bytes, bad, 'holds ''%s'' in %s, which is not a number (%s)', ...
                    kavrimo_read_trim(text), where, what);
end

% Fortran input: a real field with neither a point nor an exponent has the
% format's decimals implied (12345 in F10.3 is 12.345). The fields are
% sliced again here, as the compiled reader slices them, to find those.
function values = implied_decimals(values, bytes, at, next, layout)
  rows = kavrimo_read_lines(bytes, at, 1 + nnz(bytes(at:next - 1) == 10));
  k = 0;
  for r = 1:numel(rows)
    row = rows{r};
    for j = 1:layout.perLine
      first = (j - 1) * layout.width + 1;
      if first > numel(row) || k == numel(values)
        break;
      end
      field = kavrimo_read_trim(row(first:min(end, first + layout.width - 1)));
      if isempty(field)
        break;
      end
      k = k + 1;
      if ~any(field == '.' | field == 'E' | field == 'e' | field == 'D' | field == 'd')
        values(k) = str2double(sprintf('%se-%d', field, layout.decimals));
      end
    end
  end
end
