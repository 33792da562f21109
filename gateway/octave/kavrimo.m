% KAVRIMO  Acceleration response spectrum of a ground-motion record.
%
%   SA = kavrimo(RECORD, DT, PERIODS, ZETA)
%
%   For every natural period in PERIODS, SA holds the peak absolute
%   acceleration of a linear, viscously damped single-degree-of-freedom
%   oscillator of unit mass with that period and damping ratio ZETA, driven
%   at its base by RECORD and integrated from rest with Newmark's
%   linear-acceleration method (beta = 1/6, gamma = 1/2), one step per sample.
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
%              finite. Only ZETA(1) is read.
%
%   Output:
%     SA       real double matrix of size [size(PERIODS, 1), size(PERIODS, 2)],
%              in the unit of RECORD: SA(i) belongs to PERIODS(i). Elements
%              beyond the periods used (when PERIODS is a matrix) are 0.
%
%   Short periods:
%     A period of 0 is a rigid oscillator: SA is the largest magnitude among
%     the samples, the peak ground acceleration. Very short nonzero periods
%     tend to that value. There is no sub-stepping: a period shorter than
%     about 1.81 * DT (DT/T above sqrt(3)/pi, the stability limit of the
%     linear-acceleration method, whatever the damping) makes the integration
%     diverge, and its SA grows with the record's length up to Inf or NaN.
%     Keep every nonzero period at 2 * DT or longer (resample the record to a
%     smaller DT if needed). A negative period acts as its magnitude; a NaN
%     period gives NaN.
%
%   Bad input:
%     Every call returns a correct result or raises an error whose
%     identifier starts with "kavrimo:" and whose message names the argument:
%       kavrimo:inputCount       not exactly 4 inputs
%       kavrimo:outputCount      more than 1 output asked for
%       kavrimo:notDouble        an input that is not of class double
%                                (single, integer, logical, char, cell, struct)
%       kavrimo:complex          a complex input
%       kavrimo:sparse           a sparse input
%       kavrimo:empty            DT or ZETA empty while PERIODS has an element
%       kavrimo:timeStep         DT(1) zero, negative, NaN or infinite
%       kavrimo:damping          ZETA(1) NaN or infinite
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
%
%   kavrimo is a MEX module (kavrimo.mex in Octave, kavrimo.mexw64 in
%   MATLAB); this file holds its help text only.

function varargout = kavrimo(varargin)  %#ok<STOUT,INUSD>
  error("kavrimo:notBuilt", ...
        "kavrimo: the MEX module kavrimo.mex was not found beside kavrimo.m; build it with 'bash scripts/demo.sh' or CMake");
end
