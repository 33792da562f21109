function target = kavrimo_target(code, varargin)
%KAVRIMO_TARGET A target spectrum: a code's design spectrum or a table.
%   target = kavrimo_target('asce7-22', 'SDS', sds, 'SD1', sd1, 'TL', tl)
%   target = kavrimo_target('asce7-22', ..., 'Spectrum', 'mcer')
%   target = kavrimo_target('ec8', 'Type', 1, 'Ground', 'B', 'ag', agR, ...)
%   target = kavrimo_target('table', periods, values)
%
%   A target spectrum of 5 % damped pseudo-spectral acceleration (or, for
%   EC8, at the damping asked for), as a struct whose field sa is a
%   function handle: target.sa(T) gives the ordinates in g at the periods T
%   (in s, any array of finite values >= 0; the result has the shape of T).
%
%   'asce7-22': the design response spectrum of ASCE/SEI 7-22 §11.4.5.2
%   from the design spectral accelerations SDS and SD1 (g) and the
%   long-period transition period TL (s), with T0 = 0.2 SD1/SDS and
%   TS = SD1/SDS:
%       T < T0:        SDS (0.4 + 0.6 T/T0)
%       T0 <= T <= TS: SDS
%       TS < T <= TL:  SD1/T
%       T > TL:        SD1 TL/T^2
%   Options: 'SDS', 'SD1' (g, positive), 'TL' (s, at least TS), all three
%   required; 'Spectrum', 'design' (default) or 'mcer': the MCER response
%   spectrum, 1.5 times the design spectrum (§11.4.6).
%
%   'ec8': EN 1998-1:2004 §3.2.2. Options:
%     'Type'        1 (default) or 2: Table 3.2 or 3.3 (horizontal), the
%                   row of Table 3.4 (vertical)
%     'Ground'      'A' (default) ... 'E' (Tables 3.2 and 3.3)
%     'ag'          the reference peak ground acceleration agR on ground A,
%                   in g (positive; required)
%     'Importance'  the importance factor gammaI (default 1): the design
%                   ground acceleration is ag = gammaI agR (§3.2.1(3))
%     'Damping'     the viscous damping ratio zeta, a fraction (default
%                   0.05): eta = sqrt(10/(5 + xi)) >= 0.55 with
%                   xi = 100 zeta percent (eq. 3.6)
%     'Component'   'horizontal' (default): the elastic spectrum of §3.2.2.2,
%                   eqs. 3.2 to 3.5,
%                       0 <= T <= TB:  ag S (1 + T/TB (2.5 eta - 1))
%                       TB <= T <= TC: ag S 2.5 eta
%                       TC <= T <= TD: ag S 2.5 eta TC/T
%                       TD <= T:       ag S 2.5 eta TC TD/T^2
%                   with S, TB, TC and TD from the ground type's row;
%                   'vertical': §3.2.2.3, eq. 3.8, avg from Table 3.4
%                   (0.90 ag for Type 1, 0.45 ag for Type 2), TB, TC, TD of
%                   Table 3.4, 3.0 in place of 2.5 and no S
%     'q'           the behaviour factor: the design spectrum of §3.2.2.5,
%                   eqs. 3.13 to 3.16 (no eta; S = 1 and avg for the
%                   vertical, §3.2.2.5(6)),
%                       0 <= T <= TB:  ag S (2/3 + T/TB (2.5/q - 2/3))
%                       TB <= T <= TC: ag S 2.5/q
%                       TC <= T <= TD: max(ag S 2.5/q TC/T, beta ag)
%                       TD <= T:       max(ag S 2.5/q TC TD/T^2, beta ag)
%                   with beta = 0.2 (the recommended value). Default: none,
%                   the elastic spectrum
%     'S', 'TB', 'TC', 'TD'  override the table's values (as National
%                   Annexes do): S > 0, 0 < TB < TC < TD (s)
%   The code defines the spectrum up to T = 4 s; beyond, the last branch
%   continues.
%
%   'table': a spectrum given at periods (s, increasing, >= 0, at least
%   two) by values (g, positive and finite), such as the 22-period
%   multi-period design spectrum of ASCE 7-22 §11.4.5.1, a site-specific or
%   a uniform-hazard spectrum: interpolated linearly in log T and log Sa
%   (linearly in T between a period of 0 and the next). Periods outside the
%   table's are refused. Option 'Damping', the damping ratio it is for
%   (default 0.05).
%
%   Names and text values are taken in any case, shortened to any prefix
%   that names only one.
%
%   target, a struct:
%     code        'asce7-22', 'ec8' or 'table'
%     sa          the function handle, T in s to Sa in g
%     damping     the damping ratio the ordinates are for (0.05 but EC8's
%                 'Damping')
%     range       1 x 2, the periods (s) where sa is defined: [0 Inf] for a
%                 code, the table's first and last period for 'table'
%     parameters  a struct of everything the ordinates came from: the
%                 options as given and what was derived (asce7-22: SDS,
%                 SD1, TL, T0, TS, spectrum, factor; ec8: type, ground,
%                 component, agR, importance, ag, avg, S, TB, TC, TD, eta,
%                 q, beta, damping, amplitude (ag, or avg for the
%                 vertical) and plateau (2.5, or 3.0 for the vertical);
%                 table: periods, values)
%     source      the clauses implemented, as text
%
%   Errors: kavrimo:code (code not one of the three), kavrimo:option,
%   kavrimo:optionValue (a value out of range, a required option missing:
%   the message names it), kavrimo:target (a table's periods or values not
%   as above, naming the argument), kavrimo:period (target.sa called with
%   periods that are not finite and >= 0, or outside a table's).
%
%   Example:
%     target = kavrimo_target('asce7-22', 'SDS', 1.0, 'SD1', 0.6, 'TL', 8);
%     target.sa([0 0.12 0.6 1 10])      % 0.4 1 1 0.6 0.048 (g)
%     ec8 = kavrimo_target('ec8', 'Type', 1, 'Ground', 'C', 'ag', 0.25);
%     ec8.sa(0.5)                        % 0.25*1.15*2.5 = 0.71875 g
%
%   See also kavrimo_scale, kavrimo_select, kavrimo_check, kavrimo_plot.

  if (nargin < 1)
    error('kavrimo:inputCount', 'kavrimo_target: expected a code (argument 1)');
  end
  codes = {'asce7-22', 'ec8', 'table'};
  which = kavrimo_match_text(code, codes);
  if (which == 0)
    error('kavrimo:code', 'kavrimo_target: code (argument 1) must be one of: %s', strjoin(codes, ', '));
  end
  switch (codes{which})
    case 'asce7-22'
      target = asce(varargin);
    case 'ec8'
      target = ec8(varargin);
    otherwise
      target = table(varargin);
  end
end

function target = asce(args)
  known = {
    'SDS',      [],       @positive, []
    'SD1',      [],       @positive, []
    'TL',       [],       @positive, []
    'Spectrum', 'design', 'choice',  {'design', 'mcer'}
  };
  o = kavrimo_options('kavrimo_target', args, 2, known);
  for name = {'SDS', 'SD1', 'TL'}
    if (isempty(o.(name{1})))
      error('kavrimo:optionValue', 'kavrimo_target: ''asce7-22'' needs the option ''%s''', name{1});
    end
  end
  p = struct('SDS', o.SDS, 'SD1', o.SD1, 'TL', o.TL, 'T0', 0.2 * o.SD1 / o.SDS, ...
             'TS', o.SD1 / o.SDS, 'spectrum', o.Spectrum, 'factor', 1);
  if (p.TL < p.TS)
    error('kavrimo:optionValue', ...
          'kavrimo_target: the value of option ''TL'' (%g s) must be at least TS = SD1/SDS = %g s', p.TL, p.TS);
  end
  source = 'ASCE/SEI 7-22 §11.4.5.2 (design response spectrum)';
  if (strcmp(p.spectrum, 'mcer'))
    p.factor = 1.5;
    source = [source '; §11.4.6 (MCER spectrum, 1.5 times the design spectrum)'];
  end
  target = struct('code', 'asce7-22', 'sa', @(T) asce_sa(p, T), 'damping', 0.05, ...
                  'range', [0 Inf], 'parameters', p, 'source', source);
end

function sa = asce_sa(p, T)
  check_periods(T, [0 Inf]);
  sa = zeros(size(T));
  rise = T < p.T0;
  flat = T >= p.T0 & T <= p.TS;
  fall = T > p.TS & T <= p.TL;
  tail = T > p.TL;
  sa(rise) = p.SDS * (0.4 + 0.6 * T(rise) / p.T0);
  sa(flat) = p.SDS;
  sa(fall) = p.SD1 ./ T(fall);
  sa(tail) = p.SD1 * p.TL ./ T(tail).^2;
  sa = p.factor * sa;
end

% The recommended values of EN 1998-1:2004, one row per ground type A ... E:
% S, TB, TC, TD (s).
function rows = ec8_table(type)
  if (type == 1)
    % Table 3.2: Type 1 elastic response spectra.
    rows = [1.00 0.15 0.40 2.0
            1.20 0.15 0.50 2.0
            1.15 0.20 0.60 2.0
            1.35 0.20 0.80 2.0
            1.40 0.15 0.50 2.0];
  else
    % Table 3.3: Type 2 elastic response spectra.
    rows = [1.00 0.05 0.25 1.2
            1.35 0.05 0.25 1.2
            1.50 0.10 0.25 1.2
            1.80 0.10 0.30 1.2
            1.60 0.05 0.25 1.2];
  end
end

% Table 3.4: the vertical spectra, avg/ag, TB, TC, TD (s), for Type 1 and 2.
function row = ec8_vertical_table(type)
  rows = [0.90 0.05 0.15 1.0
          0.45 0.05 0.15 1.0];
  row = rows(type, :);
end

function target = ec8(args)
  known = {
    'Type',       1,            'integer', [1 2]
    'Ground',     'A',          'choice',  {'A', 'B', 'C', 'D', 'E'}
    'ag',         [],           @positive, []
    'Importance', 1,            @positive, []
    'Damping',    0.05,         'number',  [0 0.99]
    'Component',  'horizontal', 'choice',  {'horizontal', 'vertical'}
    'q',          [],           @positive, []
    'S',          [],           @positive, []
    'TB',         [],           @positive, []
    'TC',         [],           @positive, []
    'TD',         [],           @positive, []
  };
  [o, given] = kavrimo_options('kavrimo_target', args, 2, known);
  if (isempty(o.ag))
    error('kavrimo:optionValue', 'kavrimo_target: ''ec8'' needs the option ''ag'' (agR, g)');
  end
  if (~isempty(o.q) && given.Damping)
    error('kavrimo:optionValue', ...
          'kavrimo_target: the design spectrum (option ''q'') takes no ''Damping'': q accounts for it (EN 1998-1 §3.2.2.5(3))');
  end
  vertical = strcmp(o.Component, 'vertical');
  ground = double(o.Ground) - double('A') + 1;
  if (vertical)
    row = ec8_vertical_table(o.Type);
    avgRatio = row(1);
    row(1) = 1;
    source = sprintf('EN 1998-1:2004 §3.2.2.3, eq. 3.8, Table 3.4 (Type %d vertical)', o.Type);
    if (given.S)
      error('kavrimo:optionValue', 'kavrimo_target: the vertical spectrum takes no ''S'' (§3.2.2.3)');
    end
  else
    rows = ec8_table(o.Type);
    row = rows(ground, :);
    avgRatio = NaN;
    source = sprintf('EN 1998-1:2004 §3.2.2.2, eqs. 3.2 to 3.6, Table 3.%d (Type %d, ground %s)', ...
                     o.Type + 1, o.Type, o.Ground);
  end
  names = {'S', 'TB', 'TC', 'TD'};
  for k = 1:4
    if (given.(names{k}))
      row(k) = o.(names{k});
    end
  end
  if (~(row(2) < row(3) && row(3) < row(4)))
    error('kavrimo:optionValue', ...
          'kavrimo_target: the corner periods must satisfy TB < TC < TD, got TB = %g, TC = %g, TD = %g s', ...
          row(2), row(3), row(4));
  end
  xi = 100 * o.Damping;
  p = struct('type', o.Type, 'ground', o.Ground, 'component', o.Component, 'agR', o.ag, ...
             'importance', o.Importance, 'ag', o.Importance * o.ag, 'avg', NaN, ...
             'S', row(1), 'TB', row(2), 'TC', row(3), 'TD', row(4), ...
             'eta', max(sqrt(10 / (5 + xi)), 0.55), 'q', o.q, 'beta', 0.2, 'damping', o.Damping);
  p.amplitude = p.ag;
  p.plateau = 2.5;
  if (vertical)
    p.avg = avgRatio * p.ag;
    p.amplitude = p.avg;
    p.plateau = 3.0;
  end
  if (~isempty(o.q))
    source = [source '; the design spectrum of §3.2.2.5, eqs. 3.13 to 3.16, beta = 0.2'];
  end
  target = struct('code', 'ec8', 'sa', @(T) ec8_sa(p, T), 'damping', o.Damping, ...
                  'range', [0 Inf], 'parameters', p, 'source', source);
end

function sa = ec8_sa(p, T)
  check_periods(T, [0 Inf]);
  a = p.amplitude * p.S;
  if (isempty(p.q))
    top = p.plateau * p.eta;                  % 2.5 eta (3.0 eta vertical)
    start = 1;
    least = 0;
  else
    top = 2.5 / p.q;
    start = 2 / 3;
    least = p.beta * p.amplitude;
  end
  sa = zeros(size(T));
  rise = T <= p.TB;
  flat = T > p.TB & T <= p.TC;
  fall = T > p.TC & T <= p.TD;
  tail = T > p.TD;
  sa(rise) = a * (start + T(rise) / p.TB * (top - start));
  sa(flat) = a * top;
  sa(fall) = max(a * top * p.TC ./ T(fall), least);
  sa(tail) = max(a * top * p.TC * p.TD ./ T(tail).^2, least);
end

function target = table(args)
  if (numel(args) < 2)
    error('kavrimo:inputCount', 'kavrimo_target: ''table'' expects periods (argument 2) and values (argument 3)');
  end
  periods = args{1};
  values = args{2};
  o = kavrimo_options('kavrimo_target', args(3:end), 4, {'Damping', 0.05, 'number', [0 0.99]});
  if (~isa(periods, 'double') || ~isreal(periods) || ~isvector(periods) || numel(periods) < 2 ...
      || ~all(isfinite(periods)) || any(periods < 0) || any(diff(periods(:)) <= 0))
    error('kavrimo:target', ...
          'kavrimo_target: periods (argument 2) must be a vector of at least two increasing, finite periods >= 0 (s)');
  end
  if (~isa(values, 'double') || ~isreal(values) || numel(values) ~= numel(periods) ...
      || ~all(isfinite(values)) || ~all(values > 0))
    error('kavrimo:target', ...
          'kavrimo_target: values (argument 3) must hold one positive, finite value (g) per period');
  end
  p = struct('periods', periods(:), 'values', values(:));
  target = struct('code', 'table', 'sa', @(T) table_sa(p, T), 'damping', o.Damping, ...
                  'range', [periods(1) periods(end)], 'parameters', p, ...
                  'source', 'a table of periods and ordinates, log-log interpolation (as ASCE/SEI 7-22 §11.4.5.1 spectra)');
end

function sa = table_sa(p, T)
  check_periods(T, p.periods([1 end]));
  sa = zeros(size(T));
  P = p.periods;
  V = p.values;
  % Each period's interval [P(k), P(k + 1)]; the last period is in the last.
  k = min(numel(P) - 1, sum(T(:) >= P.', 2));
  k = reshape(k, size(T));
  linear = P(k) == 0;                         % between 0 and the first period
  x = T(:);
  k = k(:);
  s = zeros(size(x));
  if (any(linear(:)))
    j = linear(:);
    s(j) = V(k(j)) + (x(j) - P(k(j))) ./ (P(k(j) + 1) - P(k(j))) .* (V(k(j) + 1) - V(k(j)));
  end
  j = ~linear(:);
  if (any(j))
    u = (log(x(j)) - log(P(k(j)))) ./ (log(P(k(j) + 1)) - log(P(k(j))));
    s(j) = exp(log(V(k(j))) + u .* (log(V(k(j) + 1)) - log(V(k(j)))));
  end
  % The table's own periods give its own values exactly.
  [at, where] = ismember(x, P);
  s(at) = V(where(at));
  sa(:) = s;
end

function check_periods(T, range)
  if (~isa(T, 'double') || ~isreal(T) || ~all(isfinite(T(:))) || any(T(:) < range(1)) || any(T(:) > range(2)))
    error('kavrimo:period', 'kavrimo_target: the periods T of target.sa(T) must be finite, in [%g, %g] s', ...
          range(1), range(2));
  end
end

function value = positive(value, where)
  if (~isa(value, 'double') || ~isscalar(value) || ~isreal(value) || ~isfinite(value) || ~(value > 0))
    error('kavrimo:optionValue', '%s must be a positive, finite number', where);
  end
end
