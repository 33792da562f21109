function sos = kavrimo_butterworth(kind, fc, order, dt)
%KAVRIMO_BUTTERWORTH A digital Butterworth filter as second-order sections.
%   sos = kavrimo_butterworth(kind, fc, order, dt) is the 'high' or 'low' pass
%   Butterworth filter of the given order with its corner at fc Hz
%   (0 < fc < 1/(2 dt)), for samples dt seconds apart: one row
%   [b0 b1 b2 1 a1 a2] per section, H(z) = prod (b0 + b1/z + b2/z^2) /
%   (1 + a1/z + a2/z^2) (a first-order section, for an odd order, has
%   b2 = a2 = 0).
%
%   The analog prototype, |H(f)|^2 = 1 / (1 + (f/fc)^(2 order)) for the
%   low-pass and 1 / (1 + (fc/f)^(2 order)) for the high-pass, has its poles
%   in conjugate pairs, s^2 + 2 sin(theta_k) s + 1 with theta_k =
%   (2k - 1) pi / (2 order) (and s + 1 for an odd order). The bilinear
%   transform s = (1 - 1/z) / (w (1 + 1/z)), prewarped with
%   w = tan(pi fc dt), maps it to the digital filter, whose magnitude is the
%   analog one at the warped frequency tan(pi f dt) / (pi dt): the corner
%   stays at fc (|H| = 1/sqrt(2)), 0 and the Nyquist frequency map to 0
%   and infinity.

  w = tan(pi * fc * dt);
  pairs = floor(order / 2);
  sos = zeros(pairs + mod(order, 2), 6);
  for k = 1:pairs
    twice = 2 * sin((2 * k - 1) * pi / (2 * order)) * w;   % 2 zeta_k w
    a = [1 + twice + w^2, 2 * (w^2 - 1), 1 - twice + w^2];
    if strcmp(kind, 'low')
      b = w^2 * [1, 2, 1];
    else
      b = [1, -2, 1];
    end
    sos(k, :) = [b, a] / a(1);
  end
  if mod(order, 2) == 1
    a = [1 + w, w - 1, 0];
    if strcmp(kind, 'low')
      b = w * [1, 1, 0];
    else
      b = [1, -1, 0];
    end
    sos(end, :) = [b, a] / a(1);
  end
end
