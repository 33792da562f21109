function channels = kavrimo_read_esm(bytes, lines, starts, file)
%KAVRIMO_READ_ESM Parser of ESM/ITACA ASCII files (DYNA 1.2 header, one component).
%   channels = kavrimo_read_esm(bytes, lines, starts, file): 64 header lines
%   'KEY: value' (NDATA the count, SAMPLING_INTERVAL_S dt, UNITS, DATA_TYPE
%   ACCELERATION), then NDATA numbers, one a line. The record is corrected
%   when the header gives a filter band (LOW_CUT or HIGH_CUT_FREQUENCY_HZ).

  header = 64;
  if numel(lines) < header
    error('kavrimo:readHeader', 'kavrimo_read: ''%s'' ends inside its %d header lines (ESM)', file, header);
  end
  % Every line 'KEY: value', all split at once.
  keys = regexp(lines(1:header), '^[A-Za-z0-9_/^.]+(?=:)', 'match', 'once');
  bad = find(cellfun('isempty', keys), 1);
  if ~isempty(bad)
    kavrimo_read_fail('kavrimo:readHeader', file, bytes, starts(bad), 'should read ''KEY: value'' (ESM header)');
  end
  values = kavrimo_read_trim(regexprep(lines(1:header), '^[A-Za-z0-9_/^.]+:', '', 'once'));
  value = @(key) value_of(keys, values, key);
  line = @(key) starts(min([find(strcmp(keys, key), 1), header]));
  if isempty(regexpi(value('DATA_TYPE'), '^ACCELERATION$', 'once'))
    kavrimo_read_fail('kavrimo:readQuantity', file, bytes, line('DATA_TYPE'), ...
                      'gives DATA_TYPE ''%s'', not ACCELERATION', value('DATA_TYPE'));
  end
  npts = str2double(value('NDATA'));
  if ~(npts >= 0 && npts == round(npts))
    kavrimo_read_fail('kavrimo:readHeader', file, bytes, line('NDATA'), 'gives NDATA ''%s'', not a count', value('NDATA'));
  end
  dt = str2double(value('SAMPLING_INTERVAL_S'));
  [unit, factor] = kavrimo_read_unit(value('UNITS'), file, bytes, line('UNITS'));
  at = numel(bytes) + 1;
  if numel(starts) > header
    at = starts(header + 1);
  end
  free = struct('width', 0, 'perLine', 0, 'decimals', 0);
  samples = kavrimo_read_numbers(bytes, at, [npts, npts + 1], free, file, 'the samples');
  if numel(samples) > npts
    kavrimo_read_fail('kavrimo:readCount', file, bytes, at, 'starts more than the NDATA = %d samples', npts);
  end
  magnitude = str2double(value('MAGNITUDE_W'));
  if isnan(magnitude)
    magnitude = str2double(value('MAGNITUDE_L'));
  end
  filtered = ~isnan(str2double(value('LOW_CUT_FREQUENCY_HZ'))) || ~isnan(str2double(value('HIGH_CUT_FREQUENCY_HZ')));
  meta = struct('format', 'ESM', 'unit', unit, 'factor', factor, ...
                'station', kavrimo_read_trim([value('NETWORK'), '.', value('STATION_CODE'), ' ', value('STATION_NAME')]), ...
                'stream', value('STREAM'), 'component', value('STREAM'), 'event', value('EVENT_NAME'), ...
                'magnitude', magnitude, 'start', value('DATE_TIME_FIRST_SAMPLE_YYYYMMDD_HHMMSS'), ...
                'processed', filtered, 'header', {lines(1:header)});
  channels = kavrimo_read_channel(samples, dt, meta, file, bytes, line('SAMPLING_INTERVAL_S'));
end

function value = value_of(keys, values, key)
  k = find(strcmp(keys, key), 1);
  value = '';
  if ~isempty(k)
    value = values{k};
  end
end
