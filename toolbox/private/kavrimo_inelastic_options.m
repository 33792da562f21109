function [periods, kind, targets, alpha, tolerance] = kavrimo_inelastic_options(caller, periods, args, position, kinds, required)
%KAVRIMO_INELASTIC_OPTIONS The periods and options of the yielding oscillator, checked.
%   [periods, kind, targets, alpha, tolerance] = kavrimo_inelastic_options(
%   caller, periods, args, position, kinds, required) checks periods
%   (argument 3 of caller: a non-empty vector, each finite and > 0) and the
%   Name, Value pairs args (the first of them argument position): the
%   options 'Hardening' (0 <= alpha < 1, default 0), 'Tolerance' (0 < tol <
%   1, default 1e-4) and the kinds of targets named in kinds (a cell array
%   of 'Ductility', 'Strength' and 'ReductionFactor'), of which exactly one
%   must be given when required is true, at most one otherwise. kind is the
%   index in {'Ductility', 'Strength', 'ReductionFactor'} of the one given
%   (0 for none), targets its values as a row: each finite and >= 1 for
%   'Ductility', > 0 for the others.
%
%   Errors: kavrimo:period, kavrimo:option (an unknown option, or not one of
%   the kinds), kavrimo:ductility, kavrimo:strength,
%   kavrimo:reductionFactor, kavrimo:hardening, kavrimo:tolerance; each
%   message names caller and the argument.

  if ~isa(periods, 'double') || ~isreal(periods) || isempty(periods) || ~isvector(periods)
    error('kavrimo:period', '%s: periods (argument 3) must be a non-empty real double vector', caller);
  end
  bad = find(~(periods(:) > 0) | isinf(periods(:)), 1);
  if ~isempty(bad)
    error('kavrimo:period', ...
          '%s: periods (argument 3) element %d is %g; every period of a yielding oscillator must be finite and > 0', ...
          caller, bad, periods(bad));
  end
  known = [cellfun(@(k) {k, [], 'any', []}, kinds(:), 'UniformOutput', false); ...
           {{'Hardening', 0, 'any', []}; {'Tolerance', 1e-4, 'any', []}}];
  known = vertcat(known{:});
  [options, given] = kavrimo_options(caller, args, position, known);
  all_kinds = {'Ductility', 'Strength', 'ReductionFactor'};
  chosen = false(1, 3);
  for k = 1:numel(kinds)
    chosen(strcmp(all_kinds, kinds{k})) = given.(kinds{k});
  end
  if sum(chosen) > 1 || (required && sum(chosen) ~= 1)
    error('kavrimo:option', '%s: give %s one of the options %s', caller, ...
          ternary(required, 'exactly', 'at most'), strjoin(strcat('''', kinds, ''''), ', '));
  end
  kind = find(chosen);
  targets = zeros(1, 0);
  if isempty(kind)
    kind = 0;
  else
    name = all_kinds{kind};
    targets = options.(name);
    identifiers = {'kavrimo:ductility', 'kavrimo:strength', 'kavrimo:reductionFactor'};
    if ~isa(targets, 'double') || ~isreal(targets) || isempty(targets) || ~isvector(targets)
      error(identifiers{kind}, '%s: the value of option ''%s'' must be a non-empty real double vector', caller, name);
    end
    targets = reshape(targets, 1, []);
    if kind == 1
      bad = find(~(targets >= 1) | isinf(targets), 1);
      rule = 'finite and >= 1';
    else
      bad = find(~(targets > 0) | isinf(targets), 1);
      rule = 'finite and > 0';
    end
    if ~isempty(bad)
      error(identifiers{kind}, '%s: the value of option ''%s'' element %d is %g; each must be %s', ...
            caller, name, bad, targets(bad), rule);
    end
  end
  alpha = options.Hardening;
  if ~isa(alpha, 'double') || ~isreal(alpha) || ~isscalar(alpha) || ~(alpha >= 0 && alpha < 1)
    error('kavrimo:hardening', '%s: the value of option ''Hardening'' must be a scalar 0 <= alpha < 1', caller);
  end
  tolerance = options.Tolerance;
  if ~isa(tolerance, 'double') || ~isreal(tolerance) || ~isscalar(tolerance) || ~(tolerance > 0 && tolerance < 1)
    error('kavrimo:tolerance', '%s: the value of option ''Tolerance'' must be a scalar 0 < tolerance < 1', caller);
  end
end

function x = ternary(c, a, b)
  if c
    x = a;
  else
    x = b;
  end
end
