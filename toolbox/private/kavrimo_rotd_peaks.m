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

  angles = 0:179;
  rotation = [cosd(angles); sind(angles)];       % exact at 0 and 90 degrees
  peaks = zeros(1, numel(angles));
  block = max(1, min(numel(angles), floor(2^21 / max(1, size(pair, 1)))));
  for first = 1:block:numel(angles)
    which = first:min(numel(angles), first + block - 1);
    peaks(which) = max(abs(pair * rotation(:, which)), [], 1);
  end
  peaks = sort(peaks);
  rank = 1 + reshape(percentiles, 1, []) / 100 * (numel(angles) - 1);
  low = floor(rank);
  high = min(low + 1, numel(angles));
  values = peaks(low) + (rank - low) .* (peaks(high) - peaks(low));
end
