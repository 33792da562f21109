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
  % Every line 'KEY: value', split and trimmed by one regular expression
  % over the header's text; only when a line does not match is each line
  % looked at, to name it.
  fields = regexp(sprintf('%s\n', lines{1:header}), ...
                  '^([A-Za-z0-9_/^.]+):[\t\x0B\f\r \x00]*([^\n]*?)[\t\x0B\f\r \x00]*$', 'tokens', 'lineanchors');
  if numel(fields) < header
    keys = regexp(lines(1:header), '^[A-Za-z0-9_/^.]+(?=:)', 'match', 'once');
    bad = find(cellfun('isempty', keys), 1);
    kavrimo_read_fail('kavrimo:readHeader', file, bytes, starts(bad), 'should read ''KEY: value'' (ESM header)');
  end
  fields = [fields{:}];
  keys = fields(1:2:end);
  values = fields(2:2:end);
  % The values read, by key ('' where the header lacks one): the first line
  % of each key.
  names = {'DATA_TYPE', 'NDATA', 'SAMPLING_INTERVAL_S', 'UNITS', 'MAGNITUDE_W', 'MAGNITUDE_L', ...
           'LOW_CUT_FREQUENCY_HZ', 'HIGH_CUT_FREQUENCY_HZ', 'NETWORK', 'STATION_CODE', 'STATION_NAME', ...
           'STREAM', 'EVENT_NAME', 'DATE_TIME_FIRST_SAMPLE_YYYYMMDD_HHMMSS'};
  h = struct();
  for k = 1:numel(names)
    j = find(strcmp(keys, names{k}), 1);
    if isempty(j)
      h.(names{k}) = '';
    else
      h.(names{k}) = values{j};
    end
  end
  line = @(key) starts(min([find(strcmp(keys, key), 1), header]));
  if isempty(regexpi(h.DATA_TYPE, '^ACCELERATION$', 'once'))
    kavrimo_read_fail('kavrimo:readQuantity', file, bytes, line('DATA_TYPE'), ...
                      'gives DATA_TYPE ''%s'', not ACCELERATION', h.DATA_TYPE);
  end
  npts = str2double(h.NDATA);
  if ~(npts >= 0 && npts == round(npts))
    kavrimo_read_fail('kavrimo:readHeader', file, bytes, line('NDATA'), 'gives NDATA ''%s'', not a count', h.NDATA);
  end
  dt = str2double(h.SAMPLING_INTERVAL_S);
  [unit, factor] = kavrimo_read_unit(h.UNITS, file, bytes, line('UNITS'));
  at = numel(bytes) + 1;
  if numel(starts) > header
    at = starts(header + 1);
  end
  free = struct('width', 0, 'perLine', 0, 'decimals', 0);
  samples = kavrimo_read_numbers(bytes, at, [npts, npts + 1], free, file, 'the samples');
  if numel(samples) > npts
    kavrimo_read_fail('kavrimo:readCount', file, bytes, at, 'starts more than the NDATA = %d samples', npts);
  end
  magnitude = str2double(h.MAGNITUDE_W);
  if isnan(magnitude)
    magnitude = str2double(h.MAGNITUDE_L);
  end
  filtered = ~isnan(str2double(h.LOW_CUT_FREQUENCY_HZ)) || ~isnan(str2double(h.HIGH_CUT_FREQUENCY_HZ));
  meta = struct('format', 'ESM', 'unit', unit, 'factor', factor, ...
                'station', kavrimo_read_trim([h.NETWORK, '.', h.STATION_CODE, ' ', h.STATION_NAME]), ...
                'stream', h.STREAM, 'component', h.STREAM, 'event', h.EVENT_NAME, ...
                'magnitude', magnitude, 'start', h.DATE_TIME_FIRST_SAMPLE_YYYYMMDD_HHMMSS, ...
                'processed', filtered, 'header', {lines(1:header)});
  channels = kavrimo_read_channel(samples, dt, meta, file, bytes, line('SAMPLING_INTERVAL_S'));
end

