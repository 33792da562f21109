function M = kavrimo_measures(record, dt, varargin)
%KAVRIMO_MEASURES Intensity measures of a ground-acceleration record.
%   M = kavrimo_measures(RECORD, DT)
%   M = kavrimo_measures(RECORD, DT, 'Frequencies', F, 'Smoothing', 'konno-ohmachi')
%   M = kavrimo_measures([H1 H2], DT, 'Percentiles', [0 50 100])
%
%   The peaks, Arias intensity, significant and bracketed durations,
%   cumulative absolute velocity and Fourier amplitude spectrum of each
%   component of RECORD, and for two horizontal components their effective
%   amplitude spectrum and the RotD percentiles of their peaks. Velocity and
%   displacement are the trapezoidal integrals of RECORD from rest at t = 0:
%   give it a processed record (kavrimo_process's P.acc with dt = P.dt,
%   padding included) for a PGV and PGD free of baseline drift.
%
%   Inputs (real, full double arrays):
%     RECORD  ground acceleration, n x c, one component per column (a row or
%             column vector is one component), sample i at t = i*DT, in the
%             unit that 'Unit' names (g by default); every sample finite.
%             The record is at rest (0) at t = 0.
%     DT      time step in seconds, a positive, finite scalar.
%
%   Options (name-value pairs; names and values in any case):
%     'Unit'         the unit of RECORD: 'g' (default), 'm/s^2' or 'cm/s^2'.
%                    It is the unit of the fields below (g: velocities in
%                    g*s, displacements in g*s^2); the thresholds of CAV5
%                    (5 cm/s^2) and of the bracketed duration (0.05 g) and
%                    the Arias intensity (m/s) are converted from it, with
%                    g = 9.80665 m/s^2.
%     'Frequencies'  frequencies in Hz at which to give the Fourier
%                    amplitude spectrum: a vector, each > 0 and at most the
%                    Nyquist frequency 1/(2 DT). Default: none.
%     'Smoothing'    'none' (default): the spectrum at exactly each
%                    frequency f, DT * |sum_i RECORD(i) exp(-2 pi 1i f i DT)|;
%                    'konno-ohmachi': at each frequency fc, the mean of
%                    DT * |fft(RECORD)| over the transform's bins f_k = k /
%                    (n DT), k = 1 ... floor(n/2), weighted by
%                    (sin(x) / x)^4, x = b log10(f_k / fc) (1 at f_k = fc).
%     'Bandwidth'    b of the Konno-Ohmachi window, in [1, 1000] (default
%                    40; larger is narrower).
%     'Percentiles'  the RotD percentiles for two components, a vector of
%                    values in [0, 100] (default [0 50 100]).
%
%   Output: a struct M with the fields (c components, nF frequencies, nP
%   percentiles; "unit" is RECORD's unit, and M.units names every field's)
%     pga          1 x c, peak |acceleration|, in unit
%     pgv          1 x c, peak |velocity|, in unit*s (g*s: x 980.665 for cm/s)
%     pgd          1 x c, peak |displacement|, in unit*s^2 (g*s^2: x 980.665
%                  for cm)
%     tpga, tpgv, tpgd  1 x c, the time of each peak, in s (t = i*DT of its
%                  first sample; for kavrimo_process's padded P.acc, subtract
%                  P.padding(1) * P.dt for the time in the original record)
%     arias        1 x c, Arias intensity pi / (2 g) * integral of a^2 dt,
%                  a in m/s^2, in m/s
%     husid        n x c, the Arias intensity built up to each sample over
%                  its total (0 ... 1; 0 for a record of zeros), no unit
%     d5_75, d5_95 1 x c, significant durations: the time from 5 % to 75 %
%                  and to 95 % of the Arias intensity, each instant
%                  interpolated linearly between samples, in s (NaN for a
%                  record of zeros)
%     cav          1 x c, cumulative absolute velocity, the integral of |a|,
%                  in unit*s
%     cav5         1 x c, the same over the samples where |a| >= 5 cm/s^2,
%                  in unit*s
%     bracketed    1 x c, the time from the first to the last instant at
%                  which |a| reaches 0.05 g, each interpolated between
%                  samples, in s (0 if it never does)
%     frequencies  nF x 1, the option's frequencies, in Hz (0 x 1 if none)
%     fas          nF x c, the Fourier amplitude spectrum, in unit*s
%     eas          nF x 1, for two components, the effective amplitude
%                  spectrum sqrt((fas(:, 1).^2 + fas(:, 2).^2) / 2), in
%                  unit*s; [] otherwise
%     rotd         for two components (horizontal, one per column), a
%                  struct of the percentiles over the angles theta = 0, 1,
%                  ..., 179 degrees of the peak of a1 cos(theta) +
%                  a2 sin(theta), theta turning from component 1 towards
%                  component 2 (as kavrimo_spectra's RotD: percentile p at
%                  rank 1 + p/100 * 179 of the sorted peaks, linear between
%                  neighbours; RotD50 is NGA-West2's "PGV RotD50"); [] for
%                  any other number of components:
%       percentiles  1 x nP, the option's value
%       pga          1 x nP, in unit
%       pgv          1 x nP, of the velocities, in unit*s
%       pgd          1 x nP, of the displacements, in unit*s^2
%     units        a struct naming the unit of each field above, as text
%
%   The integrals (velocity, displacement, Arias intensity, CAV) are
%   trapezoidal, from the rest value 0 at t = 0 to the last sample.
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
%     kavrimo:optionValue      an option value of the wrong type or range
%
%   Example:
%     dt = 0.01;                                        % s
%     t = (1:3000)' * dt;
%     pair = 0.3 * exp(-0.3 * t) .* [sin(2*pi*2*t), cos(2*pi*1.3*t)];  % g
%     M = kavrimo_measures(pair, dt, 'Frequencies', logspace(-1, 1, 30), ...
%                          'Smoothing', 'konno-ohmachi');
%     M.arias                                           % m/s
%     [M.d5_75; M.d5_95]                                % s
%     M.rotd.pgv(2) * 980.665                           % PGV RotD50, cm/s
%
%   See also kavrimo_process, kavrimo_spectra, kavrimo_read.

% The integrals come from private/kavrimo_integrate.m, the RotD peaks from
% private/kavrimo_rotd_peaks.m, both shared with kavrimo_process and the
% spectra.

  caller = 'kavrimo_measures';
  if nargin < 2
    error('kavrimo:inputCount', '%s: expected at least 2 inputs (record, dt), got %d', caller, nargin);
  end
  record = kavrimo_record_input(caller, record, dt);
  known = {'Unit', 'g', 'choice', {'g', 'm/s^2', 'cm/s^2'}
          'Frequencies', zeros(1, 0), @(value, where) frequencies_value(value, where, dt), []
          'Smoothing', 'none', 'choice', {'none', 'konno-ohmachi'}
          'Bandwidth', 40, 'number', [1 1000]
          'Percentiles', [0 50 100], 'vector', [0 100]};
  options = kavrimo_options(caller, varargin, 3, known);
  [n, c] = size(record);
  units = kavrimo_units(options.Unit);
  g = 9.80665;                               % m/s^2

  vel = kavrimo_integrate(record, dt);
  displacement = kavrimo_integrate(vel, dt);
  [pga, tpga] = peak(record, dt);
  [pgv, tpgv] = peak(vel, dt);
  [pgd, tpgd] = peak(displacement, dt);

  buildup = kavrimo_integrate((units.toSI * record).^2, dt);
  total = buildup(end, :);
  arias = pi / (2 * g) * total;
  husid = zeros(n, c);
  d5_75 = NaN(1, c);
  d5_95 = NaN(1, c);
  for k = find(total > 0)
    husid(:, k) = buildup(:, k) / total(k);
    at = crossings([0; husid(:, k)], [0.05 0.75 0.95], dt);
    d5_75(k) = at(2) - at(1);
    d5_95(k) = at(3) - at(1);
  end

  magnitude = abs(record);
  cav = kavrimo_integrate(magnitude, dt);
  cav = cav(end, :);
  cav5 = kavrimo_integrate(magnitude .* (magnitude >= 5 * 0.01 / units.toSI), dt);
  cav5 = cav5(end, :);
  bracketed = zeros(1, c);
  for k = 1:c
    bracketed(k) = bracket(magnitude(:, k), 0.05 * g / units.toSI, dt);
  end

  frequencies = options.Frequencies(:);
  if strcmp(options.Smoothing, 'konno-ohmachi')
    fas = konno_ohmachi(record, dt, frequencies, options.Bandwidth);
  else
    fas = fourier_amplitude(record, dt, frequencies);
  end

  M = struct('pga', pga, 'pgv', pgv, 'pgd', pgd, 'tpga', tpga, 'tpgv', tpgv, 'tpgd', tpgd, ...
             'arias', arias, 'husid', husid, 'd5_75', d5_75, 'd5_95', d5_95, 'cav', cav, ...
             'cav5', cav5, 'bracketed', bracketed, 'frequencies', frequencies, 'fas', fas, ...
             'eas', [], 'rotd', []);
  if c == 2
    M.eas = sqrt((fas(:, 1).^2 + fas(:, 2).^2) / 2);
    p = options.Percentiles;
    M.rotd = struct('percentiles', p, 'pga', kavrimo_rotd_peaks(record, p), ...
                    'pgv', kavrimo_rotd_peaks(vel, p), 'pgd', kavrimo_rotd_peaks(displacement, p));
  end
  M.units = struct('pga', units.acc, 'pgv', units.vel, 'pgd', units.disp, 'tpga', 's', ...
                   'tpgv', 's', 'tpgd', 's', 'arias', 'm/s', 'husid', '1', 'd5_75', 's', ...
                   'd5_95', 's', 'cav', units.vel, 'cav5', units.vel, 'bracketed', 's', ...
                   'frequencies', 'Hz', 'fas', units.vel, 'eas', units.vel, ...
                   'rotd', struct('pga', units.acc, 'pgv', units.vel, 'pgd', units.disp));
end

% The peak |x| of each column and the time of its first sample.
function [value, at] = peak(x, dt)
  [value, row] = max(abs(x), [], 1);
  at = row * dt;
end

% The instants at which h (its samples at t = 0, dt, 2 dt, ..., rising from
% 0 to 1) first reaches each level, linearly between samples.
function at = crossings(h, levels, dt)
  at = zeros(size(levels));
  for j = 1:numel(levels)
    i = find(h >= levels(j), 1);             % i >= 2: h(1) = 0
    at(j) = (i - 2 + (levels(j) - h(i - 1)) / (h(i) - h(i - 1))) * dt;
  end
end

% The time from the first to the last instant at which m (|a| at t = i*dt,
% 0 at t = 0) reaches threshold, linearly between samples.
function duration = bracket(m, threshold, dt)
  above = find(m >= threshold);
  duration = 0;
  if isempty(above)
    return;
  end
  first = above(1);
  before = 0;
  if first > 1
    before = m(first - 1);
  end
  start = (first - 1 + (threshold - before) / (m(first) - before)) * dt;
  last = above(end);
  finish = last * dt;
  if last < numel(m)
    finish = (last + (m(last) - threshold) / (m(last) - m(last + 1))) * dt;
  end
  duration = finish - start;
end

% dt |sum_i x(i) exp(-2 pi 1i f i dt)| at each frequency f, for every column,
% a block of frequencies at a time.
function fas = fourier_amplitude(x, dt, frequencies)
  [n, c] = size(x);
  fas = zeros(numel(frequencies), c);
  t = (1:n)' * dt;
  block = max(1, floor(2^20 / n));
  for first = 1:block:numel(frequencies)
    which = first:min(numel(frequencies), first + block - 1);
    fas(which, :) = dt * abs(exp(-2i * pi * frequencies(which)' .* t).' * x);
  end
end

% The Konno-Ohmachi mean of dt |fft(x)| over the bins k / (n dt), k >= 1, at
% each frequency fc.
function fas = konno_ohmachi(x, dt, frequencies, b)
  [n, c] = size(x);
  bins = (1:floor(n / 2))';
  amplitude = dt * abs(fft(x, [], 1));
  amplitude = amplitude(bins + 1, :);
  f = bins / (n * dt);
  fas = zeros(numel(frequencies), c);
  for j = 1:numel(frequencies)
    arg = b * log10(f / frequencies(j));
    w = (sin(arg) ./ arg).^4;
    w(arg == 0) = 1;
    fas(j, :) = (w' * amplitude) / sum(w);
  end
end

% The value of 'Frequencies': a real vector, each element > 0 and at most the
% Nyquist frequency 1/(2 dt); a row.
function value = frequencies_value(value, where, dt)
  nyquist = 0.5 / dt;
  if ~(isa(value, 'double') && isreal(value) && ~issparse(value) && ~isempty(value) ...
       && ismatrix(value) && min(size(value)) == 1 && all(value(:) > 0 & value(:) <= nyquist))
    error('kavrimo:optionValue', ...
          '%s must be a non-empty vector of frequencies in Hz, each > 0 and at most the Nyquist frequency 1/(2 dt) = %g Hz', ...
          where, nyquist);
  end
  value = reshape(value, 1, []);
end
