function channels = kavrimo_read_cwb(bytes, lines, starts, file)
%KAVRIMO_READ_CWB Parser of CWB/CWA (Taiwan) ASCII files: U, N and E in one file.
%   channels = kavrimo_read_cwb(bytes, lines, starts, file): 22 header lines
%   starting '#' (line 16 '#SampleRate(Hz)', 17 the unit, gal), then one
%   sample a line as 4F10.3: time from the first sample, U, N, E. The time
%   column must step by 1 / rate.

  header = 22;
  if numel(lines) < header || any(~strncmp(lines(1:header), '#', 1) & ~cellfun('isempty', kavrimo_read_trim(lines(1:header))))
    error('kavrimo:readHeader', 'kavrimo_read: ''%s'' does not start with the 22 ''#'' header lines of CWB', file);
  end
  value = @(k) kavrimo_read_token(lines{k}, '^#[^:]*:\s*(.*)$');
  rate = str2double(value(16));
  if ~(rate > 0 && isfinite(rate))
    kavrimo_read_fail('kavrimo:readHeader', file, bytes, starts(16), 'gives the sample rate ''%s'', not a positive number', value(16));
  end
  [unit, factor] = kavrimo_read_unit(kavrimo_read_token(value(17), '^([^.\s]+)'), file, bytes, starts(17));
  at = numel(bytes) + 1;
  if numel(starts) > header
    at = starts(header + 1);
  end
  rows = nnz(bytes(at:end) == 10) + (at <= numel(bytes) && bytes(end) ~= 10);
  layout = struct('width', 10, 'perLine', 4, 'decimals', 3);
  values = kavrimo_read_numbers(bytes, at, [0, 4 * rows], layout, file, 'the samples (time, U, N, E)');
  npts = floor(numel(values) / 4);
  values = reshape(values(1:4 * npts), 4, npts)';
  off = max(abs(values(:, 1) - (0:npts - 1)' / rate));
  if 4 * npts < 4 * rows || ~(off <= 0.0005 + 1e-9 * npts / rate)
    kavrimo_read_fail('kavrimo:readCount', file, bytes, at, ...
                      'starts %d lines that should each hold a time and three samples, 1/%g s apart (4F10.3)', rows, rate);
  end
  duration = str2double(value(15));
  if ~(abs(npts - duration * rate) < 0.5)
    kavrimo_read_fail('kavrimo:readCount', file, bytes, numel(bytes), ...
                      'ends the file after %d samples, but the record length (line 15) is %s s at %g Hz', ...
                      npts, value(15), rate);
  end
  names = {'U', 'N', 'E'};
  for c = 1:3
    meta = struct('format', 'CWB', 'unit', unit, 'factor', factor, ...
                  'station', kavrimo_read_trim([value(9), ' ', value(10)]), 'stream', names{c}, 'component', names{c}, ...
                  'event', value(2), 'magnitude', str2double(value(6)), 'start', value(14), ...
                  'processed', false, 'header', {lines(1:header)});
    channels(c) = kavrimo_read_channel(values(:, c + 1), 1 / rate, meta, file, bytes, starts(16)); %#ok<AGROW>
  end
end
