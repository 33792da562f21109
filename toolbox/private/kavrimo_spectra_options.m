function known = kavrimo_spectra_options()
%KAVRIMO_SPECTRA_OPTIONS kavrimo_spectra's options, as rows of kavrimo_options' table.
%   known = kavrimo_spectra_options() is {Name, default, kind, detail} for
%   each option of kavrimo_spectra; kavrimo_batch takes the same rows beside
%   its own and passes them on.

  known = {
    'Interpolation', 'fourier', 'choice', {'fourier', 'none'}
    'RotD',          [],        'vector', [0 100]
    'GMRot',         [],        'vector', [0 100]
    'GMRotPeriods',  [],        @period_window, []
  };
end

% [Tmin Tmax], 0 <= Tmin <= Tmax, finite.
function value = period_window(value, where)
  if (~isa(value, 'double') || ~isreal(value) || numel(value) ~= 2 || ~all(isfinite(value)) ...
      || value(1) < 0 || value(2) < value(1))
    error('kavrimo:optionValue', '%s must be [Tmin Tmax], two finite periods with 0 <= Tmin <= Tmax', where);
  end
  value = reshape(value, 1, 2);
end
