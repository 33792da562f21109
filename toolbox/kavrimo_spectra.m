% KAVRIMO_SPECTRA  Exact response spectra at several damping ratios at once.
%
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
%   Fourier interpolation: the record, preceded by the rest sample 0 at
%   t = 0, is padded with zeros (at least a sixteenth of its length and 64
%   samples, so that its end does not wrap around onto its start) to an
%   even length N that FFTs well and transformed once (fft of the host).
%   For a factor m the spectrum is extended with zeros to m*N terms, each
%   frequency f divided by sinc(f*DT/m)^2: the exact recurrence treats the
%   load as linear between the fine samples, which attenuates content at f
%   by that factor, so the load that the oscillator feels has the record's
%   band-limited spectrum. The fine record being real, it comes from one
%   complex transform of m*N/2 terms (its even samples in the real part,
%   its odd ones in the imaginary part), one per factor for all components;
%   the factors alternate between fft and ifft, so that the host's FFT,
%   which keeps one plan per direction, reuses its plans from call to call.
%   The factor is m = ceil(8*DT/T) clamped to 2 ... 16, at least 8 fine
%   samples per oscillator period; where a period spans fewer than 64 fine
%   samples the peaks are also found between the fine samples, from the
%   state and load at both ends of each step. Periods that share a factor
%   share one fine record. Even long periods use m >= 2: the absolute
%   acceleration carries the ground velocity's high-frequency content
%   through the damping force, and a factor of 1 would leave up to 0.5 %
%   in SV at 30 to 100*DT with the peaks at the samples.
%
%   Accuracy: against the closed-form response of band-limited records
%   (sums of sinusoids below 0.8 times the Nyquist frequency 1/(2*DT)), for
%   DT from 0.005 to 0.02 s, periods from 0.01 to 10 s and damping ratios
%   from 0.02 to 0.2, every value of psa, sa, sv and sd with 'fourier' is
%   within 0.5 %. With 'none', peaks at the samples fall below the
%   band-limited ones at short periods when DT is coarse (by up to a
%   quarter at T near 2*DT), and SA at long periods is slightly low.
%
%   RotD: the peaks over the angles are taken at the samples of the
%   records that the oscillators see: with 'fourier', each period's fine
%   (interpolated) records at DT/m, the same that its spectra use (at least
%   8 samples per oscillator period from T = DT/2 up); with 'none', the
%   record's own samples. S.psa and S.sa also take the peaks between the
%   fine samples (where a period has fewer than 64 of them), so RotD values
%   can fall short of them: a motion sampled N times per cycle can peak up
%   to 1 - cos(pi/N) above its largest sample (7.6 % at N = 8, 1.9 % at
%   16). Measured on the band-limited records of
%   the accuracy test (DT = 0.005 to 0.02 s, periods 0.01 to 10 s, damping
%   0.02 to 0.2), RotD100 of a component paired with zeros, which is that
%   component's own peak at the fine samples, is at most 1.6 % below its
%   S.psa and S.sa. With 'none' the RotD values are exact at the record's
%   samples, and share the spectra's own shortfall at short periods.
%
%   Cost: with 'fourier', two passes over the record per period and damping
%   ratio, more for periods under 4*DT (at most 16), and one FFT of the
%   record plus one of m/2 times its length per factor m; the damping
%   ratios and the periods of one factor share a fine record. In Octave the
%   transforms run on one FFTW thread (the session's setting is put back).
%   The fine records' weights and arrays of the last few record lengths and
%   factors are kept between calls (those of up to 4 MB, 16 MB together;
%   clear kavrimo_spectra frees them). On a 16,396-sample record at
%   DT = 0.005 s with 111 periods from 0.01 to 10 s it takes about 6.5 ms,
%   about 3.9 times as long as kavrimo, 1.9 times that at three damping
%   ratios; 'none' about as long as kavrimo. 'RotD' on two such components
%   makes the call about 3.1 times as long with 'fourier', and 4.5 times
%   with 'none' (whose spectra alone are very cheap).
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
function S = kavrimo_spectra(record, dt, periods, zeta, varargin)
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
  check_class(record, 'record (argument 1)');
  check_class(dt, 'dt (argument 2)');
  check_class(periods, 'periods (argument 3)');
  check_class(zeta, 'zeta (argument 4)');

  if (ndims(record) > 2)
    error('kavrimo:record', ...
          'kavrimo_spectra: record (argument 1) must be a vector or an n x c matrix, not %s', ...
          size_text(record));
  end
  if (size(record, 1) == 1)
    record = record.';
  end
  if ((~isempty(options.rotd) || ~isempty(options.gmrot)) && size(record, 2) ~= 2)
    error('kavrimo:record', ...
          'kavrimo_spectra: record (argument 1) must hold exactly two horizontal components, one per column, with ''RotD'' or ''GMRot''; it has %d', ...
          size(record, 2));
  end
  % A sum over each component is finite when every sample is (and may be
  % infinite when they all are, from overflow): only then is the record
  % searched for the sample.
  bad = [];
  if (~all(isfinite(sum(record, 1))))
    bad = find(~isfinite(record), 1);
  end
  if (~isempty(bad))
    [row, column] = ind2sub(size(record), bad);
    error('kavrimo:nonFiniteSample', ...
          'kavrimo_spectra: record (argument 1) sample %d of component %d is %s; every sample must be finite', ...
          row, column, num2str(record(bad)));
  end
  if (numel(dt) ~= 1 || ~(dt > 0) || ~isfinite(dt))
    error('kavrimo:timeStep', ...
          'kavrimo_spectra: dt (argument 2) must be a positive, finite scalar');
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
  threads = single_threaded_fft(fourier && ~isempty(used));
  if (fourier)
    spectrum = padded_spectrum(record);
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
  % The host's FFT keeps one plan per direction and transform kind: the
  % factors, largest first, alternate between a forward transform (the
  % faster) and an inverse one, so that two factors (the usual case) reuse
  % their plans call after call. With three or more factors a direction
  % serves two sizes, and its plan is made again for each size in turn; the
  % factors then go in the opposite order from one call to the next, so
  % that each direction starts with the size whose plan it kept (one new
  % plan per call instead of two, 0.3 ms each at 16,000 samples).
  order = 1:numel(used);
  if (numel(used) > 2 && flip_factor_order())
    order = order(end:-1:1);
  end
  try
  for which = order
    m = used(which);
    group = find(~rigid & factors == m);
    if (fourier)
      % Every component's fine record at once, as the real and imaginary
      % parts of their transform, which the compiled entry unpacks; [sd sv
      % sa] of each component side by side.
      z = fine_transform(spectrum, m, mod(numel(used) - which, 2) == 0);
      peaks = kavrimo_spectra_mex(real(z), imag(z), m * n, dt / m, periods(group), zetas, jobs(group));
      if (rotd)
        fine = fine_samples(z, m * n);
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
  catch err
    restore_fft_threads(threads);
    rethrow(err);
  end
  restore_fft_threads(threads);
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
    rotdAngle(rigid, :) = groundAngle;
    rotdPsa(rigid, :, :) = repmat(reshape(rotdPga, 1, 1, nP), [nnz(rigid), nZ, 1]);
    rotdSa(rigid, :, :) = rotdPsa(rigid, :, :);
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

function check_class(x, name)
  if (~isa(x, 'double'))
    error('kavrimo:notDouble', 'kavrimo_spectra: %s must be a double array, not %s', name, class(x));
  end
  if (~isreal(x))
    error('kavrimo:complex', 'kavrimo_spectra: %s must be real, not complex', name);
  end
  if (issparse(x))
    error('kavrimo:sparse', 'kavrimo_spectra: %s must be full, not sparse', name);
  end
end

function ok = is_vector_or_empty(x)
  ok = isempty(x) || (ndims(x) == 2 && min(size(x)) == 1);
end

function text = size_text(x)
  text = sprintf('%dx', size(x));
  text = text(1:end - 1);
end

% Octave's FFTW runs each transform on every core by default: for the few
% transforms of a record's length here that costs more than it saves (three
% times as long on a loaded machine, and each new plan takes milliseconds),
% and it overloads the cores when kavrimo_batch runs one record per core.
% So the transforms run on one thread; the setting is put back after them.
% Returns the count to put back (0: nothing to do, as in MATLAB).
function threads = single_threaded_fft(wanted)
  persistent octave;                % whether the host is Octave, asked once
  if (isempty(octave))
    octave = exist('OCTAVE_VERSION', 'builtin') ~= 0;
  end
  threads = 0;
  if (wanted && octave)
    try
      threads = fftw('threads');
      if (threads ~= 1)
        fftw('threads', 1);
      end
    catch
      threads = 0;                  % an FFTW without threads
    end
  end
end

% True every other call: the order of the factors in kavrimo_spectra.
function flip = flip_factor_order()
  persistent flipped;
  if (isempty(flipped))
    flipped = false;
  end
  flipped = ~flipped;
  flip = flipped;
end

function restore_fft_threads(threads)
  if (threads > 1)
    fftw('threads', threads);
  end
end

% The FFT of each component preceded by the rest sample 0 and followed by
% zeros: at least a sixteenth of the record's length (and 64 samples), so
% that the end of the record does not wrap around onto its start, up to an
% even length whose only prime factors are 2, 3 and 5.
function spectrum = padded_spectrum(record)
  [n, c] = size(record);
  % fft pads each column with zeros to the length asked for (along the
  % columns even for a single row: the rest sample alone when n is 0).
  spectrum = fft([zeros(1, c); record], padded_length(n), 1);
end

% The length to which a record of n samples is padded: the smallest even
% 2^a 3^b 5^c (a >= 1) >= n + 1 + max(64, ceil(n / 16)). The last one is
% kept, for the records of one length that follow.
function total = padded_length(n)
  persistent lastN lastTotal;
  if (~isempty(lastN) && lastN == n)
    total = lastTotal;
    return;
  end
  least = n + 1 + max(64, ceil(n / 16));
  base = 5.^(0:ceil(log(least) / log(5))).' * 3.^(0:ceil(log(least) / log(3)));
  total = min(base(:) .* 2.^max(1, nextpow2(least ./ base(:))));
  lastN = n;
  lastTotal = total;
end

% The transform that interpolates the record to h = DT/m, from its padded
% spectrum (N x c, N even, one column per component; m >= 2): an R x c
% complex z whose real and imaginary parts hold, in turn, the fine samples
% at 0, h, 2 h, ... of each component (fine_samples takes them out). The
% fine spectrum X is the record's extended with zeros to M = m*N terms (the
% Nyquist term split between its two images, so the result is real and, up
% to the pre-emphasis, passes through the samples), each frequency f
% divided by the attenuation sinc(f*h)^2 that a load linear between the
% fine samples gives. Being real, the fine record comes from one complex
% transform of R = M/2 terms: Z(k) = E(k) + i O(k), with
%   E(k) = (X(k) + X(k + R)) / 2,  O(k) = (X(k) - X(k + R)) w^k / 2,
% w = exp(2 pi i / M), has the even fine samples as the real part of its
% inverse transform z and the odd ones as the imaginary part. A term X(j)
% of frequency index 0 <= j <= N/2 adds X(j) (1 + i w^j) / 2 to Z(j), its
% image X(M - j) adds X(M - j) (1 + i conj(w^j)) / 2 to Z(R - j). With
% forward true z is fft(Zr / R) instead, Zr(k) = Z(-k mod R): the same
% terms with their places mirrored.
function z = fine_transform(spectrum, m, forward)
  [N, c] = size(spectrum);
  half = N / 2;
  rows = m * N / 2;                        % R >= N
  % The weights and the transform's input are kept for the next call of the
  % same sizes: the weights cost about 0.3 ms to compute at 16,000 samples,
  % and fresh memory of the input's size costs more to touch than to fill.
  % Up to 8 sizes (so that one component's and a pair's three factors fit),
  % each of up to 4 MB (a pair of 16,000 samples at m = 4), 16 MB together,
  % the oldest dropped first. Every call writes the same entries of Z, and
  % the rest stays zero, but for Z(half + 1), to which terms are added.
  persistent codes counts kept sizes next;
  if (isempty(kept))
    codes = zeros(1, 8);                   % N, m and the direction per slot; 0: empty
    counts = zeros(1, 8);                  % components per slot
    kept = cell(1, 8);                     % {weights, Z}
    sizes = zeros(1, 8);                   % doubles held per slot
    next = 1;
  end
  code = (N * 32 + m) * 2 + forward;       % exact: m <= 16, N < 2^40
  k = find(codes == code & counts == c, 1);
  if (isempty(k))
    weights = fine_weights(N, m, forward);
    Z = complex(zeros(rows, c));
    k = next;                              % the oldest slot, emptied
    next = mod(next, 8) + 1;
    kept{k} = [];
    sizes(k) = 0;
  else
    weights = kept{k}{1};
    Z = kept{k}{2};
    kept{k} = [];                          % so that Z is written in place
    if (isempty(Z))                        % the weights alone were kept
      Z = complex(zeros(rows, c));
    else
      Z(half + 1, :) = 0;
    end
  end
  codes(k) = 0;
  % Forward, the terms and images trade places.
  if (forward)
    terms = spectrum(N:-1:half + 1, :) .* weights{3};      % X(M - j), j = 1 ... half
    images = spectrum(2:half + 1, :) .* weights{2};        % X(j)
  else
    terms = spectrum(2:half + 1, :) .* weights{2};
    images = spectrum(N:-1:half + 1, :) .* weights{3};
  end
  % The Nyquist term (j = half) and its image meet at Z(half) when m = 2.
  Z(rows:-1:rows - half + 1, :) = images;
  Z(1, :) = spectrum(1, :) * (weights{1} * (1 + 1i));
  Z(2:half, :) = terms(1:half - 1, :);
  Z(half + 1, :) = Z(half + 1, :) + terms(half, :);
  if (forward)
    z = fft(Z);
  else
    z = ifft(Z);
  end
  % Z and the weights, or where Z is larger than 4 MB the weights alone
  % (up to 4 MB: records of up to about 250,000 samples).
  held = 2 * rows * c + 2 * N;
  if (held > 2^19)
    Z = [];
    held = 2 * N;
  end
  if (held <= 2^19)
    codes(k) = code;
    counts(k) = c;
    kept{k} = {weights, Z};
    sizes(k) = held;
    j = next;
    while (sum(sizes) > 2^21)
      if (j ~= k)
        codes(j) = 0;
        kept{j} = [];
        sizes(j) = 0;
      end
      j = mod(j, 8) + 1;
    end
  else
    sizes(k) = 0;
  end
end

% The first total fine samples (at h, 2 h, ..., total h) of each component
% from their transform z (fine_transform): sample k is imag(z(k/2 + 1/2))
% for odd k and real(z(k/2 + 1)) for even k. As for the transform's input,
% the arrays of the last 4 sizes of up to 4 MB each are kept and written in
% place (every call writes each element).
function fine = fine_samples(z, total)
  c = size(z, 2);
  persistent keys spare next;
  if (isempty(spare))
    keys = zeros(4, 2);                    % one row per slot; 0: empty
    spare = cell(1, 4);
    next = 1;
  end
  k = find(keys(:, 1) == total & keys(:, 2) == c, 1);
  if (isempty(k))
    fine = zeros(total, c);
    k = next;
    next = mod(next, 4) + 1;
  else
    fine = spare{k};
  end
  keys(k, :) = 0;
  spare{k} = [];                           % so that fine is written in place
  fine(1:2:total, :) = imag(z(1:ceil(total / 2), :));
  fine(2:2:total, :) = real(z(2:floor(total / 2) + 1, :));
  if (total * c <= 2^19)
    keys(k, :) = [total, c];
    spare{k} = fine;
  end
end

% The weights of fine_transform for a padded length N, a factor m and a
% direction, {unit, termWeight, imageWeight}: the weight of a term left as
% it is and those of the terms X(j) and their images X(M - j),
% j = 1 ... N/2. They depend on nothing else (fine_transform keeps them).
function weights = fine_weights(N, m, forward)
  half = N / 2;
  rows = m * N / 2;
  x = (pi / (N * m)) * (1:half).';         % pi f h for f = j / (N DT), j = 1 ... half
  s = sin(x);
  s2 = s.^2;
  unit = m / 2;                            % the weight of a term left as it is
  if (forward)
    unit = unit / rows;
  end
  gain = unit * x.^2 ./ s2;                % over the attenuation
  gain(half) = gain(half) / 2;             % the Nyquist term, split
  % w^j = cos(2 x) + i sin(2 x); 1 + i w^j and 1 + i conj(w^j) times the gain
  across = gain .* (1 - 2 * s2);
  along = gain .* (2 * s .* sqrt(1 - s2));
  weights = {unit, complex(gain - along, across), complex(gain + along, across)};
end
