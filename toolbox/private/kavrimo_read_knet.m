function channels = kavrimo_read_knet(bytes, lines, starts, file)
%KAVRIMO_READ_KNET Parser of NIED K-NET and KiK-net ASCII files (one component).
%   channels = kavrimo_read_knet(bytes, lines, starts, file): 17 header
%   lines, a label in columns 1-18 and its value from column 19 (line 11
%   the sampling rate 'NNHz', 12 the duration in s, 13 the direction: N-S,
%   E-W, U-D for K-NET, 1-6 for KiK-net's borehole and surface NS, EW, UD;
%   14 the scale factor 'A(gal)/B', gal per count A/B), then duration x rate
%   counts, 8 a line in fields of 9 columns. The record is the counts less
%   their mean, times the scale: the format's stated peak (line 15) is taken
%   after removing the mean.

  if numel(lines) < 17
    error('kavrimo:readHeader', 'kavrimo_read: ''%s'' ends inside its 17 header lines (K-NET)', file);
  end
  value = @(k) kavrimo_read_trim(lines{k}(min(19, end + 1):end));
  rate = str2double(kavrimo_read_token(value(11), '^([0-9]*\.?[0-9]+)\s*Hz$'));
  duration = str2double(kavrimo_read_token(value(12), '^([0-9]*\.?[0-9]+)$'));
  scale = regexp(value(14), '^([0-9]*\.?[0-9]+)\s*\(gal\)\s*/\s*([0-9]*\.?[0-9]+)$', 'tokens', 'once');
  npts = round(duration * rate);
  if ~(rate > 0 && isfinite(rate))
    kavrimo_read_fail('kavrimo:readHeader', file, bytes, starts(11), ...
                      'columns 19- give the sampling rate ''%s'', not a positive number of Hz', value(11));
  end
  if ~(duration >= 0 && isfinite(duration)) || abs(npts - duration * rate) > 1e-6 * max(1, npts)
    kavrimo_read_fail('kavrimo:readHeader', file, bytes, starts(12), ...
                      'columns 19- give the duration ''%s'', which is not a whole number of samples at %g Hz', ...
                      value(12), rate);
  end
  if isempty(scale) || ~(str2double(scale{2}) > 0)
    kavrimo_read_fail('kavrimo:readHeader', file, bytes, starts(14), ...
                      'columns 19- give the scale factor ''%s'', not ''A(gal)/B''', value(14));
  end
  direction = value(13);
  kik = ~isempty(regexp(direction, '^[1-6]$', 'once'));
  if kik
    names = {'NS borehole', 'EW borehole', 'UD borehole', 'NS surface', 'EW surface', 'UD surface'};
    component = names{str2double(direction)};
  elseif any(strcmp(direction, {'N-S', 'E-W', 'U-D'}))
    component = direction;
  else
    kavrimo_read_fail('kavrimo:readHeader', file, bytes, starts(13), ...
                      'columns 19- give the direction ''%s'', not N-S, E-W, U-D or 1-6', direction);
  end
  at = numel(bytes) + 1;
  if numel(starts) >= 18
    at = starts(18);
  end
  layout = struct('width', 9, 'perLine', 8, 'decimals', 0);
  counts = kavrimo_read_numbers(bytes, at, [npts, npts + 1], layout, file, 'the counts');
  if numel(counts) > npts
    kavrimo_read_fail('kavrimo:readCount', file, bytes, at, ...
                      'starts more than the %d counts of %g s at %g Hz (lines 11-12)', npts, duration, rate);
  end
  formats = {'KNET', 'KIKNET'};
  meta = struct('format', formats{1 + kik}, 'unit', 'counts', ...
                'factor', str2double(scale{1}) / str2double(scale{2}) / 980.665, ...
                'station', value(6), 'stream', direction, 'component', component, ...
                'event', value(1), 'magnitude', str2double(value(5)), 'start', value(10), ...
                'processed', false, 'demeaned', true, 'header', {lines(1:17)});
  channels = kavrimo_read_channel(counts - mean(counts), 1 / rate, meta, file, bytes, starts(11));
end
