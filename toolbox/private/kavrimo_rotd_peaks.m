function values = kavrimo_rotd_peaks(pair, percentiles)
%KAVRIMO_ROTD_PEAKS Percentiles over the angles of the peak of a rotated pair.
%   values = kavrimo_rotd_peaks(pair, percentiles): pair is n x 2, two
%   horizontal components of one quantity (acceleration, velocity, ...)
%   sampled at the same instants. For theta = 0, 1, ..., 179 degrees, turning
%   from component 1 towards component 2, the peak over the samples of
%   |pair(:, 1) cos(theta) + pair(:, 2) sin(theta)|; values (1 x nP, the unit
%   of pair) holds the percentiles of those 180 peaks, percentile p at rank
%   1 + p/100 * 179 of the sorted peaks, linearly between neighbours: 0 the
%   smallest (RotD00), 50 the mean of the 90th and 91st (RotD50), 100 the
%   largest (RotD100), as kavrimo_spectra's RotD takes them.

  % RotD's compiled entry at period 0 gives the rotated peaks of the pair
  % itself (the sa half of its output): the core's rotation table and
  % octagon filter, the same bits on every host, about 1 ms for 16,000
  % samples where the product with a rotation matrix below takes some 25 ms.
  % That entry takes finite samples only. A pair that overflowed while it
  % was integrated (values near the limits of double) takes the direct form,
  % where a component weighs nothing at the angle that gives it weight 0 (no
  % 0 * Inf) and a sum of two overflowed terms counts as overflowed.
  nP = numel(percentiles);
  if (size(pair, 1) > 0 && all(isfinite(pair(:))))
    peaks = kavrimo_rotd_mex(pair, 1, 0, 0, reshape(percentiles, 1, []));
    values = peaks(1, nP + 1:end);
    return;
  end
  angles = 0:179;
  rotation = [cosd(angles); sind(angles)];       % exact at 0 and 90 degrees
  peaks = zeros(1, numel(angles));
  for k = 1:numel(angles)
    rotated = zeros(size(pair, 1), 1);
    for j = 1:2
      if (rotation(j, k) ~= 0)
        rotated = rotated + pair(:, j) * rotation(j, k);
      end
    end
    rotated(isnan(rotated)) = Inf;
    peaks(k) = max([0; abs(rotated)]);
  end
  peaks = sort(peaks);
  rank = 1 + reshape(percentiles, 1, []) / 100 * (numel(angles) - 1);
  low = floor(rank);
  high = min(low + 1, numel(angles));
  frac = rank - low;
  values = peaks(low);
  between = frac > 0;
  values(between) = values(between) + frac(between) .* (peaks(high(between)) - peaks(low(between)));
  values(isnan(values)) = Inf;                   % between two overflowed peaks
end
