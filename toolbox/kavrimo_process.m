function P = kavrimo_process(record, dt, varargin)
%KAVRIMO_PROCESS Baseline, taper, zero padding, Butterworth filters and integration of a record.
%   P = kavrimo_process(RECORD, DT)
%   P = kavrimo_process(RECORD, DT, 'Bandpass', [0.1 25], 'Taper', 0.05)
%   P = kavrimo_process(RECORD, DT, Name, Value, ...)
%
%   Processes a ground-acceleration record as strong-motion processing does,
%   in this order, each step optional: the baseline removed, a cosine taper
%   at both ends, zero padding, a Butterworth high-pass and low-pass, and the
%   integration to velocity and displacement. P.steps records what was
%   applied with which parameters, so that a table of records can say how
%   each one was processed.
%
%   Inputs (real, full double arrays):
%     RECORD  ground acceleration, n x c, one component per column (a row or
%             column vector is one component), sample i at t = i*DT, in the
%             unit that 'Unit' names (g by default); every sample finite.
%     DT      time step in seconds, a positive, finite scalar.
%
%   Options (name-value pairs; names and values in any case):
%     'Baseline'  'mean' (default): the mean of each component removed;
%                 'linear': the least-squares line a0 + a1*t removed;
%                 'none'.
%     'Taper'     fraction of the record tapered at each end, in [0, 0.5]
%                 (default 0, no taper): the first and last
%                 m = floor(fraction * n) samples multiplied by
%                 (1 - cos(pi k / (m + 1))) / 2, k = 1 ... m from the end.
%     'Bandpass'  [fLow fHigh] in Hz, 0 <= fLow < fHigh <= Inf, both below
%                 the Nyquist frequency 1/(2 DT) (fHigh = Inf excepted):
%                 a Butterworth high-pass at fLow (none for 0) and low-pass
%                 at fHigh (none for Inf). Default [0 Inf], no filter.
%     'MaxLowpass' fraction, 0 < fraction < 1, of the Nyquist frequency
%                 1/(2 DT) above which the low-pass corner is lowered to
%                 fraction/(2 DT), as processing services treat a folder of
%                 mixed sampling rates (one 'Bandpass' for 200 and 50 sps
%                 records): fHigh may then be at or above Nyquist (Inf
%                 stays no low-pass). The lowpass step says so (below). Default [] (no cap: fHigh
%                 at or above Nyquist is an error); kavrimo_batch's
%                 'Process' uses 0.8 unless given.
%     'Order'     the order n of each filter, a whole number in [1, 12]
%                 (default 4).
%     'Causal'    false (default): each filter is run forward and then
%                 backward over the record, zero phase, its magnitude
%                 1 / (1 + (fLow/f)^(2n)) for the high-pass and
%                 1 / (1 + (f/fHigh)^(2n)) for the low-pass, 1/2 at each
%                 corner. true: run forward only, magnitudes
%                 1/sqrt(1 + (fLow/f)^(2n)) and 1/sqrt(1 + (f/fHigh)^(2n)),
%                 1/sqrt(2) at each corner, with the filters' phase delay.
%     'Unit'      the unit of RECORD: 'g' (default), 'm/s^2' or 'cm/s^2';
%                 it names the units of P (P.units).
%
%   Filters: designed by the bilinear transform prewarped at the corner, as
%   second-order sections, so their magnitude is the analog Butterworth's at
%   the warped frequency tan(pi f DT) / (pi DT): the same at 0 and at the
%   corner, 0 at the Nyquist frequency for a low-pass, and within 0.005 (of
%   the pass band's 1) of the analog magnitude below a tenth of the Nyquist
%   frequency, 0.03 below a quarter, whatever the order. Before
%   filtering the record is padded with zeros at both ends, half each, to
%   hold the filters' transients, 1.5 n / fLow seconds in all (1.5 n / fHigh
%   for a low-pass alone), the rule of Converse and Brady and of Boore.
%   The padding is kept in P: the velocity, the displacement and whatever is
%   computed from P.acc (response spectra included) use the whole padded
%   record, as PEER's processing does; cutting it off would undo the
%   filtering at long periods.
%
%   Output: a struct P with the fields (N = n + the padding's samples)
%     acc      N x c, the processed acceleration, in the unit of RECORD
%     vel      N x c, velocity, the trapezoidal integral of acc from rest
%              at the first padded sample, in P.units.vel (unit x s)
%     disp     N x c, displacement, the same integral of vel, in
%              P.units.disp (unit x s^2)
%     dt       the time step DT, in s
%     time     N x 1, each row's time in s: sample i of RECORD is row
%              P.padding(1) + i at t = i*DT, the padding before it at t <= 0
%     padding  1 x 2, the zero samples added before and after RECORD
%     steps    1 x 6 struct array, one element per step in the order
%              applied: baseline, taper, padding, highpass, lowpass,
%              integration; fields
%                name        the step's name (those above)
%                applied     true if it changed the record
%                parameters  a struct: baseline: method and coefficients
%                            (2 x c, [a0; a1] of the line removed, in the
%                            unit and unit/s; [mean; 0] for 'mean');
%                            taper: fraction, samples (m); padding: front,
%                            back (samples), seconds (in all); highpass and
%                            lowpass: frequency (Hz; 0 or Inf when not
%                            applied), order, causal; lowpass also
%                            requested (the 'Bandpass' fHigh) and lowered
%                            (true when 'MaxLowpass' lowered it, which its
%                            summary then says); integration: method
%                summary     one line of text saying what was done
%     summary  the steps' summaries joined by '; ', one line
%     units    struct of the units: acc, vel, disp, time ('s'), frequency
%              ('Hz'); for g, velocity is in g*s and displacement in g*s^2
%              (multiply by 980.665 for cm/s and cm)
%
%   Bad input: an error whose identifier starts with "kavrimo:" and whose
%   message names the argument and what it must be:
%     kavrimo:inputCount       fewer than 2 inputs
%     kavrimo:notDouble, kavrimo:complex, kavrimo:sparse  RECORD or DT
%     kavrimo:record           RECORD empty or with more than two dimensions
%     kavrimo:nonFiniteSample  a NaN or infinite sample
%     kavrimo:timeStep         DT not a positive, finite scalar
%     kavrimo:option           an option name unknown, ambiguous or
%                              without its value
%     kavrimo:optionValue      an option value of the wrong type or range,
%                              a corner frequency at or above the Nyquist
%                              frequency included
%
%   Example:
%     dt = 0.01;                                        % s
%     t = (1:4000)' * dt;
%     record = 0.02 + 0.3 * exp(-0.2 * t) .* sin(2*pi*1.5*t);   % g, offset
%     P = kavrimo_process(record, dt, 'Taper', 0.05, 'Bandpass', [0.1 20]);
%     P.summary                                         % how it was processed
%     max(abs(P.vel)) * 980.665                         % PGV, cm/s
%     S = kavrimo_spectra(P.acc, P.dt, [0.1 1 10], 0.05);  % the padded record
%
%   See also kavrimo_measures, kavrimo_spectra, kavrimo_read.

% The options' table (private/kavrimo_process_options.m, shared with
% kavrimo_batch's 'Process'), the filters' design
% (private/kavrimo_butterworth.m), their application
% (private/kavrimo_sos_filter.m) and the integration
% (private/kavrimo_integrate.m) are the toolbox's own.

  caller = 'kavrimo_process';
  if nargin < 2
    error('kavrimo:inputCount', '%s: expected at least 2 inputs (record, dt), got %d', caller, nargin);
  end
  record = kavrimo_record_input(caller, record, dt);
  % With 'MaxLowpass' the low-pass corner is lowered to the cap, not refused
  % at the Nyquist frequency: the options read once to learn whether it is
  % given, then checked against this record's dt.
  options = kavrimo_options(caller, varargin, 3, kavrimo_process_options(0));
  capped = ~isempty(options.MaxLowpass);
  options = kavrimo_options(caller, varargin, 3, kavrimo_process_options(dt, capped));
  [n, c] = size(record);
  units = kavrimo_units(options.Unit);
  order = options.Order;
  causal = options.Causal;

  % Baseline: the line a0 + a1*t removed, t = i*dt.
  coefficients = zeros(2, c);
  switch options.Baseline
    case 'mean'
      coefficients(1, :) = mean(record, 1);
    case 'linear'
      t = (1:n)' * dt;
      centred = t - mean(t);
      spread = centred' * centred;
      if spread > 0
        coefficients(2, :) = (centred' * record) / spread;
      end
      coefficients(1, :) = mean(record, 1) - coefficients(2, :) * mean(t);
  end
  record = record - (coefficients(1, :) + (1:n)' * dt * coefficients(2, :));
  summaries = {'baseline: none', 'baseline: mean removed', 'baseline: least-squares line removed'};
  steps = step('baseline', ~strcmp(options.Baseline, 'none'), ...
               struct('method', options.Baseline, 'coefficients', coefficients), ...
               summaries{strcmp(options.Baseline, {'none', 'mean', 'linear'})});

  % Taper: a cosine over m samples at each end.
  m = floor(options.Taper * n);
  if m > 0
    ramp = (1 - cos(pi * (1:m)' / (m + 1))) / 2;
    record(1:m, :) = record(1:m, :) .* ramp;
    record(n - m + 1:n, :) = record(n - m + 1:n, :) .* flipud(ramp);
    text = sprintf('taper: cosine, %g %% of the record at each end (%d samples)', 100 * options.Taper, m);
  else
    text = 'taper: none';
  end
  steps(end + 1) = step('taper', m > 0, struct('fraction', options.Taper, 'samples', m), text);

  % The low-pass corner at most the cap, a fraction of the Nyquist frequency.
  fLow = options.Bandpass(1);
  fHigh = options.Bandpass(2);
  requested = fHigh;
  if capped && isfinite(fHigh) && fHigh > options.MaxLowpass * 0.5 / dt
    fHigh = options.MaxLowpass * 0.5 / dt;
    if fLow >= fHigh
      error('kavrimo:optionValue', ...
            '%s: the high-pass corner %g Hz is at or above the low-pass corner %g Hz, lowered to %g of the Nyquist frequency %g Hz (''MaxLowpass'')', ...
            caller, fLow, fHigh, options.MaxLowpass, 0.5 / dt);
    end
  end
  lowered = fHigh < requested;

  % Zero padding for the filters' transients, half at each end.
  filtered = fLow > 0 || isfinite(fHigh);
  front = 0;
  if fLow > 0
    front = ceil(0.75 * order / fLow / dt);
  elseif filtered
    front = ceil(0.75 * order / fHigh / dt);
  end
  back = front;
  record = [zeros(front, c); record; zeros(back, c)];
  text = 'zero padding: none';
  if filtered
    text = sprintf('zero padding: %g s (%d + %d samples)', (front + back) * dt, front, back);
  end
  steps(end + 1) = step('padding', filtered, ...
                        struct('front', front, 'back', back, 'seconds', (front + back) * dt), text);

  % The filters.
  kinds = {'highpass', 'high-pass', 'high', fLow, fLow > 0
           'lowpass', 'low-pass', 'low', fHigh, isfinite(fHigh)};
  phase = 'acausal (zero phase, forward and backward)';
  if causal
    phase = 'causal';
  end
  for k = 1:2
    [name, label, kind, corner, applied] = kinds{k, :};
    text = [label ': none'];
    if applied
      record = kavrimo_sos_filter(kavrimo_butterworth(kind, corner, order, dt), record, causal);
      text = sprintf('%s: Butterworth, %g Hz, order %d, %s', label, corner, order, phase);
    end
    parameters = struct('frequency', corner, 'order', order, 'causal', causal);
    if strcmp(name, 'lowpass')
      % What was asked for, and whether the cap lowered it.
      parameters.requested = requested;
      parameters.lowered = lowered;
      if lowered
        text = sprintf('%s, lowered from %g Hz to %g of the Nyquist frequency %g Hz', text, requested, ...
                       options.MaxLowpass, 0.5 / dt);
      end
    end
    steps(end + 1) = step(name, applied, parameters, text);
  end

  vel = kavrimo_integrate(record, dt);
  displacement = kavrimo_integrate(vel, dt);
  steps(end + 1) = step('integration', true, struct('method', 'trapezoidal, from rest'), ...
                        'integration: trapezoidal, from rest');

  P = struct('acc', record, 'vel', vel, 'disp', displacement, 'dt', dt, ...
             'time', ((1:n + front + back)' - front) * dt, 'padding', [front back]);
  P.steps = steps;
  P.summary = strjoin({steps.summary}, '; ');
  P.units = struct('acc', units.acc, 'vel', units.vel, 'disp', units.disp, 'time', 's', 'frequency', 'Hz');
end

function s = step(name, applied, parameters, summary)
  s = struct('name', name, 'applied', applied, 'parameters', parameters, 'summary', summary);
end
