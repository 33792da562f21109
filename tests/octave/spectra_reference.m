% [sd, sv, sa] = spectra_reference(COMPONENTS, D, PERIODS, ZETAS): peaks over
% 0 <= t <= D of the oscillators u'' + 2 zeta omega u' + omega^2 u = -x(t),
% from rest at t = 0, for the load x(t) = sum_j a_j sin(W_j t + phi_j),
% COMPONENTS = [a W phi] one sinusoid per row: the closed form (steady state
% plus the transient that starts it from rest), evaluated on a grid of at
% least 64 points per period of the fastest motion involved, each grid peak
% refined by the parabola through it and its neighbours. sd, sv and sa
% (nT x nZ) are the peak relative displacement, relative velocity and
% absolute acceleration; a zero period gives sa = max |x| and sd = sv = 0.
function [sd, sv, sa] = spectra_reference(components, D, periods, zetas)
  a = components(:, 1).';
  W = components(:, 2).';
  phi = components(:, 3).';
  nT = numel(periods);
  nZ = numel(zetas);
  sd = zeros(nT, nZ);
  sv = zeros(nT, nZ);
  sa = zeros(nT, nZ);
  for i = 1:nT
    T = periods(i);
    fastest = max(W);
    if (T > 0)
      fastest = max(fastest, 2 * pi / T);
    end
    t = linspace(0, D, ceil(64 * D * fastest / (2 * pi)) + 1).';
    E = exp(1i * (t * W + phi));          % e^{i (W t + phi)}, one column per sinusoid
    if (T == 0)
      sa(i, :) = grid_peak(t, imag(E * a.'));
      continue;
    end
    w = 2 * pi / T;
    for j = 1:nZ
      z = zetas(j);
      H = -a ./ (w^2 - W.^2 + 2i * z * w * W);       % steady-state amplitudes
      up = imag(E * H.');
      vp = imag(E * (1i * W .* H).');
      % The transient e^{-z w t} (P cos wd t + Q sin wd t) brings u and u' to 0 at t = 0.
      wd = w * sqrt(1 - z^2);
      P = -imag(sum(H .* exp(1i * phi)));
      Q = (-imag(sum(1i * W .* H .* exp(1i * phi))) + z * w * P) / wd;
      decay = exp(-z * w * t);
      c = cos(wd * t);
      s = sin(wd * t);
      u = up + decay .* (P * c + Q * s);
      v = vp + decay .* ((Q * wd - z * w * P) * c - (P * wd + z * w * Q) * s);
      sd(i, j) = grid_peak(t, u);
      sv(i, j) = grid_peak(t, v);
      sa(i, j) = grid_peak(t, -(2 * z * w * v + w^2 * u));
    end
  end
end

% The largest |y|, refined by the parabola through the grid's peak and its
% two neighbours.
function p = grid_peak(t, y)
  y = abs(y);
  [p, k] = max(y);
  if (k > 1 && k < numel(y))
    y0 = y(k - 1);
    y2 = y(k + 1);
    den = y0 - 2 * p + y2;
    if (den < 0)
      p = p - (y2 - y0)^2 / (8 * den);
    end
  end
end
