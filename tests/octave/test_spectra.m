% kavrimo_spectra against references written here:
%   - 'fourier': a band-limited record whose exact response is known in
%     closed form (spectra_reference): every period from 0.01 to 10 s within
%     0.5 % for dt = 0.005, 0.01 and 0.02 s and damping 0.02 to 0.2, in psa,
%     sa, psv, sv and sd;
%   - 'none': the Nigam-Jennings recurrence at the record's own samples
%     (nigam_jennings, closed-form coefficients), to 1e-9 relative.
% The record: x(t) = sin(pi t / D)^2 * sum_k A_k sin(2 pi f_k t + phi_k) for
% 0 <= t <= D = n dt, 0 before, sampled at dt, 2 dt, ..., D (the last sample
% is 0). The window makes the record start and end smoothly, so its FFT
% interpolation with zero padding is x(t) itself up to the window's tail,
% and turns each sinusoid into three (f_k and f_k +- 1/D), all below 0.8
% times the Nyquist frequency 1/(2 dt). KAVRIMO_SPECTRA_WORST=1 prints the
% worst relative error of each quantity.
addpath(getenv("KAVRIMO_TEST_DIR"));
kavrimo_test_setup();

% The record's sinusoids [amplitude, angular frequency, phase] after the
% window, and its samples.
function [components, x] = windowed_record(n, dt)
  D = n * dt;
  nyquist = 0.5 / dt;
  f = [0.12 0.3 0.55 0.9 1.4 2.1 3 4.2 6 8.5 12 17 24 34 48 68];
  f = [f(f < 0.75 * nyquist), 0.78 * nyquist];
  A = 1 ./ (1 + f / 4);
  phi = mod(2.39996 * (1:numel(f)), 2 * pi);   % fixed, well spread phases
  components = [A' / 2, 2 * pi * f', phi'; -A' / 4, 2 * pi * (f' + 1 / D), phi'; ...
                -A' / 4, 2 * pi * (f' - 1 / D), phi'];
  t = (1:n)' * dt;
  x = imag(exp(1i * (t * components(:, 2)' + components(:, 3)'))) * components(:, 1);
end

relative = @(got, want) max(abs(got(:) ./ want(:) - 1));
periods = logspace(-2, 1, 31)';
zetas = [0.02 0.05 0.1 0.2];
worst = struct("psa", 0, "sa", 0, "psv", 0, "sv", 0, "sd", 0);
for dt = [0.005 0.01 0.02]
  n = round(10 / dt);
  [components, x] = windowed_record(n, dt);
  [rd, rv, ra] = spectra_reference(components, n * dt, periods, zetas);
  omega = 2 * pi ./ periods;
  S = kavrimo_spectra(x, dt, periods, zetas);
  errors = struct("psa", relative(S.psa, omega.^2 .* rd), "sa", relative(S.sa, ra), ...
                  "psv", relative(S.psv, omega .* rd), "sv", relative(S.sv, rv), ...
                  "sd", relative(S.sd, rd));
  line = "";
  for name = fieldnames(errors)'
    worst.(name{1}) = max(worst.(name{1}), errors.(name{1}));
    line = [line, sprintf(" %s %.4f %%", name{1}, 100 * errors.(name{1}))];
  end
  kavrimo_case(sprintf("fourier, dt = %g: every period 0.01-10 s within 0.5 %%", dt), ...
                max(cell2mat(struct2cell(errors))) <= 0.005, line);
  if (! isempty(getenv("KAVRIMO_SPECTRA_WORST")))
    printf("  dt = %g:%s\n", dt, line);
  end
  kavrimo_case(sprintf("fourier, dt = %g: factors 2 to 16, non-increasing with the period", dt), ...
                all(S.factors >= 2 & S.factors <= 16) && all(diff(S.factors) <= 0));

  % 'none': the recurrence at the samples, for a sample of the periods.
  N = kavrimo_spectra(x, dt, periods, zetas, "Interpolation", "none");
  worstNone = 0;
  for i = 1:3:numel(periods)
    for j = 1:numel(zetas)
      [u, v, a] = nigam_jennings(x, dt, periods(i), zetas(j));
      got = [N.sd(i, j), N.sv(i, j), N.sa(i, j), N.psa(i, j)];
      want = [max(abs(u)), max(abs(v)), max(abs(a)), omega(i)^2 * max(abs(u))];
      worstNone = max(worstNone, relative(got, want));
    end
  end
  kavrimo_case(sprintf("none, dt = %g: the recurrence at the samples to 1e-9", dt), ...
                worstNone <= 1e-9 && all(N.factors == 1), sprintf("%.3g", worstNone));
end
printf("worst relative error with 'fourier':");
for name = fieldnames(worst)'
  printf(" %s %.4f %%", name{1}, 100 * worst.(name{1}));
end
printf("\n");

% An odd number of samples with odd factors (an odd number of fine samples,
% the last one from the imaginary part of the transform) and an even one.
dt = 0.01;
periods = [0.012; 0.03; 0.05];                     % factors 7, 3 and 2
for n = [999 1000]
  [components, x] = windowed_record(n, dt);
  [rd, rv, ra] = spectra_reference(components, n * dt, periods, 0.05);
  S = kavrimo_spectra(x, dt, periods, 0.05);
  worstOdd = max([relative(S.sd, rd), relative(S.sv, rv), relative(S.sa, ra)]);
  kavrimo_case(sprintf("fourier, %d samples, factors 7, 3 and 2: within 0.5 %%", n), ...
                worstOdd <= 0.005 && isequal(S.factors', [7 3 2]), sprintf("%.4f %%", 100 * worstOdd));
end

% Components are independent columns: a second, scaled and sign-flipped
% component gives the first one's spectra scaled, a zero period the PGA.
dt = 0.01;
[components, x] = windowed_record(800, dt);
S = kavrimo_spectra([x, -2.5 * x], dt, [0; 0.05; 0.3; 2], [0.05 0.1]);
scaled = true;
for name = {"psa", "sa", "psv", "sv", "sd"}
  first = S.(name{1})(:, :, 1);
  second = S.(name{1})(:, :, 2);
  scaled = scaled && relative(second(first > 0), 2.5 * first(first > 0)) <= 1e-12;
end
kavrimo_case("two components: each on its own", scaled && isequal(size(S.psa), [4 2 2]));
kavrimo_case("zero period: psa = sa = pga, the rest 0", ...
              isequal(S.psa(1, :, :), S.sa(1, :, :)) ...
              && isequal(squeeze(S.sa(1, 1, :))', S.pga) && isequal(S.pga, max(abs([x, 2.5 * x]))) ...
              && ! any([S.psv(1, :), S.sv(1, :), S.sd(1, :)]) && S.factors(1) == 1);

% What kavrimo_spectra keeps between calls (the fine records' weights and
% arrays, in private/kavrimo_fine_records.m, which clear functions empties)
% and the factors' order, which flips from call to call, change no result: calls of several lengths, component counts and factors (7, 6, 3
% and 2), interleaved and repeated, give the bits of a fresh session's call.
rand("seed", 5);
x999 = rand(999, 1) - 0.5;                          % content up to the Nyquist frequency
x1000 = rand(1000, 1) - 0.5;
calls = {{x999, dt, [0.012; 0.015; 0.03; 0.05; 1], [0.02 0.05]}, ...
         {[x1000, -0.5 * x1000], dt, [0.015; 0.03; 0.3], 0.05, "RotD", [0 50]}, ...
         {x1000, dt, [0.012; 0.03; 0.3], 0.05}, ...
         {x999, dt, [0.05; 2], 0.1}};
bits = @(S) typecast([S.psa(:); S.sa(:); S.psv(:); S.sv(:); S.sd(:)], "uint64");
rotdBits = @(R) typecast([R.psa(:); R.sa(:); R.pga(:)], "uint64");
fresh = cell(size(calls));
for k = 1:numel(calls)
  clear functions;
  fresh{k} = kavrimo_spectra(calls{k}{:});
end
same = true;
for round = 1:3
  for k = [1 1 2 2 3 3 4 4 2 1 3]
    S = kavrimo_spectra(calls{k}{:});
    same = same && isequal(bits(S), bits(fresh{k})) ...
           && (! isfield(S, "rotd") || isequal(rotdBits(S.rotd), rotdBits(fresh{k}.rotd)));
  end
end
kavrimo_case("calls after other calls: a fresh call's bits", same);

% The transforms run on one FFTW thread; the session's own setting is put
% back.
before = fftw("threads");
fftw("threads", 3);
kavrimo_spectra([x, x], dt, [0.005 0.05 0.3], 0.05, "RotD", 50);
after = fftw("threads");
fftw("threads", before);
kavrimo_case("the FFTW thread count is the session's after a call", after == 3, sprintf("%d", after));

kavrimo_case("summary");
