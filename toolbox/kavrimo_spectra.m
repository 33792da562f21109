function S = kavrimo_spectra(record, dt, periods, zeta, varargin)
%KAVRIMO_SPECTRA Exact response spectra at several damping ratios at once.
%   S = kavrimo_spectra(RECORD, DT, PERIODS, ZETA)
%   S = kavrimo_spectra(RECORD, DT, PERIODS, ZETA, 'Interpolation', 'none')
%   S = kavrimo_spectra([H1 H2], DT, PERIODS, ZETA, 'RotD', [0 50 100])
%   S = kavrimo_spectra([H1 H2], DT, PERIODS, ZETA, 'GMRot', 50)
%
%   For every natural period in PERIODS and every damping ratio in ZETA, the
%   peaks of a linear, viscously damped single-degree-of-freedom oscillator
%   of unit mass, driven at its base by RECORD from rest: the exact solution
%   of u'' + 2 zeta omega u' + omega^2 u = -x(t), omega = 2 pi / T, with no
%   time-stepping error. The oscillator is at rest at t = 0 under zero load
%   and sample i of RECORD is the ground acceleration at t = i*DT, as in
%   kavrimo; the response runs to the record's last sample.
%
%   By default ('Interpolation', 'fourier') the record is first interpolated
%   by zero-padded FFT to a finer step, so that the spectra are those of the
%   band-limited ground motion that the samples represent, peaks between
%   samples included: this is what kavrimo's one-step-per-sample Newmark
%   method approximates, to within 0.5 % for every period (see "Accuracy").
%   With 'Interpolation', 'none' the load is the record interpolated
%   linearly between its samples and the peaks are taken at the samples
%   only: Nigam and Jennings' exact recurrence, the convention of PEER's
%   NGA-West2 tables and of Boore's programs.
%
%   Inputs (real, full double arrays):
%     RECORD   ground acceleration, uniformly sampled, in any unit of
%              acceleration (m/s^2, g, ...): an n x c matrix, one component
%              per column; a row or column vector is one component. Every
%              sample must be finite.
%     DT       time step, in seconds (or any unit of time shared with
%              PERIODS); a positive, finite scalar.
%     PERIODS  natural periods, in the unit of DT: a vector (or empty), each
%              finite and >= 0. A period of 0 is the rigid oscillator.
%     ZETA     damping ratios, fractions of critical damping (0.05 for 5 %):
%              a vector (or empty), each 0 <= ZETA < 1.
%
%   Options (name-value pairs; names and text values in any case, as
%   character rows or string scalars, each shortened to any prefix that
%   names only one: 'interp', 'FOUR'):
%     'Interpolation'  'fourier' (default): for each period, the record
%                      interpolated by zero-padded FFT to DT / m, the factor
%                      m chosen from the period (S.factors), and the exact
%                      response to that fine record with its peaks taken
%                      between the fine samples too.
%                      'none': the exact response to the record itself,
%                      linear between samples, peaks at the samples.
%     'RotD'           percentiles, a non-empty vector of values in [0, 100]
%                      (RotD00, RotD50, RotD100: [0 50 100]): RECORD must
%                      then hold exactly two horizontal components, and S
%                      gains the field rotd (below). Default: none.
%     'GMRot'          percentiles, as for 'RotD' (GMRotD50 and GMRotI50:
%                      50): RECORD must hold two horizontal components,
%                      and S gains the field gmrot (below). Default: none.
%     'GMRotPeriods'   [Tmin Tmax], the periods (in the unit of DT) over
%                      which GMRotI's angle is chosen; at least one of
%                      PERIODS must lie in it. Default: all of PERIODS.
%
%   Output: a struct S with the fields (nT = numel(PERIODS), nZ = numel(ZETA))
%     periods  nT x 1, PERIODS as given, in the unit of DT
%     damping  1 x nZ, ZETA as given
%     pga      1 x c, the largest sample magnitude of each component, in the
%              unit of RECORD
%     psa      nT x nZ x c, pseudo-spectral acceleration omega^2 * SD, in the
%              unit of RECORD: S.psa(i, j, k) is for PERIODS(i), ZETA(j) and
%              component k, as are the other spectra
%     sa       nT x nZ x c, peak absolute acceleration, in the unit of RECORD
%     psv      nT x nZ x c, pseudo-spectral velocity omega * SD, in the unit
%              of RECORD x the unit of DT (g and s give g*s: multiply by
%              980.665 for cm/s)
%     sv       nT x nZ x c, peak relative velocity, in the unit of PSV
%     sd       nT x nZ x c, peak relative displacement, in the unit of
%              RECORD x (unit of DT)^2 (g and s give g*s^2: multiply by
%              980.665 for cm)
%     factors  nT x 1, the interpolation factor m each period used (1 for a
%              zero period and with 'none')
%     rotd     (only with 'RotD') a struct of orientation-independent
%              spectra of the two components (nP = the number of
%              percentiles asked for):
%       percentiles  1 x nP, the option's value as given
%       psa          nT x nZ x nP, in the unit of RECORD: S.rotd.psa(i, j, k)
%                    is percentile k, over the angles theta = 0, 1, ..., 179
%                    degrees, of omega^2 max_t |u1(t) cos(theta) +
%                    u2(t) sin(theta)|, u1 and u2 the relative displacements
%                    of the oscillator (PERIODS(i), ZETA(j)) under component
%                    1 and component 2; theta turns from component 1
%                    towards component 2
%       sa           nT x nZ x nP, the same for the absolute acceleration
%       pga          1 x nP, the same for the ground acceleration itself
%                    (the records' samples), in the unit of RECORD
%       pgv          1 x nP, the same for the ground velocity, the
%                    trapezoidal integral of each component from rest at
%                    t = 0, at its samples, in the unit of PSV (the
%                    "PGV RotD50" of NGA-West2 is S.rotd.pgv at 50)
%       pgd          1 x nP, the same for the ground displacement, the
%                    same integral of the velocity, in the unit of SD
%       angle        nT x nZ, the maximum direction of PSA: the angle theta
%                    in degrees (0 ... 179, the first of equal peaks) at
%                    which the rotated peak is RotD100, from component 1
%                    towards component 2; for a period of 0, that of the
%                    ground acceleration. A pair turned by phi degrees has
%                    it phi less, modulo 180.
%              A percentile p is taken at rank 1 + p/100 * 179 of the 180
%              sorted peaks, linearly between neighbours: 0 is the smallest
%              (RotD00), 100 the largest (RotD100), 50 the mean of the 90th
%              and 91st smallest (RotD50). A period of 0 gives
%              psa = sa = pga.
%     gmrot    (only with 'GMRot') the geometric means of the two
%              components rotated together (Boore, Watson-Lamprey and
%              Abrahamson 2006, Bull. Seismol. Soc. Am. 96(4), eqs. 1 to
%              3): GM(theta, T) = sqrt(PSA1(theta, T) PSA2(theta, T)), the
%              peak psa of the pair rotated by theta = 0, 1, ..., 89
%              degrees (component 1 to theta, component 2 to theta + 90;
%              90 degrees is 0 again), from the very histories and peaks
%              at the samples that RotD uses:
%       percentiles  1 x nP, the option's value
%       d            nT x nZ x nP, GMRotDpp: percentile k over theta of
%                    GM(theta, T), at rank 1 + p/100 * 89 of the 90 sorted
%                    values, linearly between neighbours (50: the mean of
%                    the 45th and 46th)
%       i            nT x nZ x nP, GMRotIpp: GM(theta*, T) at the one
%                    angle theta* of each damping ratio and percentile
%                    that minimises the mean over the window's periods of
%                    (GM(theta, T) / GMRotDpp(T) - 1)^2, the first of
%                    equal minima (periods where GMRotDpp is 0 take no
%                    part)
%       angle        nZ x nP, theta* in degrees (0 ... 89)
%       periods      1 x 2, the window [Tmin Tmax] used
%              A linearly polarised pair has GMRotD100 = RotD100/sqrt(2)
%              and GMRotD50 close to RotD100 sqrt(sqrt(2)/4).
%     A period of 0 gives psa = sa = pga and psv = sv = sd = 0. Most
%     ground-motion models and design codes use PSA; SA differs from it by
%     the damping force, noticeably at long periods and high damping.
%
%   Method: with 'fourier', each period's fine record is the record's
%   spectrum extended with zeros to m times its length, each frequency
%   pre-emphasised for the load's linear interpolation between the fine
%   samples (sinc^2), m = ceil(8*DT/T) clamped to 2 ... 16; where a period
%   spans fewer than 64 fine samples its peaks are also found between them.
%   RotD's peaks are taken at the samples the oscillators see (each
%   period's fine records, or with 'none' the record's own), so RotD100 of
%   a component paired with zeros can fall up to 1.6 % short of its S.psa.
%   The details: docs/methods.md#fourier-interpolation,
%   docs/methods.md#peaks-between-samples and docs/methods.md#rotd.
%
%   Accuracy: against the closed-form response of band-limited records
%   (DT 0.005 to 0.02 s, periods 0.01 to 10 s, damping 0.02 to 0.2), every
%   value of psa, sa, sv and sd with 'fourier' is within 0.5 %; 'none'
%   equals the Nigam-Jennings recurrence to 1e-9, its peaks at the samples
%   falling short of the band-limited ones at short periods when DT is
%   coarse (by up to a quarter at T near 2*DT):
%   docs/methods.md#accuracy-of-kavrimo_spectra.
%
%   Cost: a few times that of kavrimo with 'fourier', about the same with
%   'none'; docs/performance.md#kavrimo_spectra-against-kavrimo and
%   docs/performance.md#rotd give the measured figures and the commands
%   that measure them. In Octave the transforms run on one FFTW thread (the
%   session's setting is put back). The transforms' weights and arrays of
%   the last few record lengths and factors are kept between calls (up to
%   16 MB; clear functions frees them).
%
%   Bad input: an error whose identifier starts with "kavrimo:" and whose
%   message names the argument:
%     kavrimo:inputCount       fewer than 4 inputs
%     kavrimo:notDouble        an input that is not of class double
%     kavrimo:complex          a complex input
%     kavrimo:sparse           a sparse input
%     kavrimo:record           RECORD with more than two dimensions, or
%                              not exactly two components with 'RotD'
%                              or 'GMRot'
%     kavrimo:nonFiniteSample  a NaN or infinite sample (its row and column
%                              are in the message)
%     kavrimo:timeStep         DT not a positive, finite scalar
%     kavrimo:period           PERIODS not a vector of finite values >= 0
%     kavrimo:damping          ZETA not a vector of values 0 <= ZETA < 1
%     kavrimo:option           an option name that is not text or names
%                              no option, or an option without its value;
%                              the message gives its argument number and
%                              every option name
%     kavrimo:optionValue      an option value that is not one of the
%                              option's values (every one is listed) or
%                              not a vector of percentiles in [0, 100]
%
%   Example:
%     dt = 0.01;                                       % s
%     t = (1:3000)' * dt;
%     record = 2.5 * exp(-0.2 * t) .* sin(2*pi*2*t);   % m/s^2
%     periods = [0 0.05 0.1 0.2 0.5 1 2 4];            % s
%     S = kavrimo_spectra(record, dt, periods, [0.02 0.05 0.1]);
%     S.psa(:, 2)                                      % 5 %, m/s^2
%     peer = kavrimo_spectra(record, dt, periods, 0.05, 'Interpolation', 'none');
%     pair = [record, 0.6 * circshift(record, 25)];   % two horizontal components
%     R = kavrimo_spectra(pair, dt, periods, 0.05, 'RotD', [0 50 100]);
%     R.rotd.psa(:, 1, 2)                              % RotD50 PSA, m/s^2
%     R.rotd.pga                                       % RotD00, RotD50, RotD100 PGA
%     R.rotd.angle                                     % direction of RotD100 PSA, degrees
%     G = kavrimo_spectra(pair, dt, periods, 0.05, 'GMRot', 50);
%     G.gmrot.i                                        % GMRotI50 PSA, m/s^2
%
%   See also kavrimo, kavrimo_read_at2.

% The compiled parts are the MEX modules beside this file:
% kavrimo_spectra_mex (every component's fine record as the real and
% imaginary parts of its transform, a group of periods with their jobs and
% every damping ratio per call; with 'none', one record) and, for 'RotD',
% kavrimo_rotd_mex (the fine record pair, the same group, every damping
% ratio and percentile; period 0 gives the rotated peaks of the records
% themselves). Everything else, the FFT included, is done here.

  if (nargin < 4)
    error('kavrimo:inputCount', ...
          'kavrimo_spectra: expected at least 4 inputs (record, dt, periods, zeta), got %d', nargin);
  end
  known = kavrimo_spectra_options();
  if (isempty(varargin))
    % No option given: every option has its default, and there is nothing
    % to parse or check.
    options = struct('interpolation', known{strcmp(known(:, 1), 'Interpolation'), 2}, ...
                     'rotd', [], 'gmrot', [], 'gmrotPeriods', []);
  else
    parsed = kavrimo_options('kavrimo_spectra', varargin, 5, known);
    options = struct('interpolation', parsed.Interpolation, 'rotd', parsed.RotD, ...
                     'gmrot', parsed.GMRot, 'gmrotPeriods', parsed.GMRotPeriods);
  end
  record = kavrimo_record_input('kavrimo_spectra', record, dt, 'empty');
  kavrimo_double_input('kavrimo_spectra', periods, 'periods (argument 3)');
  kavrimo_double_input('kavrimo_spectra', zeta, 'zeta (argument 4)');
  if ((~isempty(options.rotd) || ~isempty(options.gmrot)) && size(record, 2) ~= 2)
    error('kavrimo:record', ...
          'kavrimo_spectra: record (argument 1) must hold exactly two horizontal components, one per column, with ''RotD'' or ''GMRot''; it has %d', ...
          size(record, 2));
  end
  if (~is_vector_or_empty(periods) || ~all(isfinite(periods(:)) & periods(:) >= 0))
    error('kavrimo:period', ...
          'kavrimo_spectra: periods (argument 3) must be a vector of finite values >= 0');
  end
  if (~is_vector_or_empty(zeta) || ~all(zeta(:) >= 0 & zeta(:) < 1))
    error('kavrimo:damping', ...
          'kavrimo_spectra: zeta (argument 4) must be a vector of damping ratios, each 0 <= zeta < 1');
  end

  [n, c] = size(record);
  periods = periods(:);
  zetas = zeta(:).';
  nT = numel(periods);
  nZ = numel(zetas);
  pga = zeros(1, c);
  if (n > 0)
    pga = max(abs(record), [], 1);
  end

  % Each period's [sd sv sa] of every component side by side, scaled back
  % once all are in (zero for a zero period).
  found = zeros(nT, 3 * nZ * c);
  rigid = periods == 0;
  factors = ones(nT, 1);
  jobs = zeros(nT, 1);          % 0: peaks at the samples, 1: also between them
  fourier = strcmp(options.interpolation, 'fourier');
  if (fourier)
    % At least 8 fine samples per oscillator period, m from 2 to 16; peaks
    % refined between the fine samples below 64 samples per period, where
    % the samples alone could miss up to (pi/64)^2/2 = 0.12 % of a peak.
    factors(~rigid) = min(16, max(2, ceil(8 * dt ./ periods(~rigid))));
    jobs(periods .* factors < 64 * dt) = 1;
  end
  % Each component is scaled by a power of two near its peak, exactly, so
  % that neither the FFT nor the recurrence overflows or underflows for
  % records near the limits of double; the peaks are scaled back.
  [~, exponent] = log2(pga);        % pga = f * 2^exponent, 0.5 <= f < 1
  scale = pow2(exponent - 1);
  scale(pga == 0) = 1;
  record = record ./ scale;
  present = false(1, 16);             % the factors in use, in increasing order
  present(factors(~rigid)) = true;
  used = find(present);
  fftGuard = kavrimo_fft_one_thread(fourier && ~isempty(used));
  if (fourier)
    spectrum = kavrimo_fine_records('spectrum', record);
  end
  gmrot = ~isempty(options.gmrot);
  rotd = ~isempty(options.rotd) || gmrot;
  if (gmrot)
    if (~isempty(options.gmrotPeriods) && ~any(periods >= options.gmrotPeriods(1) & periods <= options.gmrotPeriods(2)))
      error('kavrimo:optionValue', ...
            'kavrimo_spectra: the value of option ''GMRotPeriods'' ([%g %g]) holds none of the periods', ...
            options.gmrotPeriods(1), options.gmrotPeriods(2));
    end
    % The peak psa at every angle, nT x nZ x 180.
    anglePeaks = zeros(nT, nZ, 180);
  end
  if (rotd)
    percentiles = options.rotd;
    if (isempty(percentiles))
      percentiles = 50;                 % 'GMRot' alone: RotD's own results unused
    end
    nP = numel(percentiles);
    rotdPsa = zeros(nT, nZ, nP);
    rotdSa = zeros(nT, nZ, nP);
    rotdAngle = zeros(nT, nZ);
    % The rotation needs both components on one scale: the larger one's
    % power of two (the same exact scaling).
    rotdScale = 1;
    if (any(pga > 0))
      rotdScale = max(scale(pga > 0));
    end
  end
  % The factors in the order that lets the host's FFT reuse its plans.
  order = kavrimo_fine_records('order', numel(used));
  for which = order
    m = used(which);
    group = find(~rigid & factors == m);
    if (fourier)
      % Every component's fine record at once, as the real and imaginary
      % parts of their transform, which the compiled entry unpacks; [sd sv
      % sa] of each component side by side.
      z = kavrimo_fine_records('transform', spectrum, m, mod(numel(used) - which, 2) == 0);
      peaks = kavrimo_spectra_mex(real(z), imag(z), m * n, dt / m, periods(group), zetas, jobs(group));
      if (rotd)
        fine = kavrimo_fine_records('samples', z, m * n);
      end
      found(group, :) = peaks;
    else
      fine = record;
      for k = 1:c
        found(group, 3 * nZ * (k - 1) + (1:3 * nZ)) = kavrimo_spectra_mex(record(:, k), dt, periods(group), zetas, 0);
      end
    end
    if (rotd)
      % [psa sa], each nZ * nP columns, damping ratios varying fastest.
      pair = fine .* (scale / rotdScale);
      if (gmrot)
        [peaks, rotdAngle(group, :), around] = kavrimo_rotd_mex(pair, dt / m, periods(group), zetas, percentiles);
        anglePeaks(group, :, :) = rotdScale * reshape(around, [numel(group), nZ, 180]);
      else
        [peaks, rotdAngle(group, :)] = kavrimo_rotd_mex(pair, dt / m, periods(group), zetas, percentiles);
      end
      peaks = rotdScale * peaks;
      rotdPsa(group, :, :) = reshape(peaks(:, 1:nZ * nP), [numel(group), nZ, nP]);
      rotdSa(group, :, :) = reshape(peaks(:, nZ * nP + 1:end), [numel(group), nZ, nP]);
    end
  end
  clear fftGuard;                   % the session's FFT threads back
  found = reshape(found, [nT, nZ, 3, c]) .* reshape(scale, [1, 1, 1, c]);
  sd = reshape(found(:, :, 1, :), [nT, nZ, c]);
  sv = reshape(found(:, :, 2, :), [nT, nZ, c]);
  sa = reshape(found(:, :, 3, :), [nT, nZ, c]);

  omega = zeros(nT, 1);
  omega(~rigid) = 2 * pi ./ periods(~rigid);
  psv = omega .* sd;
  psa = omega .* psv;
  if (any(rigid))
    sa(rigid, :, :) = repmat(reshape(pga, 1, 1, c), [nnz(rigid), nZ, 1]);
    psa(rigid, :, :) = sa(rigid, :, :);
  end

  S = struct('periods', periods, 'damping', zetas, 'pga', pga, 'psa', psa, 'sa', sa, ...
             'psv', psv, 'sv', sv, 'sd', sd, 'factors', factors);
  if (rotd)
    % Period 0: the rotated peaks of the records themselves, in the sa half.
    [peaks, groundAngle, around] = kavrimo_rotd_mex(record .* (scale / rotdScale), dt, 0, 0, percentiles);
    rotdPga = rotdScale * peaks(:, nP + 1:end);
    if (gmrot && any(rigid))
      anglePeaks(rigid, :, :) = repmat(reshape(rotdScale * around, 1, 1, 180), [nnz(rigid), nZ, 1]);
    end
    % (Only where there are zero periods: an assignment to no rows would
    % reshape an empty array of one percentile.)
    if (any(rigid))
      rotdAngle(rigid, :) = groundAngle;
      rotdPsa(rigid, :, :) = repmat(reshape(rotdPga, 1, 1, nP), [nnz(rigid), nZ, 1]);
      rotdSa(rigid, :, :) = rotdPsa(rigid, :, :);
    end
    % The ground velocity and displacement, integrated from rest on the
    % common scale, rotated at their samples.
    rotdPgv = zeros(1, nP);
    rotdPgd = zeros(1, nP);
    if (n > 0)
      velocity = kavrimo_integrate(record .* (scale / rotdScale), dt);
      rotdPgv = rotdScale * kavrimo_rotd_peaks(velocity, percentiles);
      rotdPgd = rotdScale * kavrimo_rotd_peaks(kavrimo_integrate(velocity, dt), percentiles);
    end
    if (~isempty(options.rotd))
      S.rotd = struct('percentiles', percentiles, 'psa', rotdPsa, 'sa', rotdSa, 'pga', rotdPga, ...
                      'pgv', rotdPgv, 'pgd', rotdPgd, 'angle', rotdAngle);
    end
  end
  if (gmrot)
    S.gmrot = gmrot_spectra(anglePeaks, periods, options.gmrot, options.gmrotPeriods);
  end
end

% GMRotD and GMRotI (Boore, Watson-Lamprey and Abrahamson 2006) from the
% peak psa at every angle (nT x nZ x 180): the geometric mean of the pair
% rotated to theta and theta + 90 degrees, theta = 0 ... 89 (90 is 0 again),
% its percentiles over theta at each period (GMRotDpp, eq. 2), and the one
% angle per damping ratio and percentile that minimises the mean over the
% window's periods of (GM(theta, T) / GMRotDpp(T) - 1)^2 (eq. 3), the
% first of equal minima, whose GM is GMRotIpp. Periods where GMRotDpp is 0
% (no motion) take no part in the mean.
function G = gmrot_spectra(anglePeaks, periods, percentiles, window)
  [nT, nZ, ~] = size(anglePeaks);
  nP = numel(percentiles);
  gm = sqrt(anglePeaks(:, :, 1:90)) .* sqrt(anglePeaks(:, :, 91:180));   % nT x nZ x 90
  sorted = sort(gm, 3);
  d = zeros(nT, nZ, nP);
  for k = 1:nP
    % Rank x = p 89 / 100 from 0, linearly between neighbours, as RotD's.
    x = (percentiles(k) * 89) / 100;
    j = floor(x);
    f = x - j;
    if (j >= 89)
      d(:, :, k) = sorted(:, :, 90);
    else
      d(:, :, k) = sorted(:, :, j + 1) + f * (sorted(:, :, j + 2) - sorted(:, :, j + 1));
    end
  end
  inside = true(nT, 1);
  if (~isempty(window))
    inside = periods >= window(1) & periods <= window(2);
  else
    window = [min(periods) max(periods)];
  end
  i = zeros(nT, nZ, nP);
  angle = zeros(nZ, nP);
  for z = 1:nZ
    for k = 1:nP
      reference = d(inside, z, k);
      used = reference > 0;
      ratios = reshape(gm(inside, z, :), [nnz(inside), 90]);
      if (any(used))
        penalty = mean((ratios(used, :) ./ reference(used) - 1).^2, 1);
        [~, best] = min(penalty);
      else
        best = 1;
      end
      angle(z, k) = best - 1;
      i(:, z, k) = gm(:, z, best);
    end
  end
  G = struct('percentiles', percentiles, 'd', d, 'i', i, 'angle', angle, 'periods', window);
end

function ok = is_vector_or_empty(x)
  ok = isempty(x) || (ndims(x) == 2 && min(size(x)) == 1);
end
