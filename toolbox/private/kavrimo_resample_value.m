function value = kavrimo_resample_value(value, where)
%KAVRIMO_RESAMPLE_VALUE The value of a 'Resample' option, checked.
%   value = kavrimo_resample_value(value, where) returns the step in s onto
%   which film records are interpolated, a positive, finite double scalar,
%   or raises kavrimo:optionValue naming where (the option and its argument).

  if ~(isa(value, 'double') && isreal(value) && ~issparse(value) && isscalar(value) ...
       && value > 0 && isfinite(value))
    error('kavrimo:optionValue', '%s must be the step in s, a positive, finite double scalar', where);
  end
end
