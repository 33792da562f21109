function F = kavrimo_scale(spectra, target, varargin)
%KAVRIMO_SCALE Scale factors of records or pairs to a target spectrum.
%   F = kavrimo_scale(spectra, target)
%   F = kavrimo_scale(spectra, target, 'Periods', [Tmin Tmax], 'Measure', 'RotD100')
%   F = kavrimo_scale(R, target, 'Method', 'suite', 'Limits', [0.25 4])
%
%   One amplitude scale factor per record or pair, fitting its spectrum on
%   the measure a code asks for to target (kavrimo_target) over a period
%   range. spectra is what kavrimo_spectra returns (one record or pair) or
%   what kavrimo_batch returns (a struct array: a whole flatfile's records
%   in one call; failed records get NaN), in g, at the spectra's periods
%   (s) and the target's damping ratio.
%
%   Options (names and text values in any case, any unique prefix):
%     'Periods'   [Tmin Tmax] (s), the range fitted: the spectra's periods
%                 in it, at least one. Default: every positive period of
%                 the spectra where the target is defined
%     'Measure'   the spectrum scaled:
%                   'RotD100'   the maximum direction (ASCE/SEI 7-22
%                               §16.2.3; kavrimo_spectra's 'RotD' with 100)
%                   'RotD50'    the median direction ('RotD' with 50)
%                   'GMRotI50'  Boore et al. (2006) ('GMRot' with 50)
%                   'geomean'   sqrt(psa1 psa2) of the two components
%                   'mean'      the two components' mean (EN 1998-1
%                               §3.2.3.1.2 takes the components' spectra)
%                   'component' one component ('Component', below)
%                 Default: 'RotD100' for pairs with RotD100, else
%                 'component'
%     'Component' the component for 'component' (default 1)
%     'Method'    'mse' (default): each record's factor minimises the
%                 weighted mean squared error of ln SA against ln target,
%                 in closed form,
%                     ln f = sum_T w(T) ln(target(T)/SA(T)) / sum_T w(T);
%                 'suite': those factors, then one common factor c, the
%                 smallest that makes the suite's mean of the scaled spectra
%                 at least 'Fraction' times the target at every period of
%                 the range (c = max_T Fraction target(T) / mean(T)): the
%                 mean then meets it with equality at the critical period.
%                 With 'Limits', a record whose c f lies outside them
%                 counts at its limit and c is raised for the others, so
%                 that the rule still holds with equality where it can
%     'Weights'   w, one weight >= 0 per period of the spectra (those
%                 outside the range unused, not all zero inside it);
%                 default 1
%     'Fraction'  the code's fraction of the target for 'suite' (default
%                 0.9, ASCE 7-22 §16.2.3.1 and EN 1998-1 §3.2.3.1.2)
%     'Limits'    [fmin fmax], the factors allowed (default [0 Inf]): a
%                 factor outside is set to the nearer limit (the best
%                 factor within them, the error being a parabola in ln f)
%                 and its record reported in F.outside and F.notes
%
%   F, a struct (n records or pairs):
%     factor    n x 1 scale factors (NaN for a record that cannot be scaled)
%     measure, method, range ([Tmin Tmax], s), damping, fraction, limits:
%               what the factors came from
%     common    the common factor of 'suite' (1 for 'mse')
%     mse       n x 1, the weighted mean of (ln target - ln(f SA))^2 over
%               the range after scaling
%     periods   nT x 1, every period of the spectra (s)
%     sa        nT x n, each record's measure scaled by its factor (g)
%     pga       1 x n, its zero-period value scaled (g; NaN where unknown)
%     target    nT x 1, the target at periods (NaN where not defined)
%     inrange   nT x 1 logical, the periods of the range
%     outside   n x 1 logical, factors the limits moved
%     failed    n x 1 logical, records without the measure (F.notes says why)
%     notes     n x 1 cell, '' or why a record was moved or not scaled
%
%   Errors: kavrimo:spectra (spectra not a result of kavrimo_spectra or
%   kavrimo_batch, or periods that differ between records, or no record
%   with the measure), kavrimo:target (target not from kavrimo_target),
%   kavrimo:option, kavrimo:optionValue (a range outside the spectra's
%   periods or the target's, naming 'Periods'; a damping ratio the
%   spectra lack; bad weights or limits).
%
%   Example:
%     target = kavrimo_target('asce7-22', 'SDS', 1.0, 'SD1', 0.6, 'TL', 8);
%     dt = 0.01; t = (1:2000)' * dt;
%     x = 0.3 * exp(-0.5 * t) .* sin(2 * pi * 1.5 * t);
%     S = kavrimo_spectra([x, 0.8 * x], dt, logspace(-1, 0.5, 20), 0.05, 'RotD', 100);
%     F = kavrimo_scale(S, target, 'Periods', [0.2 2]);
%     F.factor
%
%   See also kavrimo_target, kavrimo_select, kavrimo_check, kavrimo_plot.

  if (nargin < 2)
    error('kavrimo:inputCount', 'kavrimo_scale: expected spectra (argument 1) and target (argument 2)');
  end
  check_spectra(spectra, 'kavrimo_scale');
  check_target(target, 'kavrimo_scale');
  known = {
    'Periods',   [],        'any',    []
    'Measure',   '',        'choice', {'RotD100', 'RotD50', 'GMRotI50', 'geomean', 'mean', 'component'}
    'Component', 1,         'integer', [1 Inf]
    'Method',    'mse',     'choice', {'mse', 'suite'}
    'Weights',   [],        'any',    []
    'Fraction',  0.9,       'number', [0 Inf]
    'Limits',    [0 Inf],   'any',    []
  };
  o = kavrimo_options('kavrimo_scale', varargin, 3, known);
  F = kavrimo_scale_suite(spectra, target, o);
end

function check_spectra(spectra, caller)
  if (~isstruct(spectra) || isempty(spectra) || ~isfield(spectra, 'periods') || ~isfield(spectra, 'psa'))
    error('kavrimo:spectra', '%s: spectra (argument 1) must be what kavrimo_spectra or kavrimo_batch returns', caller);
  end
end

function check_target(target, caller)
  if (~isstruct(target) || ~isscalar(target) || ~isfield(target, 'sa') || ~isa(target.sa, 'function_handle'))
    error('kavrimo:target', '%s: target (argument 2) must be what kavrimo_target returns', caller);
  end
end
