function H = kavrimo_response(record, dt, period, zeta, varargin)
%KAVRIMO_RESPONSE Response history of one oscillator, elastic or yielding.
%   H = kavrimo_response(RECORD, DT, PERIOD, ZETA)
%   H = kavrimo_response(RECORD, DT, PERIOD, ZETA, 'Strength', CY)
%   H = kavrimo_response(RECORD, DT, PERIOD, ZETA, 'ReductionFactor', R, 'Hardening', ALPHA)
%
%   The response of the oscillator of kavrimo_inelastic (unit mass, period
%   PERIOD, damping ratio ZETA on the initial stiffness k, yield force fy,
%   post-yield stiffness ALPHA k with kinematic hardening) to RECORD, from
%   rest, the record linear between samples; elastic when neither
%   'Strength' nor 'ReductionFactor' is given. Each step is the exact
%   solution of its branch, the events (yielding, unloading) located inside
%   the steps to machine precision (see kavrimo_inelastic).
%
%   Inputs: RECORD, DT as for kavrimo_inelastic (one component); PERIOD a
%   scalar > 0 (at least DT/100); ZETA a scalar 0 <= zeta < 1.
%   Options (name-value pairs; names in any case; at most one of the first two):
%     'Strength'         fy per unit mass in RECORD's unit (Cy for a record in g), > 0.
%     'ReductionFactor'  R > 0: fy = f0 / R, f0 the elastic oscillator's peak force.
%     'Hardening'        ALPHA, 0 <= ALPHA < 1 (default 0).
%
%   Output: a struct H (n samples; "unit" is RECORD's unit of acceleration):
%     t             n x 1, the samples' times i*DT, in s
%     u, v          n x 1, relative displacement and velocity, in unit*s^2 and unit*s
%     acc           n x 1, absolute acceleration, in unit
%     fs            n x 1, spring force per unit mass, in unit
%     energy        a struct of n x 1 energies per unit mass at every sample,
%                   in unit^2*s^2: input, absoluteInput, kinetic, damping,
%                   strain, hysteretic (as kavrimo_inelastic's I.energy);
%                   input = kinetic + damping + strain + hysteretic
%     events        a struct: time (e x 1, in s) and kind (e x 1: 1 the force
%                   reaches the upper yield line, -1 the lower, 0 unloading)
%     fy            the yield force per unit mass (Inf: elastic), in unit
%     period, zeta, hardening  the inputs
%
%   Errors: those of kavrimo_inelastic.
%
%   Example: the force-displacement loops of an elastoplastic oscillator
%     H = kavrimo_response(acc, 0.02, 0.5, 0.05, 'ReductionFactor', 4);
%     plot(H.u, H.fs)
%
%   See also KAVRIMO_INELASTIC, KAVRIMO_SPECTRA.

  caller = 'kavrimo_response';
  if nargin < 4
    error('kavrimo:inputCount', '%s: expected at least 4 inputs (record, dt, period, zeta), got %d', ...
          caller, nargin);
  end
  record = kavrimo_record_input(caller, record, dt, 'one');
  if ~isa(period, 'double') || ~isscalar(period)
    error('kavrimo:period', '%s: period (argument 3) must be a double scalar', caller);
  end
  [period, kind, target, alpha] = kavrimo_inelastic_options( ...
      caller, period, varargin, 5, {'Strength', 'ReductionFactor'}, false);
  if numel(target) > 1
    error('kavrimo:option', '%s: the strength or reduction factor must be a scalar', caller);
  end
  fy = Inf;
  if kind == 2
    fy = target;
  elseif kind == 3
    values = kavrimo_inelastic_mex(record, dt, period, zeta, alpha, 2, target, 1e-4);
    fy = values(1);
  end
  [history, events] = kavrimo_inelastic_mex(record, dt, period, zeta, alpha, fy);
  n = size(record, 1);
  H = struct('t', (1:n)' * dt, 'u', history(:, 1), 'v', history(:, 2), 'acc', history(:, 3), ...
             'fs', history(:, 4));
  H.energy = struct('input', history(:, 5), 'absoluteInput', history(:, 6), 'kinetic', history(:, 7), ...
                    'damping', history(:, 8), 'strain', history(:, 9), 'hysteretic', history(:, 10));
  H.events = struct('time', events(:, 1), 'kind', events(:, 2));
  H.fy = fy;
  H.period = period;
  H.zeta = zeta;
  H.hardening = alpha;
end
