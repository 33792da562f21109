function [suite, report] = kavrimo_select(R, target, n, varargin)
%KAVRIMO_SELECT The records or pairs of a database that fit a target best after scaling.
%   [suite, report] = kavrimo_select(R, target, n)
%   [suite, report] = kavrimo_select(R, target, n, 'Periods', [Tmin Tmax], ...
%                                    'Code', 'asce7-22', 'T1', 1.2)
%   [suite, report] = kavrimo_select('flatfile.csv', target, n, ...)
%
%   Chooses n records or pairs of R, what kavrimo_batch returns (a struct
%   array, one element per record or pair, in g), for the target spectrum
%   target (kavrimo_target), scales them and checks the result against the
%   code. R may also be the name of the flatfile kavrimo_batch wrote
%   ('CsvFile', with 'CsvQuantity' 'psa', the default), read through its
%   columns' names (record, file, file2, station, event, magnitude,
%   damping, pga_c and the psa columns of each component, RotD and GMRot
%   percentile at each period, the period as the name writes it, to 3
%   significant digits or more); R(k) is then the flatfile's k-th record:
%     1. the candidates: every record of R with spectra on the measure,
%        passing the metadata filters ('Magnitude', 'Station');
%     2. each candidate's own factor, kavrimo_scale's 'mse' over the
%        period range, and its error after scaling, the weighted mean of
%        (ln target - ln(f SA))^2; a candidate whose factor lies outside
%        'ScaleLimits' cannot meet them and is left out;
%     3. ranking by that error, the smaller first (equal errors: the lower
%        index first); the first n in that order, skipping a record whose
%        event already has 'MaxPerEvent' records chosen. The errors being
%        the records' own, this is the choice of n records with the
%        smallest sum of errors under that cap;
%     4. the chosen records scaled together by kavrimo_scale with 'Method'
%        (default 'suite': their factors times the smallest common factor
%        that puts their mean at the code's 90 % of the target over the
%        range), within 'ScaleLimits';
%     5. with 'Code', kavrimo_check of the suite.
%   The choice is deterministic: the same R and options give the same
%   suite.
%
%   Options (names and text values in any case, any unique prefix):
%     'Periods'      [Tmin Tmax] (s), the range fitted; default: the
%                    code's range when 'Code' and its periods are given
%                    (ASCE 7-22: 0.2 Tmin to 2 Tmax; EC8: 0.2 T1 to 2 T1),
%                    else every period of R where the target is defined
%     'Measure', 'Component', 'Weights'  as for kavrimo_scale; default
%                    measure 'RotD100' for pairs with RotD100
%     'Method'       'suite' (default) or 'mse', as for kavrimo_scale
%     'ScaleLimits'  [fmin fmax], the factors allowed (default [0.25 4])
%     'MaxPerEvent'  most records of one event (R(k).meta.event; a record
%                    with none is its own event), default 3
%     'Magnitude'    [Mmin Mmax]: only records whose R(k).meta.magnitude
%                    lies in it (an unknown magnitude is left out);
%                    default: no filter
%     'Station'      a text or a cell array of texts: only records of those
%                    stations (R(k).meta.station, in any case); default all
%     'Code'         'asce7-22' or 'ec8': check the suite (kavrimo_check)
%     'T1', 'Tmin', 'Tmax'  the structure's periods (s) for the check
%
%   suite: kavrimo_scale's result for the chosen records (factor, measure,
%   range, sa, pga, ...) and
%     index      n x 1, the chosen records' indices in R, in the order of
%                their rank
%     file       n x 1 cell, their R(k).file
%     event      n x 1 cell, their events
%   report: a struct
%     candidates  the number of records that passed the filters
%     ranking     m x 1 indices of the eligible records, best first
%     error       m x 1 their errors after their own factors
%     excluded    a struct array (index, reason) of every record left out
%                 before the ranking, and why
%     chosen      a struct array, one per chosen record: index, rank,
%                 error, factor, and reason (a sentence saying why)
%     skipped     a struct array (index, reason) of better-ranked records
%                 passed over for 'MaxPerEvent'
%     check       kavrimo_check's result with 'Code', else []
%
%   Errors: kavrimo:spectra (R not a kavrimo_batch result), kavrimo:flatfile
%   (a flatfile that cannot be read or lacks a column it needs, named),
%   kavrimo:target,
%   kavrimo:count (n not a whole number from 1 to the number of records
%   of R, or more than the eligible records), kavrimo:option,
%   kavrimo:optionValue (and those of kavrimo_scale and kavrimo_check).
%
%   Example:
%     target = kavrimo_target('asce7-22', 'SDS', 1.0, 'SD1', 0.6, 'TL', 8);
%     % R = kavrimo_batch(pairs, logspace(-2, 1, 60), 0.05, 'RotD', [50 100]);
%     % [suite, report] = kavrimo_select(R, target, 11, 'Code', 'asce7-22', 'T1', 1.0);
%     % report.check.pass, suite.factor
%
%   See also kavrimo_batch, kavrimo_scale, kavrimo_check, kavrimo_target, kavrimo_plot.

  if (nargin < 3)
    error('kavrimo:inputCount', 'kavrimo_select: expected R (argument 1), target (argument 2) and n (argument 3)');
  end
  if ((ischar(R) && isrow(R)) || (isa(R, 'string') && isscalar(R)))
    R = kavrimo_flatfile_records(char(R), 'kavrimo_select');
  end
  if (~isstruct(R) || isempty(R) || ~isfield(R, 'periods') || ~isfield(R, 'psa'))
    error('kavrimo:spectra', 'kavrimo_select: R (argument 1) must be what kavrimo_batch returns, or its flatfile''s name');
  end
  if (~isstruct(target) || ~isscalar(target) || ~isfield(target, 'sa') || ~isa(target.sa, 'function_handle'))
    error('kavrimo:target', 'kavrimo_select: target (argument 2) must be what kavrimo_target returns');
  end
  R = R(:);
  if (~isa(n, 'double') || ~isscalar(n) || ~isreal(n) || n ~= round(n) || n < 1 || n > numel(R))
    error('kavrimo:count', 'kavrimo_select: n (argument 3) must be a whole number from 1 to %d, the records of R', numel(R));
  end
  known = {
    'Periods',     [],        'any',     []
    'Measure',     '',        'choice',  {'RotD100', 'RotD50', 'GMRotI50', 'geomean', 'mean', 'component'}
    'Component',   1,         'integer', [1 Inf]
    'Weights',     [],        'any',     []
    'Method',      'suite',   'choice',  {'mse', 'suite'}
    'ScaleLimits', [0.25 4],  'any',     []
    'MaxPerEvent', 3,         'integer', [1 Inf]
    'Magnitude',   [],        'any',     []
    'Station',     {},        'any',     []
    'Code',        '',        'choice',  {'asce7-22', 'ec8'}
    'T1',          [],        'number',  [realmin Inf]
    'Tmin',        [],        'number',  [realmin Inf]
    'Tmax',        [],        'number',  [realmin Inf]
  };
  o = kavrimo_options('kavrimo_select', varargin, 4, known);
  periodOptions = {};
  for name = {'T1', 'Tmin', 'Tmax'}
    if (~isempty(o.(name{1})))
      periodOptions(end + 1:end + 2) = {name{1}, o.(name{1})};
    end
  end
  if (isempty(o.Periods) && ~isempty(o.Code) && ~isempty(periodOptions))
    o.Periods = code_range(o);
  end
  if (~isempty(o.Magnitude) && ~(isa(o.Magnitude, 'double') && numel(o.Magnitude) == 2 && o.Magnitude(1) <= o.Magnitude(2)))
    error('kavrimo:optionValue', 'kavrimo_select: the value of option ''Magnitude'' must be [Mmin Mmax]');
  end
  stations = o.Station;
  if (ischar(stations) || isa(stations, 'string'))
    stations = cellstr(stations);
  end
  if (~iscell(stations) || ~all(cellfun(@(s) ischar(s) || isa(s, 'string'), stations)))
    error('kavrimo:optionValue', 'kavrimo_select: the value of option ''Station'' must be a text or a cell array of texts');
  end
  stations = cellfun(@char, stations, 'UniformOutput', false);

  % 1 and 2: every record's own factor and error, without limits.
  scaleOptions = struct('Periods', o.Periods, 'Measure', o.Measure, 'Component', o.Component, ...
                        'Method', 'mse', 'Weights', o.Weights, 'Fraction', 0.9, 'Limits', [0 Inf]);
  own = kavrimo_scale_suite(R, target, scaleOptions);
  limits = own_limits(o.ScaleLimits);
  excluded = struct('index', {}, 'reason', {});
  eligible = false(numel(R), 1);
  events = cell(numel(R), 1);
  for k = 1:numel(R)
    [event, station, magnitude] = meta_of(R(k));
    events{k} = event;
    reason = '';
    if (own.failed(k))
      reason = own.notes{k};
    elseif (~isempty(o.Magnitude) && ~(magnitude >= o.Magnitude(1) && magnitude <= o.Magnitude(2)))
      reason = sprintf('its magnitude %g is outside [%g %g]', magnitude, o.Magnitude(1), o.Magnitude(2));
    elseif (~isempty(stations) && ~any(strcmpi(station, stations)))
      reason = sprintf('its station ''%s'' is not one of those asked for', station);
    elseif (own.factor(k) < limits(1) || own.factor(k) > limits(2))
      reason = sprintf('its factor %.4g is outside the scale limits [%g %g]', own.factor(k), limits(1), limits(2));
    end
    if (isempty(reason))
      eligible(k) = true;
    else
      excluded(end + 1) = struct('index', k, 'reason', reason);
    end
  end
  candidates = nnz(eligible);

  % 3: the ranking, then the first n under the events' cap.
  index = find(eligible);
  [~, order] = sortrows([own.mse(index), index]);
  ranking = index(order);
  chosen = [];
  skipped = struct('index', {}, 'reason', {});
  perEvent = containers.Map('KeyType', 'char', 'ValueType', 'double');
  for r = 1:numel(ranking)
    if (numel(chosen) == n)
      break;
    end
    k = ranking(r);
    key = events{k};
    if (isempty(key))
      key = sprintf('record %d', k);     % no event: its own
    end
    count = 0;
    if (isKey(perEvent, key))
      count = perEvent(key);
    end
    if (count >= o.MaxPerEvent)
      skipped(end + 1) = struct('index', k, 'reason', ...
                                sprintf('rank %d, but event ''%s'' already has %d records', r, key, count));
      continue;
    end
    perEvent(key) = count + 1;
    chosen(end + 1, 1) = k;
  end
  if (numel(chosen) < n)
    error('kavrimo:count', ...
          'kavrimo_select: n (argument 3) is %d, but only %d records can be chosen (%d passed the filters and limits, at most %d per event)', ...
          n, numel(chosen), candidates, o.MaxPerEvent);
  end

  % 4: the chosen scaled together.
  scaleOptions.Method = o.Method;
  scaleOptions.Limits = limits;
  suite = kavrimo_scale_suite(R(chosen), target, scaleOptions);
  suite.index = chosen;
  suite.file = {R(chosen).file}.';
  suite.event = events(chosen);

  reasons = struct('index', {}, 'rank', {}, 'error', {}, 'factor', {}, 'reason', {});
  for j = 1:n
    k = chosen(j);
    r = find(ranking == k);
    event = events{k};
    if (isempty(event))
      event = 'unknown';
    end
    text = sprintf(['rank %d of %d eligible records by the error after its own scaling (%.4g, own factor %.4g), ' ...
                    'event %s; factor in the suite %.4g'], r, candidates, own.mse(k), own.factor(k), event, suite.factor(j));
    if (suite.outside(j))
      text = [text '; ' suite.notes{j}];
    end
    reasons(end + 1) = struct('index', k, 'rank', r, 'error', own.mse(k), 'factor', suite.factor(j), 'reason', text);
  end
  check = [];
  if (~isempty(o.Code))
    check = kavrimo_check(suite, target, o.Code, periodOptions{:});
  end
  report = struct('candidates', candidates, 'ranking', ranking, 'error', own.mse(ranking), ...
                  'excluded', excluded, 'chosen', reasons, 'skipped', skipped, 'check', check);
end

% The code's range of periods, [] when its periods are not all given.
function range = code_range(o)
  range = [];
  if (strcmp(o.Code, 'asce7-22'))
    tmin = o.Tmin;
    tmax = o.Tmax;
    if (isempty(tmin))
      tmin = o.T1;
    end
    if (isempty(tmax))
      tmax = o.T1;
    end
    if (~isempty(tmin) && ~isempty(tmax))
      range = [0.2 * tmin, 2 * tmax];
    end
  elseif (~isempty(o.T1))
    range = [0.2 * o.T1, 2 * o.T1];
  end
end

function limits = own_limits(limits)
  if (~isa(limits, 'double') || ~isreal(limits) || numel(limits) ~= 2 || any(isnan(limits)) ...
      || limits(1) < 0 || limits(2) < limits(1) || limits(2) == 0)
    error('kavrimo:optionValue', 'kavrimo_select: the value of option ''ScaleLimits'' must be [fmin fmax], 0 <= fmin <= fmax, fmax > 0');
  end
  limits = reshape(limits, 1, 2);
end

function [event, station, magnitude] = meta_of(r)
  event = '';
  station = '';
  magnitude = NaN;
  if (~isfield(r, 'meta') || ~isstruct(r.meta) || isempty(r.meta))
    return;
  end
  m = r.meta(1);
  if (isfield(m, 'event') && ischar(m.event))
    event = strtrim(m.event);
  end
  if (isfield(m, 'station') && ischar(m.station))
    station = strtrim(m.station);
  end
  if (isfield(m, 'magnitude') && isnumeric(m.magnitude) && isscalar(m.magnitude))
    magnitude = m.magnitude;
  end
end
