%KAVRIMO Acceleration response spectrum of a ground-motion record.
%   SA = kavrimo(RECORD, DT, PERIODS, ZETA)
%   [SA, SV, SD] = kavrimo(RECORD, DT, PERIODS, ZETA)
%
%   For every natural period in PERIODS, SA holds the peak absolute
%   acceleration of a linear, viscously damped single-degree-of-freedom
%   oscillator of unit mass with that period and damping ratio ZETA, driven
%   at its base by RECORD and integrated from rest with Newmark's
%   linear-acceleration method (beta = 1/6, gamma = 1/2), one step per
%   sample (sub-steps for short periods, see below).
%   SV and SD hold the same oscillators' peak relative velocity and peak
%   relative displacement; they are computed only when asked for.
%
%   Inputs (all real, full double arrays):
%     RECORD   ground acceleration, uniformly sampled, in any unit of
%              acceleration (m/s^2, g, cm/s^2, ...); sample i is the
%              acceleration at time i*DT. A vector; of a matrix only the first
%              max(size(RECORD, 1), size(RECORD, 2)) samples in storage order
%              are used. Every used sample must be finite.
%     DT       time step, in seconds (or any unit of time shared with
%              PERIODS); positive and finite. Only DT(1) is read.
%     PERIODS  natural periods, in the unit of DT (seconds), >= 0. A vector;
%              of an array only the first max(size(PERIODS, 1),
%              size(PERIODS, 2)) elements are used.
%     ZETA     damping ratio, a fraction of critical damping (0.05 for 5 %);
%              finite and >= 0 (0 for no damping). Only ZETA(1) is read.
%
%   Outputs:
%     SA       real double matrix of size [size(PERIODS, 1), size(PERIODS, 2)],
%              in the unit of RECORD: SA(i) belongs to PERIODS(i). Elements
%              beyond the periods used (when PERIODS is a matrix) are 0.
%     SV       peak relative velocity, same size and zero-filling as SA, in
%              the unit of RECORD x the unit of DT (m/s^2 and s give m/s;
%              g and s give g*s: multiply by 980.665 for cm/s).
%     SD       peak relative displacement, same size and zero-filling, in the
%              unit of RECORD x (unit of DT)^2 (m/s^2 and s give m; g and s
%              give g*s^2: multiply by 980.665 for cm).
%     A period of 0 gives SV = SD = 0 (the rigid oscillator moves with the
%     ground). Near resonance SA is close to (2*pi/T)^2 * SD.
%
%   Short periods:
%     A period of 0 is a rigid oscillator: SA is the largest magnitude among
%     the samples, the peak ground acceleration. Periods shorter than about
%     1.8 * DT (DT/T above sqrt(3)/pi), where one linear-acceleration step
%     per sample would diverge, are integrated with up to 128 exact sub-steps
%     per sample (about 20 per oscillator period), the record interpolated
%     linearly between samples and the peaks taken at every sub-step; for
%     oscillators so stiff that the result equals the record's peak to within
%     0.01 %, that peak is returned directly. Very short periods therefore
%     tend to the peak ground acceleration. A negative period acts as its
%     magnitude; a NaN period gives NaN.
%
%   Accuracy:
%     kavrimo's method (one linear-acceleration step per sample, peaks at
%     the samples) is not the exact response that engineers compare
%     against. Measured on real records against the exact response of the
%     oscillator to the record Fourier-interpolated to a fine step, its SA
%     is off by up to 58 % for periods between 1.8*DT and 10*DT, up to 8 %
%     above 10*DT and up to 5.5 % below 1.8*DT. The exact response at the
%     record's own samples (Nigam and Jennings' recurrence, the convention
%     of PEER's NGA-West2 tables) matches PEER's values to 0.001 % at
%     T >= 10*DT, but falls below the band-limited response by up to 26 % at
%     short periods when DT is coarse. kavrimo_spectra computes the exact
%     spectra of the band-limited record (within 0.5 %), PSA = omega^2*SD as
%     most ground-motion models and codes use it, at several damping ratios
%     in one call, or, with 'Interpolation', 'none', the PEER convention.
%
%   Bad input:
%     Every call returns a correct result or raises an error whose
%     identifier starts with "kavrimo:" and whose message names the argument:
%       kavrimo:inputCount       not exactly 4 inputs
%       kavrimo:outputCount      more than 3 outputs asked for
%       kavrimo:notDouble        an input that is not of class double
%                                (single, integer, logical, char, cell, struct)
%       kavrimo:complex          a complex input
%       kavrimo:sparse           a sparse input
%       kavrimo:empty            DT or ZETA empty while PERIODS has an element
%       kavrimo:timeStep         DT(1) zero, negative, NaN or infinite
%       kavrimo:damping          ZETA(1) negative, NaN or infinite
%       kavrimo:nonFiniteSample  a NaN or infinite sample (its 1-based index
%                                is in the message)
%       kavrimo:tooLarge         a dimension above 2^31 - 1
%     Catch them with try/catch and test err.identifier. With an empty
%     PERIODS (0x0, 2x0, ...) the result is empty and DT, ZETA and the samples
%     are not examined. An empty RECORD gives zeros.
%
%   Example:
%     dt = 0.01;                                  % s
%     t = (1:2000)' * dt;
%     record = 2.5 * exp(-0.2 * t) .* sin(2*pi*2*t); % m/s^2
%     periods = [0 0.1 0.2 0.5 1 2 4];            % s
%     sa = kavrimo(record, dt, periods, 0.05)     % m/s^2, sa(1) = max(abs(record))
%     [sa, sv, sd] = kavrimo(record, dt, periods, 0.05);  % m/s^2, m/s, m
%
%   A record in the PEER NGA .AT2 format (values in g) is read by
%   [record, dt] = kavrimo_read_at2(FILE); see help kavrimo_read_at2.
%
%   See also kavrimo_spectra, kavrimo_read, kavrimo_batch, kavrimo_read_at2.
%
%   kavrimo is a MEX module (kavrimo.mex in Octave, kavrimo.mexw64 in
%   MATLAB); this file holds its help text only.
%
%   Version @KAVRIMO_VERSION@ (kavrimo_version returns it; Contents.m lists the toolbox).

function varargout = kavrimo(varargin)  %#ok<STOUT,INUSD>
  error("kavrimo:notBuilt", ...
        "kavrimo: the MEX module (kavrimo.mex for Octave, kavrimo.mexw64 for MATLAB) was not found beside kavrimo.m; build it as the README says ('bash scripts/demo.sh' for Octave, toolbox/build_matlab.m for MATLAB)");
end
