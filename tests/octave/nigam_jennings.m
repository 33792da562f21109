% [u, v, a] = nigam_jennings(X, H, T, ZETA): the exact response of the
% oscillator u'' + 2 zeta omega u' + omega^2 u = -x(t), omega = 2 pi / T,
% T > 0, from rest at t = 0, to the load that rises linearly from 0 at t = 0 to
% X(1) at t = H and is linear between consecutive samples (X(i) at t = i H):
% relative displacement u, relative velocity v and absolute acceleration a at
% the samples (columns, one value per sample). Nigam and Jennings' closed-form
% step coefficients (from exp, sin and cos), run as the two-pole filter that
% the step defines.
function [u, v, a] = nigam_jennings(x, h, T, zeta)
  w = 2 * pi / T;
  r = sqrt(1 - zeta^2);
  wd = w * r;
  E = exp(-zeta * w * h);
  S = sin(wd * h);
  C = cos(wd * h);
  % State map [u; v] <- A [u; v] + B1 x(start) + B2 x(end).
  a11 = E * (zeta / r * S + C);
  a12 = E * S / wd;
  a21 = -w / r * E * S;
  a22 = E * (C - zeta / r * S);
  k1 = (2 * zeta^2 - 1) / (w^2 * h);
  k2 = 2 * zeta / (w^3 * h);
  b11 = E * ((k1 + zeta / w) * S / wd + (k2 + 1 / w^2) * C) - k2;
  b12 = -E * (k1 * S / wd + k2 * C) - 1 / w^2 + k2;
  b21 = E * ((k1 + zeta / w) * (C - zeta / r * S) - (k2 + 1 / w^2) * (wd * S + zeta * w * C)) ...
        + 1 / (w^2 * h);
  b22 = -E * (k1 * (C - zeta / r * S) - k2 * (wd * S + zeta * w * C)) - 1 / (w^2 * h);
  den = [1, -(a11 + a22), a11 * a22 - a12 * a21];
  num_u = [b12, b11 - a22 * b12 + a12 * b22, -a22 * b11 + a12 * b21];
  num_v = [b22, b21 - a11 * b22 + a21 * b12, -a11 * b21 + a21 * b11];
  load = [0; x(:)];
  u = filter(num_u, den, load)(2:end);
  v = filter(num_v, den, load)(2:end);
  a = -(2 * zeta * w * v + w^2 * u);
end
