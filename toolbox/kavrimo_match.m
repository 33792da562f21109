function M = kavrimo_match(record, dt, target, varargin)
%KAVRIMO_MATCH A record adjusted to a target spectrum by wavelets in the time domain.
%
%   M = kavrimo_match(RECORD, DT, TARGET, 'Periods', PERIODS)
%   M = kavrimo_match(RECORD, DT, TARGET, 'Periods', PERIODS, 'Damping', 0.05, ...
%                     'Tolerance', 0.05, 'MaxIterations', 30)
%
%   Spectral matching in the time domain (Abrahamson 1992; Hancock et al.
%   2006), with the improved tapered cosine wavelet of Al Atik and
%   Abrahamson (2010), Earthquake Spectra 26(3), 601-617. The record keeps
%   its own phasing and non-stationarity; small wavelets are added at the
%   times at which the oscillators of the matched periods peak, until the
%   record's spectrum is within the tolerance of the target at every one of
%   them. No baseline correction is made, and none is needed: every wavelet
%   added has a final velocity and displacement of zero (to rounding).
%
%   Each iteration:
%     1. for every period T(i), the exact oscillator's peak response Q(i)
%        at the record's samples (as kavrimo_spectra(..., 'Interpolation',
%        'none') computes it), the sample t(i) at which it is reached and
%        its sign s(i);
%     2. the misfits (Q(i) - target(i)) / target(i); the iterations stop
%        when the largest magnitude is within 'Tolerance', or after
%        'MaxIterations' of them;
%     3. the matrix C, C(i, j) the response of oscillator i at t(i) to a
%        unit wavelet j, the wavelet of period T(j) placed at t(j):
%           w_j(t) = cos(w'_j tau) exp(-(tau / gamma_j)^2),
%           tau = t - t(j) + dt_j,  w'_j = w_j sqrt(1 - zeta^2),
%           dt_j = atan(sqrt(1 - zeta^2) / zeta) / w'_j,
%           gamma_j = 1.178 f_j^(-0.93)
%        (Al Atik and Abrahamson's improved tapered cosine wavelet; f_j =
%        1 / T(j) in Hz, w_j = 2 pi f_j), taken where
%        exp(-(tau/gamma_j)^2) >= 1e-9 and within the record;
%     4. the amplitudes b of C b = (target - Q) .* s by a damped
%        least-squares step (Levenberg-Marquardt: C is nearly singular where
%        neighbouring periods peak close together), and the record plus
%        'Relaxation' x the sum of b(j) w_j. A step that makes both the
%        largest misfit and the root sum of squares of the misfits worse is
%        refused and tried again, more damped, from the same record (and
%        the iterations end, not met, once the damping has grown 10^10-fold).
%   The continuous wavelet's own integral is sqrt(pi) gamma_j
%   exp(-(w'_j gamma_j / 2)^2), 1e-6 to 1e-4 of its scale, not zero, and
%   the record's ends can cut it: each wavelet, as sampled, is made exactly
%   free of drift by taking from it the multiples of exp(-(tau/gamma_j)^2)
%   and tau exp(-(tau/gamma_j)^2) that bring its final velocity and
%   displacement (the trapezoidal integrals of kavrimo_measures) to zero.
%   Peaks that are reached before any rise of the record, or that move
%   from one cycle to another, are taken again at the next iteration.
%
%   Inputs:
%     RECORD  ground acceleration in g, a real double vector of finite
%             samples, sample i at t = i*DT (at rest at t = 0).
%     DT      time step in s, a positive, finite scalar.
%     TARGET  the target spectrum in g: a struct whose field sa is a
%             function handle, TARGET.sa(T) giving the spectrum at the
%             periods T (s), shaped like T (as kavrimo_target makes; a field
%             range [Tmin Tmax] says where it is defined, and a field
%             damping is the default 'Damping'); or an nP x 2 table
%             [period value] of increasing periods, interpolated linearly
%             in log(period) and log(value) (periods and values > 0).
%
%   Options (name-value pairs; names and text values in any case):
%     'Periods'        the periods to match, s: a vector of distinct values,
%                      each >= 2*DT and inside the target's range. Default:
%                      50 periods evenly spaced in log from max(0.05, 2*DT)
%                      to 4 s (fewer if the target's range is narrower).
%     'Damping'        damping ratio of the spectra, 0 <= zeta < 1
%                      (default: TARGET.damping if it has one, else 0.05).
%     'Tolerance'      the largest misfit accepted, a fraction (> 0,
%                      default 0.05 for 5 %).
%     'MaxIterations'  the most iterations, steps refused included, a whole
%                      number from 0 to 1000 (default 30). A record many
%                      times above or below the target needs more: scale it
%                      to the target first.
%     'Relaxation'     the fraction of each iteration's amplitudes added,
%                      in (0, 1] (default 1).
%     'Spectrum'       'psa' (default): the pseudo-spectral acceleration
%                      omega^2 SD is matched; 'sa': the absolute
%                      acceleration.
%
%   Output: a struct M with the fields (nT = numel(PERIODS), k iterations)
%     record      the matched record, in g, the shape and length of RECORD
%     dt          DT
%     periods     nT x 1, the periods matched, s
%     damping     the damping ratio
%     quantity    'psa' or 'sa'
%     target      nT x 1, the target at the periods, g
%     original    nT x 1, the spectrum of RECORD, g
%     spectrum    nT x 1, the spectrum of M.record, g (what
%                 kavrimo_spectra(M.record, DT, PERIODS, zeta,
%                 'Interpolation', 'none') gives)
%     misfit      (k + 1) x nT, (spectrum - target) ./ target of RECORD
%                 (row 1) and after each iteration
%     iterations  k, the number of iterations that added wavelets
%     met         true when every |M.misfit(end, :)| <= 'Tolerance'; false
%                 otherwise, whatever the reason (never reported met when
%                 it is not)
%     measures    a struct of [original matched] pairs, 1 x 2 each: pga (g),
%                 pgv (g*s), pgd (g*s^2), arias (m/s), d5_95 (s), as
%                 kavrimo_measures gives them, and final_velocity (g*s) and
%                 final_displacement (g*s^2), the trapezoidal integrals from
%                 rest at the last sample, without any baseline correction
%
%   Cost: per iteration, one pass over the record for every period (the
%   peaks with their samples), and for each oscillator whose peak moved one
%   more, plus a product per sample of each wavelet. On the PEER record of
%   the tests' data (7,999 samples) at 100 periods, about 40 ms, 45 to 55
%   times one kavrimo_spectra(..., 'Interpolation', 'none') of it
%   (docs/performance.md).
%
%   See docs/methods.md for the method, its sources (Abrahamson 1992,
%   Seismological Research Letters 63(1); Hancock et al. 2006, Journal of
%   Earthquake Engineering 10(S1), 67-89; Al Atik and Abrahamson 2010) and
%   what matching a pair to RotD100 would need.
%
%   Bad input: an error whose identifier starts with "kavrimo:" and whose
%   message names the argument:
%     kavrimo:inputCount       fewer than 3 inputs
%     kavrimo:notDouble, kavrimo:complex, kavrimo:sparse, kavrimo:record,
%     kavrimo:nonFiniteSample, kavrimo:timeStep  RECORD or DT (as
%                              kavrimo_measures); RECORD must be a vector,
%                              not all zeros
%     kavrimo:target           TARGET not a struct with an sa handle nor an
%                              nP x 2 table as above, or not covering the
%                              periods (its range, or values that are not
%                              finite and > 0 there)
%     kavrimo:period           'Periods' not distinct values >= 2*DT
%     kavrimo:option, kavrimo:optionValue  as kavrimo_spectra (a
%                              'Tolerance' <= 0 included)
%
%   Example:
%     dt = 0.01;  t = (1:4000)' * dt;
%     record = 0.2 * exp(-((t - 12) / 6).^2) .* sin(2*pi*1.5*t + 3*sin(0.4*t));  % g
%     target = struct('sa', @(T) 0.5 * ones(size(T)));      % a flat 0.5 g
%     M = kavrimo_match(record, dt, target, 'Periods', logspace(-1, 0.5, 20));
%     M.met                                                 % true
%     max(abs(M.misfit(end, :)))                            % <= 0.05
%     M.measures.final_velocity                             % [original matched], g*s
%
%   See also kavrimo_spectra, kavrimo_measures.

% The compiled parts are private/kavrimo_spectra_mex (job 2: the peaks with
% their samples and signs) and private/kavrimo_match_mex (the wavelets
% placed free of drift: the matrix C, and the record with them added).

  caller = 'kavrimo_match';
  if nargin < 3
    error('kavrimo:inputCount', '%s: expected at least 3 inputs (record, dt, target), got %d', caller, nargin);
  end
  shape = size(record);
  record = kavrimo_record_input(caller, record, dt);
  if size(record, 2) ~= 1
    error('kavrimo:record', '%s: record (argument 1) must be a vector, one component, not %dx%d', ...
          caller, shape(1), shape(2));
  end
  if ~any(record)
    error('kavrimo:record', '%s: record (argument 1) is all zeros: it has no peaks to place wavelets at', caller);
  end
  [sa, range, targetDamping] = target_function(caller, target);
  n = numel(record);
  defaultDamping = 0.05;
  if ~isempty(targetDamping)
    defaultDamping = targetDamping;
  end
  known = {'Periods', [], 'any', []
           'Damping', defaultDamping, 'number', [0 0.999999]
           'Tolerance', 0.05, @tolerance_value, []
           'MaxIterations', 30, 'integer', [0 1000]
           'Relaxation', 1, @relaxation_value, []
           'Spectrum', 'psa', 'choice', {'psa', 'sa'}};
  options = kavrimo_options(caller, varargin, 4, known);
  periods = periods_value(caller, options.Periods, dt, range);
  zeta = options.Damping;
  nT = numel(periods);

  goal = target_values(caller, sa, periods);
  quantity = double(strcmp(options.Spectrum, 'sa'));
  column = 1 + 2 * quantity;  % psa from sd (column 1), or sa (column 3)

  % The wavelets' templates (Al Atik and Abrahamson 2010) around the sample
  % they are placed at: [values envelope tau.*envelope].
  [shapes, spans] = templates_of(periods, zeta, dt);
  everyone = (1:nT).';

  matched = record;
  [peak, at, signs] = peaks_of(matched, dt, periods, zeta, column);
  original = peak;
  misfit = (peak - goal) ./ goal;
  history = misfit.';
  iterations = 0;                % the iterations that added wavelets
  trials = 0;                    % and those whose step was not taken
  mu = 1e-2;                     % the damping of the least-squares step
  C = zeros(nT);
  placed = zeros(nT, 1);         % the samples at which C's entries were computed
  while max(abs(misfit)) > options.Tolerance && iterations + trials < options.MaxIterations
    % C's rows and columns for the peaks that moved.
    moved = at ~= placed;
    if any(moved)
      C(moved, :) = kavrimo_match_mex(0, n, dt, zeta, quantity, shapes, spans, periods(moved), at(moved), ...
                                      [everyone, at]);
      if any(~moved)
        C(~moved, moved) = kavrimo_match_mex(0, n, dt, zeta, quantity, shapes, spans, periods(~moved), ...
                                             at(~moved), [everyone(moved), at(moved)]);
      end
      placed = at;
    end
    amplitudes = options.Relaxation * kavrimo_match_mex(2, C, (goal - peak) .* signs, mu);
    if ~all(isfinite(amplitudes))
      break;          % nothing more can be solved for
    end
    trial = kavrimo_match_mex(1, matched, shapes, spans, [everyone, at], amplitudes);
    [trialPeak, trialAt, trialSigns] = peaks_of(trial, dt, periods, zeta, column);
    trialMisfit = (trialPeak - goal) ./ goal;
    if max(abs(trialMisfit)) >= max(abs(misfit)) && norm(trialMisfit) >= norm(misfit)
      % Worse by both measures: the peaks moved too far for C to hold. A
      % smaller, more damped step from the same record, until the steps are
      % too small to change anything (the target is out of reach).
      trials = trials + 1;
      mu = 4 * mu;
      if mu > 1e8
        break;
      end
      continue;
    end
    mu = max(mu / 2, 1e-6);
    matched = trial;
    peak = trialPeak;
    at = trialAt;
    signs = trialSigns;
    misfit = trialMisfit;
    iterations = iterations + 1;
    history(end + 1, :) = misfit.';
  end

  M = struct('record', reshape(matched, shape), 'dt', dt, 'periods', periods, 'damping', zeta, ...
             'quantity', options.Spectrum, 'target', goal, 'original', original, 'spectrum', peak, ...
             'misfit', history, 'iterations', iterations, ...
             'met', max(abs(misfit)) <= options.Tolerance, ...
             'measures', measures_of(record, matched, dt));
end

% The peaks of the matched quantity with their samples (1 ... n) and signs.
function [peak, at, signs] = peaks_of(record, dt, periods, zeta, column)
  found = kavrimo_spectra_mex(record, dt, periods, zeta, 2);
  peak = found(:, column);
  if column == 1
    % psa = omega^2 sd, as kavrimo_spectra computes it.
    omega = 2 * pi ./ periods;
    peak = omega .* (omega .* peak);
  end
  at = found(:, 3 + column);
  signs = found(:, 6 + column);
  % A quantity that never left 0 (sign 0) asks for no change; its wavelet is
  % placed at the first sample.
  at(at == 0) = 1;
end

% The templates of the wavelets, one per period, on the samples around the
% one where each is placed (offset d: tau = d*dt + dt_j), where
% exp(-(tau/gamma_j)^2) >= 1e-9: shapes holds [values envelope
% tau.*envelope] of one template after another, spans [offset length] of
% each (kavrimo_match_mex places them and makes them free of drift).
function [shapes, spans] = templates_of(periods, zeta, dt)
  omega = 2 * pi ./ periods;
  damped = omega * sqrt(1 - zeta^2);
  gamma = 1.178 * (1 ./ periods).^(-0.93);
  shift = atan(sqrt(1 - zeta^2) / zeta) ./ damped;
  reach = gamma * sqrt(-log(1e-9));
  low = ceil((-reach - shift) / dt);
  high = floor((reach - shift) / dt);
  lengths = high - low + 1;
  spans = [low, lengths];
  % Every template's offsets at once, with its constants beside them: which
  % template each row is, by a running count of the templates' first rows.
  starts = cumsum([1; lengths(1:end - 1)]);
  which = zeros(sum(lengths), 1);
  which(starts) = 1;
  which = cumsum(which);
  d = (1:numel(which)).' - starts(which) + low(which);
  tau = d * dt + shift(which);
  envelope = exp(-(tau ./ gamma(which)).^2);
  shapes = [cos(damped(which) .* tau) .* envelope, envelope, tau .* envelope];
end

function M = measures_of(record, matched, dt)
  before = kavrimo_measures(record, dt);
  after = kavrimo_measures(matched, dt);
  names = {'pga', 'pgv', 'pgd', 'arias', 'd5_95'};
  M = struct();
  for k = 1:numel(names)
    M.(names{k}) = [before.(names{k}), after.(names{k})];
  end
  M.final_velocity = [final_velocity(record, dt), final_velocity(matched, dt)];
  M.final_displacement = [final_displacement(record, dt), final_displacement(matched, dt)];
end

function v = final_velocity(x, dt)
  v = dt * (sum(x) - x(end) / 2);
end

function d = final_displacement(x, dt)
  n = numel(x);
  d = dt^2 * (sum((n - (1:n).') .* x(:)) + x(end) / 4);
end

% The target as a function of the period, with the range where it is defined
% and its damping ratio (empty if it states none).
function [sa, range, damping] = target_function(caller, target)
  damping = [];
  if isstruct(target) && isscalar(target) && isfield(target, 'sa') && isa(target.sa, 'function_handle')
    sa = target.sa;
    range = [0 Inf];
    if isfield(target, 'range')
      range = target.range;
      if ~isa(range, 'double') || numel(range) ~= 2 || ~(range(1) <= range(2))
        error('kavrimo:target', '%s: target (argument 3) has a range that is not [Tmin Tmax]', caller);
      end
    end
    if isfield(target, 'damping') && isa(target.damping, 'double') && isscalar(target.damping) ...
       && target.damping >= 0 && target.damping < 1
      damping = target.damping;
    end
    return;
  end
  if isa(target, 'double') && isreal(target) && ndims(target) == 2 && size(target, 2) == 2 ...
     && size(target, 1) >= 2 && all(isfinite(target(:))) && all(target(:) > 0) && all(diff(target(:, 1)) > 0)
    table = target;
    sa = @(T) reshape(exp(interp1(log(table(:, 1)), log(table(:, 2)), log(T(:)), 'linear')), size(T));
    range = [table(1, 1), table(end, 1)];
    return;
  end
  error('kavrimo:target', ...
        '%s: target (argument 3) must be a struct whose field sa is a function handle (as kavrimo_target makes) or an nP x 2 table [period value] of at least two increasing periods, periods and values finite and > 0', ...
        caller);
end

function goal = target_values(caller, sa, periods)
  try
    goal = sa(periods);
  catch err
    error('kavrimo:target', '%s: target (argument 3) could not be evaluated at the periods: %s', ...
          caller, err.message);
  end
  if ~isa(goal, 'double') || numel(goal) ~= numel(periods) || ~isreal(goal)
    error('kavrimo:target', '%s: target (argument 3).sa(T) must give one real double per period', caller);
  end
  goal = goal(:);
  bad = find(~(isfinite(goal) & goal > 0), 1);
  if ~isempty(bad)
    error('kavrimo:target', ...
          '%s: target (argument 3) does not cover the periods: at %g s it is %g, not a finite value > 0', ...
          caller, periods(bad), goal(bad));
  end
end

function periods = periods_value(caller, periods, dt, range)
  if isempty(periods)
    low = max(0.05, 2 * dt);
    high = 4;
    low = max(low, range(1));
    high = min(high, range(2));
    if ~(low < high)
      error('kavrimo:target', ...
            '%s: target (argument 3) covers only %g to %g s, none of the default periods from %g to 4 s: give ''Periods''', ...
            caller, range(1), range(2), max(0.05, 2 * dt));
    end
    periods = logspace(log10(low), log10(high), 50).';
    return;
  end
  if ~isa(periods, 'double') || ~isreal(periods) || ~isvector(periods) || ~all(isfinite(periods))
    error('kavrimo:period', '%s: ''Periods'' must be a real double vector of finite periods (s)', caller);
  end
  periods = periods(:);
  small = find(periods < 2 * dt, 1);
  if ~isempty(small)
    error('kavrimo:period', ...
          '%s: ''Periods'' element %d is %g s, below 2*DT = %g s: a wavelet needs at least two samples per period', ...
          caller, small, periods(small), 2 * dt);
  end
  if numel(unique(periods)) ~= numel(periods)
    error('kavrimo:period', '%s: ''Periods'' must hold distinct periods (one wavelet each)', caller);
  end
  outside = find(periods < range(1) | periods > range(2), 1);
  if ~isempty(outside)
    error('kavrimo:target', ...
          '%s: target (argument 3) does not cover the periods: it is defined from %g to %g s, ''Periods'' element %d is %g s', ...
          caller, range(1), range(2), outside, periods(outside));
  end
end

function value = tolerance_value(value, where)
  if ~isa(value, 'double') || ~isreal(value) || ~isscalar(value) || ~(value > 0) || ~isfinite(value)
    error('kavrimo:optionValue', '%s must be a finite number > 0 (a fraction: 0.05 for 5 %%)', where);
  end
end

function value = relaxation_value(value, where)
  if ~isa(value, 'double') || ~isreal(value) || ~isscalar(value) || ~(value > 0 && value <= 1)
    error('kavrimo:optionValue', '%s must be a number in (0, 1]', where);
  end
end
