function known = kavrimo_process_options(dt, capped)
%KAVRIMO_PROCESS_OPTIONS kavrimo_process's options, as rows of kavrimo_options' table.
%   known = kavrimo_process_options(dt) is {Name, default, kind, detail} for
%   each option of kavrimo_process, for a record sampled at dt seconds: the
%   corner frequencies of 'Bandpass' must lie below the Nyquist frequency
%   1/(2 dt). known = kavrimo_process_options(dt, true), for a call with
%   'MaxLowpass', checks only the high-pass corner so: the low-pass corner
%   is then lowered to the cap instead. kavrimo_batch checks its 'Process'
%   options with dt = 0 (no Nyquist limit) before reading any record; each
%   record's own dt is checked when kavrimo_process runs on it.

  if nargin < 2
    capped = false;
  end
  known = {'Baseline', 'mean', 'choice', {'mean', 'linear', 'none'}
          'Taper', 0, 'number', [0 0.5]
          'Bandpass', [0 Inf], @(value, where) bandpass_value(value, where, dt, capped), []
          'MaxLowpass', [], @maxlowpass_value, []
          'Order', 4, 'integer', [1 12]
          'Causal', false, 'logical', []
          'Unit', 'g', 'choice', {'g', 'm/s^2', 'cm/s^2'}};
end

% The value of 'Bandpass': [fLow fHigh] in Hz, 0 <= fLow < fHigh <= Inf,
% each corner below the Nyquist frequency (fHigh = Inf: no low-pass); with
% capped, fLow alone (fHigh is lowered to the cap).
function value = bandpass_value(value, where, dt, capped)
  nyquist = 0.5 / dt;
  if ~(isa(value, 'double') && isreal(value) && ~issparse(value) && numel(value) == 2 ...
       && ~any(isnan(value(:))) && value(1) >= 0 && isfinite(value(1)) && value(1) < value(2))
    error('kavrimo:optionValue', ...
          '%s must be [fLow fHigh] in Hz with 0 <= fLow < fHigh <= Inf (0 and Inf: no filter on that side), got %s', ...
          where, given(value));
  end
  value = reshape(value, 1, 2);
  corners = value([value(1) > 0, isfinite(value(2)) && ~capped]);
  if any(corners >= nyquist)
    error('kavrimo:optionValue', ...
          '%s: the corner frequency %g Hz is at or above the Nyquist frequency 1/(2 dt) = %g Hz; each corner must be below it (fHigh = Inf for no low-pass)', ...
          where, max(corners), nyquist);
  end
end

% The value of 'MaxLowpass': [] (no cap) or the fraction of the Nyquist
% frequency, 0 < fraction < 1, above which a low-pass corner is lowered.
function value = maxlowpass_value(value, where)
  if isa(value, 'double') && isempty(value)
    value = [];
    return;
  end
  if ~(isa(value, 'double') && isreal(value) && ~issparse(value) && isscalar(value) ...
       && value > 0 && value < 1)
    error('kavrimo:optionValue', ...
          '%s must be a fraction of the Nyquist frequency, 0 < fraction < 1, or [] for no cap, got %s', ...
          where, given(value));
  end
end

% The value as the message shows it.
function text = given(value)
  text = sprintf('a %s', class(value));
  if isnumeric(value) && numel(value) <= 4
    text = mat2str(value, 6);
  end
end
