function [options, given] = kavrimo_options(caller, args, position, known)
%KAVRIMO_OPTIONS The Name, Value options of every public function of the toolbox.
%   [options, given] = kavrimo_options(caller, args, position, known) parses
%   args, the cell array of Name, Value pairs that caller (its name, for the
%   messages) received, the first of them its argument number position.
%   known is an n x 4 cell array, one row per option:
%       {Name, default, kind, detail}
%   Names are matched in any case, a unique prefix being enough (an exact
%   name wins over longer names it prefixes); MATLAB string scalars are taken
%   wherever text is. kind and detail say what a value must be:
%       'choice'   one of the texts of the cell array detail, matched like
%                  names; the value is the text as detail spells it
%       'logical'  true, false, 1 or 0 (a scalar); the value is logical
%       'text'     a non-empty character row or string scalar; value char
%       'number'   a real, finite double scalar in [detail(1), detail(2)]
%       'integer'  the same, and a whole number
%       'vector'   a non-empty real double vector, each element in
%                  [detail(1), detail(2)] (NaN never); the value is a row
%       'any'      anything; the caller checks it
%       a function handle f: the value is f(value, where), where f raises
%                  kavrimo:optionValue itself with the text where (caller,
%                  name and argument number) at the head of its message
%   options has one field per Name, spelled as in known, holding the value
%   given or the default; given has the same fields, true where the caller
%   gave the option. An option given twice takes its last value.
%
%   Errors (the message names caller, the argument number and every valid
%   name or value):
%       kavrimo:option       a name that is not text, matches no option or
%                            more than one, or has no value after it
%       kavrimo:optionValue  a value that is not what its kind says

  names = known(:, 1)';
  options = struct();
  given = struct();
  for k = 1:numel(names)
    options.(names{k}) = known{k, 2};
    given.(names{k}) = false;
  end
  if mod(numel(args), 2) ~= 0
    error('kavrimo:option', ...
          '%s: options come as Name, Value pairs; option %s (argument %d) has no value (the options are: %s)', ...
          caller, describe(args{end}), position + numel(args) - 1, strjoin(names, ', '));
  end
  for i = 1:2:numel(args)
    at = position + i - 1;
    [which, candidates] = kavrimo_match_text(args{i}, names);
    if which == 0
      if numel(candidates) > 1
        error('kavrimo:option', ...
              '%s: option name ''%s'' (argument %d) is ambiguous: it begins %s (the options are: %s)', ...
              caller, char(args{i}), at, both(names(candidates)), strjoin(names, ', '));
      end
      error('kavrimo:option', '%s: option name %s (argument %d) must be one of: %s', ...
            caller, describe(args{i}), at, strjoin(names, ', '));
    end
    name = names{which};
    where = sprintf('%s: the value of option ''%s'' (argument %d)', caller, name, at + 1);
    options.(name) = check_value(args{i + 1}, known{which, 3}, known{which, 4}, where);
    given.(name) = true;
  end
end

function value = check_value(value, kind, detail, where)
  if isa(kind, 'function_handle')
    value = kind(value, where);
    return;
  end
  switch kind
    case 'choice'
      [which, candidates] = kavrimo_match_text(value, detail);
      if which == 0
        what = ['one of: ' strjoin(detail, ', ')];
        if numel(candidates) > 1
          error('kavrimo:optionValue', '%s must be %s, got %s, which is ambiguous: it begins %s', ...
                where, what, describe(value), both(detail(candidates)));
        end
        fail(where, what, value);
      end
      value = detail{which};
    case 'logical'
      if ~(isscalar(value) && (islogical(value) || (isnumeric(value) && isreal(value))) ...
           && (value == 0 || value == 1))
        fail(where, 'true or false', value);
      end
      value = logical(value);
    case 'text'
      if ~is_text(value) || isempty(char(value))
        fail(where, 'a non-empty text', value);
      end
      value = char(value);
    case {'number', 'integer'}
      ok = isa(value, 'double') && isscalar(value) && isreal(value) && ~issparse(value) ...
           && value >= detail(1) && value <= detail(2) && isfinite(value);
      what = sprintf('a number in [%s, %s]', num2str(detail(1)), num2str(detail(2)));
      if strcmp(kind, 'integer')
        ok = ok && value == round(value);
        what = sprintf('a whole number in [%s, %s]', num2str(detail(1)), num2str(detail(2)));
      end
      if ~ok
        fail(where, what, value);
      end
    case 'vector'
      if ~(isa(value, 'double') && isreal(value) && ~issparse(value) && ~isempty(value) ...
           && ismatrix(value) && min(size(value)) == 1 ...
           && all(value(:) >= detail(1) & value(:) <= detail(2)))
        fail(where, sprintf('a non-empty vector, each element in [%s, %s]', ...
                            num2str(detail(1)), num2str(detail(2))), value);
      end
      value = reshape(value, 1, []);
    case 'any'
    otherwise
      error('kavrimo:internal', 'kavrimo_options: unknown kind ''%s''', kind);
  end
end

function fail(where, what, value)
  error('kavrimo:optionValue', '%s must be %s, got %s', where, what, describe(value));
end

% 'a and b', 'a, b and c'.
function text = both(words)
  text = [strjoin(words(1:end - 1), ', ') ' and ' words{end}];
end

% A character row, '' (0 x 0) or a string scalar; not an empty N-D char.
function yes = is_text(x)
  yes = (ischar(x) && (isrow(x) || isequal(size(x), [0 0]))) || (isa(x, 'string') && isscalar(x));
end

% A value as a message shows it: short texts and scalars in full, anything
% else by its size and class.
function text = describe(x)
  if is_text(x) && numel(char(x)) <= 40
    text = ['''' char(x) ''''];
  elseif (isnumeric(x) || islogical(x)) && isscalar(x) && isreal(x)
    text = num2str(double(x), 17);
  else
    text = sprintf('a %s %s', strjoin(cellfun(@num2str, num2cell(size(x)), 'UniformOutput', false), 'x'), ...
                   class(x));
  end
end
