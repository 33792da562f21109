function channels = kavrimo_read_smc(bytes, lines, starts, file)
%KAVRIMO_READ_SMC Parser of USGS SMC files (one acceleration series, cm/s^2).
%   channels = kavrimo_read_smc(bytes, lines, starts, file): 11 text lines
%   (line 1 the volume code and title: 1 UNCORRECTED or 2 CORRECTED
%   ACCELEROGRAM), 48 integers (8I10, lines 12-17), 50 reals (5E15.7, lines
%   18-27), NC comment lines (integer 16), then NV samples (integer 17) in
%   8 fields of 10 columns a line. dt = 1 / real 2 (samples per second);
%   real 2 holding the missing value (real 1) marks (time, value) pairs of
%   an unevenly sampled film record, which are refused.

  if numel(lines) < 27
    error('kavrimo:readHeader', 'kavrimo_read: ''%s'' ends inside its 27 header lines of SMC', file);
  end
  title = kavrimo_read_trim(lines{1});
  volume = regexp(title, '^([12]) +(UNCORRECTED|CORRECTED) +ACCELEROGRAM', 'tokens', 'once');
  if isempty(volume)
    kavrimo_read_fail('kavrimo:readQuantity', file, bytes, starts(1), ...
                      'is not an UNCORRECTED or CORRECTED ACCELEROGRAM (SMC volume 1 or 2): ''%s''', title);
  end
  integers = kavrimo_read_fixed(bytes, starts(12), 48, 10, 8, file, 'the integer header (8I10)');
  reals = kavrimo_read_fixed(bytes, starts(18), 50, 15, 5, file, 'the real header (5E15.7)');
  comments = integers(16);
  npts = integers(17);
  if ~(comments >= 0 && comments == round(comments) && comments <= 10000)
    kavrimo_read_fail('kavrimo:readHeader', file, bytes, starts(13), ...
                      'columns 71-80 give %g comment lines (integer 16), not a count', comments);
  end
  if ~(npts >= 0 && npts == round(npts))
    kavrimo_read_fail('kavrimo:readHeader', file, bytes, starts(14), ...
                      'columns 1-10 give %g samples (integer 17), not a count', npts);
  end
  if reals(2) == reals(1)
    kavrimo_read_fail('kavrimo:readUneven', file, bytes, starts(18), ...
                      ['gives no sampling rate (real 2 is the missing value %g): the %d values are ', ...
                       '(time, acceleration) pairs of an unevenly sampled film record; resample it first'], ...
                      reals(1), npts);
  end
  rate = reals(2);
  if ~(rate > 0 && isfinite(rate))
    kavrimo_read_fail('kavrimo:readHeader', file, bytes, starts(18), ...
                      'columns 16-30 give the sampling rate %g (real 2), which is not positive and finite', rate);
  end
  [text, at, textStarts] = kavrimo_read_lines(bytes, starts(27), comments + 1);
  for k = 2:numel(text)
    if isempty(regexp(text{k}, '^\s*\|', 'once'))
      kavrimo_read_fail('kavrimo:readHeader', file, bytes, textStarts(k), ...
                        'is one of %d comment lines but does not start with ''|''', comments);
    end
  end
  if numel(text) < comments + 1
    kavrimo_read_fail('kavrimo:readHeader', file, bytes, numel(bytes), ...
                      'ends the file inside its %d comment lines', comments);
  end
  layout = struct('width', 10, 'perLine', 8, 'decimals', 0);
  values = kavrimo_read_numbers(bytes, at, [npts, npts + 1], layout, file, 'the samples');
  if numel(values) > npts
    kavrimo_read_fail('kavrimo:readCount', file, bytes, at, ...
                      'starts more than the %d samples of integer 17', npts);
  end
  station = kavrimo_read_trim(lines{3});
  name = regexp(lines{6}, 'station\s*=\s*(.*?)\s*component\s*=\s*(.*?)\s*$', 'tokens', 'once', 'ignorecase');
  component = '';
  if ~isempty(name)
    station = kavrimo_read_trim([station, ' ', name{1}]);
    component = name{2};
  end
  event = kavrimo_read_trim(lines{4});
  magnitude = str2double(kavrimo_read_token(lines{5}, 'mag\w*\s*=\s*([0-9]*\.?[0-9]+)'));
  time = integers(2:7);
  time(7) = 0;
  time(time == integers(1)) = 0;            % a missing millisecond reads as 0
  start = sprintf('%04d, day %03d, %02d:%02d:%02d.%03d UTC', time(1:6));
  meta = struct('format', 'SMC', 'unit', 'cm/s^2', 'factor', 1 / 980.665, 'station', station, ...
                'stream', kavrimo_read_trim(lines{3}), 'component', component, 'event', event, ...
                'magnitude', magnitude, 'start', start, 'processed', volume{1} == '2', ...
                'header', {[lines(1:27); text(2:end)]});
  channels = kavrimo_read_channel(values, 1 / rate, meta, file, bytes, starts(18));
end
