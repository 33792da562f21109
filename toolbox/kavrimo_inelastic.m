function I = kavrimo_inelastic(record, dt, periods, zeta, varargin)
%KAVRIMO_INELASTIC Constant-ductility and constant-strength spectra of yielding oscillators.
%   I = kavrimo_inelastic(RECORD, DT, PERIODS, ZETA, 'Ductility', MU)
%   I = kavrimo_inelastic(RECORD, DT, PERIODS, ZETA, 'Strength', CY)
%   I = kavrimo_inelastic(RECORD, DT, PERIODS, ZETA, 'ReductionFactor', R)
%   I = kavrimo_inelastic(..., 'Hardening', ALPHA, 'Tolerance', TOL)
%
%   The bilinear oscillator: unit mass, natural period T on its initial
%   stiffness k, damping ratio ZETA on k, yield force fy and post-yield
%   stiffness ALPHA k with kinematic hardening (ALPHA = 0, the default, is
%   elastoplastic). It starts at rest and is driven by RECORD, linear between
%   samples (as kavrimo_spectra's 'Interpolation', 'none'). Within each
%   linear branch each step is the exact solution of the branch; the force
%   reaching the yield lines, the velocity changing sign while yielding and
%   the velocity's zeros (for the peak between samples) are located inside
%   the steps to machine precision, and the branch restarts there. No
%   substep or tolerance of the integration changes the results.
%
%   'Ductility' gives constant-ductility spectra: for each period and target
%   mu, the yield strength whose ductility um / uy is mu. Where several
%   strengths give it, the largest, as Chopra, Dynamics of Structures, 7.5
%   prescribes: a scan down from the elastic strength f0 (mu = 1) by steps
%   of 2 %, to f0 / (10 max(MU)) at most, then regula falsi (Illinois:
%   Dowell and Jarratt, BIT 11, 1971) with bisection steps in the first
%   bracket until mu is within TOL (relative) of the target. Where mu jumps
%   over the target the result is the largest strength whose mu is below it, flag 1;
%   where no strength of the scan reaches it, the lowest tried, flag 2. The
%   tolerance is never loosened.
%   'Strength' (Cy = fy / w, fy per unit mass in RECORD's unit) and
%   'ReductionFactor' (fy = f0 / R) give constant-strength spectra: the
%   ductility each strength reaches.
%
%   Inputs (real, full double arrays):
%     RECORD   ground acceleration, one component (a vector), sample i at
%              t = i*DT, in any unit (g for Cy = fy / w); every sample finite.
%     DT       time step in seconds, a positive, finite scalar.
%     PERIODS  natural periods in seconds, a vector, each finite and > 0
%              (a yielding oscillator has no rigid limit), and at least DT/100.
%     ZETA     damping ratios, a vector, each 0 <= zeta < 1.
%
%   Options (name-value pairs; names in any case; exactly one of the first three):
%     'Ductility'        targets mu, a vector, each finite and >= 1.
%     'Strength'         yield forces per unit mass (Cy in g for a record in
%                        g), a vector, each finite and > 0.
%     'ReductionFactor'  strength reduction factors R = f0 / fy, each > 0.
%     'Hardening'        ALPHA, 0 <= ALPHA < 1 (default 0).
%     'Tolerance'        relative tolerance on mu, 0 < TOL < 1 (default 1e-4).
%
%   Output: a struct I; each array nT x nZ x nV (period, damping ratio,
%   target; "unit" is RECORD's unit of acceleration, lengths in unit*s^2):
%     periods, zetas, targets  the inputs as given (column, row, row)
%     kind        'ductility', 'strength' or 'reductionFactor'
%     hardening   ALPHA
%     cy          yield force per unit mass Cy = fy / w, in unit (= Ay)
%     dy          yield displacement Dy = uy = fy / k, k = (2 pi / T)^2, in unit*s^2
%     um          peak |u| of the continuous response, in unit*s^2 (um = mu Dy)
%     r           strength reduction factor R = f0 / fy
%     mu          ductility reached, um / uy
%     iterations  runs of the oscillator behind the result
%     flag        0 mu within TOL of the target (always 0 for the other
%                 kinds), 1 mu jumps over it, 2 not reached
%     energy      a struct of the energies per unit mass at the end of the
%                 record (Uang and Bertero 1990), in unit^2*s^2:
%                 input (relative, -integral of x du), absoluteInput
%                 (the integral of the absolute acceleration d(ug)),
%                 kinetic (v^2/2), damping (integral of c v^2 dt), strain
%                 (fs^2 / (2 k)) and hysteretic (integral of fs du - strain);
%                 input = kinetic + damping + strain + hysteretic.
%
%   Errors: those of kavrimo_spectra's record, DT and ZETA; kavrimo:period
%   (a period <= 0, or so short that 2 pi / T overflows), kavrimo:ductility
%   (mu < 1), kavrimo:strength and kavrimo:reductionFactor (<= 0),
%   kavrimo:hardening (ALPHA outside [0, 1)), kavrimo:tolerance, kavrimo:option (an unknown option, or not exactly one
%   of 'Ductility', 'Strength' and 'ReductionFactor').
%
%   Example (Chopra's El Centro, T = 0.5 s, 5 %: fy / f0 = 0.37, 0.195 and
%   0.12 for mu = 2, 4, 8):
%     I = kavrimo_inelastic(acc, 0.02, 0.5, 0.05, 'Ductility', [1 2 4 8]);
%     squeeze(I.cy) ./ I.cy(1)
%
%   See also KAVRIMO_RESPONSE, KAVRIMO_SPECTRA, KAVRIMO_BATCH.

  caller = 'kavrimo_inelastic';
  if nargin < 4
    error('kavrimo:inputCount', '%s: expected at least 4 inputs (record, dt, periods, zeta), got %d', ...
          caller, nargin);
  end
  record = kavrimo_record_input(caller, record, dt, 'one');
  [periods, kind, targets, alpha, tolerance] = kavrimo_inelastic_options( ...
      caller, periods, varargin, 5, {'Ductility', 'Strength', 'ReductionFactor'}, true);

  [values, energy] = kavrimo_inelastic_mex(record, dt, periods, zeta, alpha, kind - 1, targets, tolerance);
  nT = numel(periods);
  nZ = numel(zeta);
  nV = numel(targets);
  values = reshape(values, nT, nZ, nV, 7);
  energy = reshape(energy, nT, nZ, nV, 6);
  names = {'ductility', 'strength', 'reductionFactor'};
  I = struct('periods', periods(:), 'zetas', reshape(zeta, 1, []), 'targets', targets, ...
             'kind', names{kind}, 'hardening', alpha, ...
             'cy', values(:, :, :, 1), 'dy', values(:, :, :, 2), 'um', values(:, :, :, 3), ...
             'r', values(:, :, :, 4), 'mu', values(:, :, :, 5), 'iterations', values(:, :, :, 6), ...
             'flag', values(:, :, :, 7));
  I.energy = struct('input', energy(:, :, :, 1), 'absoluteInput', energy(:, :, :, 2), ...
                    'kinetic', energy(:, :, :, 3), 'damping', energy(:, :, :, 4), ...
                    'strain', energy(:, :, :, 5), 'hysteretic', energy(:, :, :, 6));
end
