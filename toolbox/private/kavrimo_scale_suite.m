function F = kavrimo_scale_suite(spectra, target, o)
%KAVRIMO_SCALE_SUITE kavrimo_scale's work, on its parsed options o.
%   F = kavrimo_scale_suite(spectra, target, o): o has the fields Periods,
%   Measure, Component, Method, Weights, Fraction and Limits of
%   kavrimo_scale's table; kavrimo_select calls it too.

  spectra = spectra(:);
  n = numel(spectra);
  [periods, damping] = common_axes(spectra);
  nT = numel(periods);
  z = find(damping == target.damping, 1);
  if (isempty(z))
    error('kavrimo:optionValue', ...
          'kavrimo_scale: the spectra have no damping ratio %g, the target''s (they have %s)', ...
          target.damping, mat2str(damping));
  end
  range = target.range;
  defined = periods >= range(1) & periods <= range(2);
  if (isempty(o.Periods))
    inrange = defined & periods > 0;
    if (~any(inrange))
      error('kavrimo:optionValue', 'kavrimo_scale: no period of the spectra lies where the target is defined');
    end
    window = [min(periods(inrange)) max(periods(inrange))];
  else
    window = o.Periods;
    if (~isa(window, 'double') || ~isreal(window) || numel(window) ~= 2 || ~all(isfinite(window)) ...
        || window(1) <= 0 || window(2) < window(1))
      error('kavrimo:optionValue', ...
            'kavrimo_scale: the value of option ''Periods'' must be [Tmin Tmax], 0 < Tmin <= Tmax (s)');
    end
    window = reshape(window, 1, 2);
    if (window(1) < min(periods(periods > 0)) || window(2) > max(periods))
      error('kavrimo:optionValue', ...
            'kavrimo_scale: the value of option ''Periods'' ([%g %g] s) lies outside the spectra''s periods (%g to %g s)', ...
            window(1), window(2), min(periods(periods > 0)), max(periods));
    end
    if (window(1) < range(1) || window(2) > range(2))
      error('kavrimo:optionValue', ...
            'kavrimo_scale: the value of option ''Periods'' ([%g %g] s) lies outside the target''s periods (%g to %g s)', ...
            window(1), window(2), range(1), range(2));
    end
    inrange = periods >= window(1) & periods <= window(2);
    if (~any(inrange))
      error('kavrimo:optionValue', 'kavrimo_scale: the value of option ''Periods'' holds none of the spectra''s periods');
    end
  end
  w = ones(nT, 1);
  if (~isempty(o.Weights))
    w = o.Weights;
    if (~isa(w, 'double') || ~isreal(w) || numel(w) ~= nT || ~all(isfinite(w(:)) & w(:) >= 0) || ~any(w(inrange)))
      error('kavrimo:optionValue', ...
            'kavrimo_scale: the value of option ''Weights'' must hold %d finite weights >= 0, one per period, not all zero in the range', nT);
    end
    w = w(:);
  end
  limits = o.Limits;
  if (~isa(limits, 'double') || ~isreal(limits) || numel(limits) ~= 2 || any(isnan(limits)) ...
      || limits(1) < 0 || limits(2) < limits(1) || limits(2) == 0)
    error('kavrimo:optionValue', 'kavrimo_scale: the value of option ''Limits'' must be [fmin fmax], 0 <= fmin <= fmax, fmax > 0');
  end
  measure = o.Measure;
  if (isempty(measure))
    measure = 'component';
    first = spectra(find(arrayfun(@(s) ~isfield(s, 'error') || isempty(s.error), spectra), 1));
    if (~isempty(first) && isfield(first, 'rotd') && ~isempty(first.rotd) && any(first.rotd.percentiles == 100))
      measure = 'RotD100';
    end
  end

  want = NaN(nT, 1);
  want(defined) = target.sa(periods(defined));
  sa = NaN(nT, n);
  pga = NaN(1, n);
  notes = repmat({''}, n, 1);
  failed = false(n, 1);
  for k = 1:n
    [s, p, problem] = kavrimo_suite_measure(spectra(k), measure, o.Component, z);
    if (isempty(problem) && ~all(s(inrange) > 0 & isfinite(s(inrange))))
      problem = 'its spectrum is zero or not finite in the range';
    end
    if (~isempty(problem))
      failed(k) = true;
      notes{k} = ['not scaled: ' problem];
      continue;
    end
    sa(:, k) = s;
    pga(k) = p;
  end
  if (all(failed))
    error('kavrimo:spectra', 'kavrimo_scale: no record of spectra (argument 1) can be scaled on %s: %s', ...
          measure, notes{1});
  end

  % The closed form of the weighted least squares in ln f.
  wr = w(inrange);
  logf = sum(wr .* (log(want(inrange)) - log(sa(inrange, :))), 1) / sum(wr);
  factor = exp(logf(:));
  common = 1;
  if (strcmp(o.Method, 'suite'))
    common = common_factor(sa(inrange, ~failed), factor(~failed), o.Fraction * want(inrange), limits);
    factor = common * factor;
  end
  outside = ~failed & (factor < limits(1) | factor > limits(2));
  for k = find(outside).'
    moved = min(max(factor(k), limits(1)), limits(2));
    notes{k} = sprintf('its factor %.4g is outside [%g %g]: set to %g', factor(k), limits(1), limits(2), moved);
    factor(k) = moved;
  end
  factor(failed) = NaN;
  scaled = sa .* factor.';
  mse = (sum(wr .* (log(want(inrange)) - log(scaled(inrange, :))).^2, 1) / sum(wr)).';
  F = struct('factor', factor, 'measure', measure, 'method', o.Method, 'range', window, ...
             'damping', target.damping, 'fraction', o.Fraction, 'limits', reshape(limits, 1, 2), ...
             'common', common, 'mse', mse, 'periods', periods, 'sa', scaled, ...
             'pga', pga .* factor.', 'target', want, 'inrange', inrange, 'outside', outside, ...
             'failed', failed, 'notes', {notes});
end

% The periods and damping ratios that every record that was computed shares.
function [periods, damping] = common_axes(spectra)
  periods = [];
  damping = [];
  for k = 1:numel(spectra)
    s = spectra(k);
    if ((isfield(s, 'error') && ~isempty(s.error)) || isempty(s.periods))
      continue;
    end
    if (isempty(periods))
      periods = s.periods(:);
      damping = s.damping(:).';
    elseif (~isequal(periods, s.periods(:)) || ~isequal(damping, s.damping(:).'))
      error('kavrimo:spectra', 'kavrimo_scale: the records of spectra (argument 1) must share their periods and damping ratios (record %d differs)', k);
    end
  end
  if (isempty(periods))
    error('kavrimo:spectra', 'kavrimo_scale: spectra (argument 1) holds no record with spectra');
  end
end

% The smallest c for which the mean over the records of g_i SA_i, g_i = c f_i
% held within the limits, is at least need at every period. The records
% that c f_i puts outside the limits contribute their limit's SA; for that
% set c solves a linear condition per period; the set is found again for
% the new c until it stays (at most once per record). Without limits this
% is max over T of need / mean(f SA).
function c = common_factor(sa, f, need, limits)
  m = numel(f);
  scaled = sa .* f.';                            % nT x m, f_i SA_i
  held = false(1, m);
  low = false(1, m);
  for pass = 1:m + 1
    fixed = sum(sa(:, held) .* (limits(1) * low(held) + limits(2) * ~low(held)), 2);
    free = sum(scaled(:, ~held), 2);
    if (~any(~held))
      c = NaN;                                   % every record at a limit
      break;
    end
    c = max((m * need - fixed) ./ free);
    g = c * f.';
    nowLow = g < limits(1);
    nowHeld = nowLow | g > limits(2);
    if (isequal(nowHeld, held) && isequal(nowLow(nowHeld), low(nowHeld)))
      break;
    end
    held = nowHeld;
    low = nowLow;
  end
  if (isnan(c))
    c = max(need ./ mean(scaled, 2));
  end
end
