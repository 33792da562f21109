function C = kavrimo_check(suite, target, code, varargin)
%KAVRIMO_CHECK The code's rules for a scaled suite of records, each with its clause.
%   C = kavrimo_check(suite, target, 'asce7-22', 'Tmin', t1, 'Tmax', t2)
%   C = kavrimo_check(suite, target, 'asce7-22', 'T1', t)
%   C = kavrimo_check(suite, target, 'ec8', 'T1', t)
%
%   Checks a scaled suite (what kavrimo_scale or kavrimo_select returns:
%   its factor, measure, damping, periods, scaled spectra sa and zero-period
%   values pga) against the rules of a code for the target (kavrimo_target),
%   and gives each rule with its clause, whether it holds, and the ratio of
%   the suite's mean spectrum to the target at every period of the code's
%   range. Records without a factor (NaN) are not counted.
%
%   'asce7-22', ASCE/SEI 7-22 Chapter 16:
%     §16.2.2    at least 11 records or pairs
%     §16.2.3    the spectra are maximum-direction spectra (measure RotD100)
%     §16.2.3.1  one scale factor per pair (the same for both components:
%                a suite's factor with a column per component must have
%                them equal)
%     §16.2.3.1  the mean of the scaled spectra at least 90 % of the
%                target at every period from 0.2 Tmin to 2 Tmax (§16.2.1's
%                range), Tmin and Tmax the structure's periods ('Tmin' and
%                'Tmax', or 'T1' for both)
%   'ec8', EN 1998-1:2004 §3.2.3.1.2(4):
%     (a)        at least 3 records
%     (b)        the mean of the zero-period spectral values at least ag S
%                (the target's, from kavrimo_target 'ec8'; a table's
%                zero-period value)
%     (c)        no ordinate of the mean 5 % damped spectrum below 90 % of
%                the elastic spectrum from 0.2 T1 to 2 T1 ('T1', the
%                fundamental period), the suite at damping 0.05
%
%   Options: 'T1', 'Tmin', 'Tmax' (s, positive), as above. The suite's
%   periods must cover the range. "At least 90 %" allows the rounding of
%   the mean, 1e-12 of the ratio, so that a suite scaled to meet it with
%   equality (kavrimo_scale's 'suite') passes.
%
%   C, a struct:
%     pass     true only if every rule holds
%     rules    a struct array, one per rule: name, clause, pass, detail
%              (what was found, as text)
%     code     the code checked
%     range    [Tlow Thigh] (s), the periods of the spectral rule
%     periods  the suite's periods in that range (s), a column
%     ratio    the suite's mean over the target at those periods
%     mean     the suite's mean spectrum there (g)
%     target   the target there (g)
%     critical the period of the smallest ratio (s)
%
%   Errors: kavrimo:suite (suite not a scaled suite), kavrimo:target,
%   kavrimo:code, kavrimo:optionValue (a period missing or not positive;
%   a range the suite's periods do not cover, naming the option).
%
%   Example:
%     target = kavrimo_target('asce7-22', 'SDS', 1.0, 'SD1', 0.6, 'TL', 8);
%     % F = kavrimo_scale(R, target, 'Periods', [0.2 3], 'Method', 'suite');
%     % C = kavrimo_check(F, target, 'asce7-22', 'T1', 1.5);
%     % struct2table(C.rules)
%
%   See also kavrimo_scale, kavrimo_select, kavrimo_target, kavrimo_plot.

  if (nargin < 3)
    error('kavrimo:inputCount', 'kavrimo_check: expected suite (argument 1), target (argument 2) and code (argument 3)');
  end
  needed = {'factor', 'measure', 'damping', 'periods', 'sa', 'pga'};
  if (~isstruct(suite) || ~isscalar(suite) || ~all(isfield(suite, needed)))
    error('kavrimo:suite', 'kavrimo_check: suite (argument 1) must be what kavrimo_scale or kavrimo_select returns');
  end
  if (~isstruct(target) || ~isscalar(target) || ~isfield(target, 'sa') || ~isa(target.sa, 'function_handle'))
    error('kavrimo:target', 'kavrimo_check: target (argument 2) must be what kavrimo_target returns');
  end
  codes = {'asce7-22', 'ec8'};
  which = kavrimo_match_text(code, codes);
  if (which == 0)
    error('kavrimo:code', 'kavrimo_check: code (argument 3) must be one of: %s', strjoin(codes, ', '));
  end
  code = codes{which};
  known = {
    'T1',   [], @positive, []
    'Tmin', [], @positive, []
    'Tmax', [], @positive, []
  };
  o = kavrimo_options('kavrimo_check', varargin, 4, known);

  used = ~any(isnan(suite.factor), 2);
  count = nnz(used);
  if (strcmp(code, 'asce7-22'))
    tmin = first_of(o.Tmin, o.T1);
    tmax = first_of(o.Tmax, o.T1);
    if (isempty(tmin) || isempty(tmax))
      error('kavrimo:optionValue', 'kavrimo_check: ''asce7-22'' needs the option ''T1'', or ''Tmin'' and ''Tmax''');
    end
    if (tmax < tmin)
      error('kavrimo:optionValue', 'kavrimo_check: the value of option ''Tmax'' (%g s) must be at least ''Tmin'' (%g s)', tmax, tmin);
    end
    range = [0.2 * tmin, 2 * tmax];
    option = 'Tmin'' and ''Tmax';
  else
    if (isempty(o.T1))
      error('kavrimo:optionValue', 'kavrimo_check: ''ec8'' needs the option ''T1'' (the fundamental period, s)');
    end
    range = [0.2 * o.T1, 2 * o.T1];
    option = 'T1';
  end
  periods = suite.periods(:);
  if (range(1) < min(periods(periods > 0)) || range(2) > max(periods))
    error('kavrimo:optionValue', ...
          'kavrimo_check: the range %g to %g s of option ''%s'' lies outside the suite''s periods (%g to %g s)', ...
          range(1), range(2), option, min(periods(periods > 0)), max(periods));
  end
  inside = periods >= range(1) & periods <= range(2);
  if (~any(inside))
    error('kavrimo:optionValue', 'kavrimo_check: the range %g to %g s of option ''%s'' holds none of the suite''s periods', ...
          range(1), range(2), option);
  end
  at = periods(inside);
  if (isfield(target, 'range') && (range(1) < target.range(1) || range(2) > target.range(2)))
    error('kavrimo:optionValue', 'kavrimo_check: the range %g to %g s of option ''%s'' lies outside the target''s periods', ...
          range(1), range(2), option);
  end
  want = target.sa(at);
  average = mean(suite.sa(inside, used), 2);
  ratio = average ./ want;
  [least, where] = min(ratio);
  % A suite scaled to meet the fraction with equality (kavrimo_scale's
  % 'suite') has its mean rounded on either side of it: the rule allows
  % that rounding, 1e-12 of the ratio.
  meets = least >= 0.9 * (1 - 1e-12);
  spectral = sprintf('smallest ratio %.4f at %g s (range %g to %g s)', least, at(where), range(1), range(2));

  rules = struct('name', {}, 'clause', {}, 'pass', {}, 'detail', {});
  if (strcmp(code, 'asce7-22'))
    rules(end + 1) = rule('at least 11 records or pairs', 'ASCE/SEI 7-22 §16.2.2', count >= 11, ...
                          sprintf('%d records', count));
    rules(end + 1) = rule('maximum-direction (RotD100) spectra', 'ASCE/SEI 7-22 §16.2.3', ...
                          strcmp(suite.measure, 'RotD100'), sprintf('measure %s', suite.measure));
    same = size(suite.factor, 2) == 1 || all(all(suite.factor(used, :) == suite.factor(used, 1)));
    rules(end + 1) = rule('one scale factor per pair', 'ASCE/SEI 7-22 §16.2.3.1', same, ...
                          sprintf('%d factor(s) per record', size(suite.factor, 2)));
    rules(end + 1) = rule('the mean at least 90 % of the target from 0.2 Tmin to 2 Tmax', ...
                          'ASCE/SEI 7-22 §16.2.3.1', meets, spectral);
  else
    rules(end + 1) = rule('at least 3 records', 'EN 1998-1:2004 §3.2.3.1.2(4)a', count >= 3, ...
                          sprintf('%d records', count));
    if (isfield(target, 'code') && strcmp(target.code, 'ec8'))
      agS = target.parameters.amplitude * target.parameters.S;
    else
      agS = target.sa(0);
    end
    zero = mean(suite.pga(used));
    rules(end + 1) = rule('the mean zero-period value at least ag S', 'EN 1998-1:2004 §3.2.3.1.2(4)b', ...
                          zero >= agS, sprintf('mean %.4g g, ag S %.4g g', zero, agS));
    rules(end + 1) = rule('the mean 5 % spectrum at least 90 % of the elastic spectrum from 0.2 T1 to 2 T1', ...
                          'EN 1998-1:2004 §3.2.3.1.2(4)c', meets && suite.damping == 0.05, ...
                          sprintf('%s, damping %g', spectral, suite.damping));
  end
  C = struct('pass', all([rules.pass]), 'rules', rules, 'code', code, 'range', range, ...
             'periods', at, 'ratio', ratio, 'mean', average, 'target', want, 'critical', at(where));
end

function r = rule(name, clause, pass, detail)
  r = struct('name', name, 'clause', clause, 'pass', logical(pass), 'detail', detail);
end

function v = first_of(a, b)
  v = a;
  if (isempty(v))
    v = b;
  end
end

function value = positive(value, where)
  if (~isa(value, 'double') || ~isscalar(value) || ~isreal(value) || ~isfinite(value) || ~(value > 0))
    error('kavrimo:optionValue', '%s must be a positive, finite period (s)', where);
  end
end
