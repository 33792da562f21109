function layout = kavrimo_read_fortran(fmt, file, bytes, at)
%KAVRIMO_READ_FORTRAN The fixed-width layout a Fortran FORMAT gives one line.
%   layout = kavrimo_read_fortran(fmt, file, bytes, at): fmt such as
%   '(8F10.5)', '(10I8)', '(1E15.6)', '4F10.3' or '(5(1X,E14.7))' (I, F, E,
%   ES, EN, D, G and nX descriptors, repeat counts, groups) gives the struct
%   width (columns a field), perLine (fields a line), decimals (the real
%   fields' implied decimals) and integer. A blank column (nX) joins the
%   field after it. A format whose fields are not of one width, or that is
%   not read here, raises kavrimo:readHeader naming the line of byte at.

  % The layouts of the formats met before: a file names the same few again
  % for every channel and block.
  persistent known layouts
  if isempty(known)
    known = cell(0, 1);
    layouts = cell(0, 1);
  end
  k = find(strcmp(known, fmt), 1);
  if ~isempty(k)
    layout = layouts{k};
    return;
  end
  layout = parse(fmt, file, bytes, at);
  if numel(known) >= 32
    known(1) = [];
    layouts(1) = [];
  end
  known{end + 1, 1} = fmt;
  layouts{end + 1, 1} = layout;
end

function layout = parse(fmt, file, bytes, at)
  s = upper(regexprep(fmt, '\s+', ''));
  if isempty(s) || s(1) ~= '('
    s = ['(', s, ')'];
  end
  % The common form, one repeated field ('(8F10.5)', '(10I8)'), in one step.
  simple = regexp(s, '^\((\d{0,4})(I|F|ES|EN|E|D|G)(\d{1,4})(\.\d{1,4})?\)$', 'tokens', 'once');
  if ~isempty(simple)
    repeat = str2double(simple{1});
    if isempty(simple{1})
      repeat = 1;
    end
    width = str2double(simple{3});
    places = 0;
    if numel(simple) >= 4 && ~isempty(simple{4})          % (an unmatched last group may be left out)
      places = str2double(simple{4}(2:end));
    end
    integer = strcmp(simple{2}, 'I');
    if repeat < 1 || repeat > 1000 || width < 1 || width > 1000 || places >= width || (integer && places > 0)
      refuse(fmt, file, bytes, at);
    end
    layout = struct('width', width, 'perLine', repeat, 'decimals', places, 'integer', integer);
    return;
  end
  [items, next] = group(s, 1, 0);
  if isempty(items) || next <= numel(s)
    refuse(fmt, file, bytes, at);
  end
  % Each value field with the blank columns before it.
  widths = [];
  decimals = [];
  kinds = [];
  pending = 0;
  for k = 1:size(items, 1)
    if items(k, 1) == 0
      pending = pending + items(k, 2);
    else
      widths(end + 1) = items(k, 2) + pending; %#ok<AGROW>
      decimals(end + 1) = items(k, 3); %#ok<AGROW>
      kinds(end + 1) = items(k, 1); %#ok<AGROW>
      pending = 0;
    end
  end
  if isempty(widths) || any(widths ~= widths(1)) || any(decimals ~= decimals(1)) ...
      || any(kinds ~= kinds(1)) || widths(1) > 1000
    refuse(fmt, file, bytes, at);
  end
  layout = struct('width', widths(1), 'perLine', numel(widths), ...
                  'decimals', decimals(1), 'integer', kinds(1) == 2);
end

% items: one row a field, [kind (0 blank columns, 1 real, 2 integer), width, decimals];
% empty when s(at:end) is not a group.
function [items, at] = group(s, at, depth)
  items = zeros(0, 3);
  if depth > 3 || at > numel(s) || s(at) ~= '('
    items = [];
    return;
  end
  at = at + 1;
  while at <= numel(s)
    [repeat, at] = count(s, at, 1);
    if at > numel(s)
      break;
    end
    if s(at) == '('
      [inner, at] = group(s, at, depth + 1);
      if isempty(inner) || size(inner, 1) * repeat > 1000
        items = [];
        return;
      end
      item = inner(mod(0:repeat * size(inner, 1) - 1, size(inner, 1)) + 1, :);
    elseif s(at) == 'X'
      item = [0, repeat, 0];
      at = at + 1;
    else
      code = regexp(s(at:end), '^(I|F|ES|EN|E|D|G)', 'match', 'once');
      if isempty(code)
        items = [];
        return;
      end
      at = at + numel(code);
      [width, at] = count(s, at, 0);
      places = 0;
      if at <= numel(s) && s(at) == '.'
        [places, at] = count(s, at + 1, -1);
      end
      if at <= numel(s) && s(at) == 'E' && ~strcmp(code, 'I')
        [~, at] = count(s, at + 1, -1);       % exponent digits: no matter on input
      end
      if width < 1 || places < 0 || places >= width || (strcmp(code, 'I') && places > 0) || repeat > 1000
        items = [];
        return;
      end
      item = ones(repeat, 1) * [1 + strcmp(code, 'I'), width, places];
    end
    items = [items; item]; %#ok<AGROW>
    if size(items, 1) > 1000 || at > numel(s)
      items = [];
      return;
    end
    if s(at) == ')'
      at = at + 1;
      return;
    elseif s(at) == ','
      at = at + 1;
    end
  end
  items = [];
end

function [value, at] = count(s, at, missing)
  digits = regexp(s(at:end), '^\d{1,4}', 'match', 'once');
  if isempty(digits)
    value = missing;
  else
    value = str2double(digits);
    at = at + numel(digits);
  end
end

function refuse(fmt, file, bytes, at)
  kavrimo_read_fail('kavrimo:readHeader', file, bytes, at, ...
                    'gives the Fortran format ''%s'', which is not one read here (fields of one width: I, F, E, ES, EN, D, G, nX, repeats and groups)', ...
                    fmt);
end
