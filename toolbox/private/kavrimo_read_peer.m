function channels = kavrimo_read_peer(bytes, lines, starts, file)
%KAVRIMO_READ_PEER Parser of PEER NGA .AT2 files (one channel, in g).
%   channels = kavrimo_read_peer(bytes, lines, starts, file): four header
%   lines (title; event, date, station, component; quantity and unit; NPTS
%   and DT, as 'NPTS=  3000, DT= .0100 SEC' or '3000  0.0100  NPTS, DT'),
%   then NPTS numbers separated by blanks (D exponents, as Fortran writes
%   them, are read). The readers' common signature: bytes
%   the file, lines and starts its first lines and their first bytes.

  if numel(lines) < 4
    error('kavrimo:readHeader', 'kavrimo_read: ''%s'' has fewer than the four header lines', file);
  end
  header = kavrimo_read_trim(lines(1:4));
  if ~isempty(regexpi(header{3}, 'VELOCITY|DISPLACEMENT', 'once'))
    kavrimo_read_fail('kavrimo:readQuantity', file, bytes, starts(3), 'names no acceleration: ''%s''', header{3});
  end
  number = '[+-]?(\d+\.?\d*|\.\d+)([Ee][+-]?\d+)?';
  nptsDt = regexpi(header{4}, ['^NPTS\s*=\s*(\d+)\s*,?\s*DT\s*=\s*(', number, ')'], 'tokens', 'once');
  if isempty(nptsDt)
    nptsDt = regexpi(header{4}, ['^(\d+)\s+(', number, ')\s+NPTS\s*,?\s*DT'], 'tokens', 'once');
  end
  if isempty(nptsDt)
    kavrimo_read_fail('kavrimo:readHeader', file, bytes, starts(4), 'gives no NPTS and DT: ''%s''', header{4});
  end
  npts = str2double(nptsDt{1});
  dt = str2double(nptsDt{2});
  if ~(dt > 0 && isfinite(dt))
    kavrimo_read_fail('kavrimo:readHeader', file, bytes, starts(4), ...
                      'gives DT, which must be positive and finite, not %s', nptsDt{2});
  end
  unit = regexpi(header{3}, 'UNITS\s+OF\s+(\S+)', 'tokens', 'once');
  if isempty(unit) || strcmpi(unit{1}, 'G')
    unit = {'g'};
  end

  at = numel(bytes) + 1;
  if numel(starts) >= 5
    at = starts(5);
  end
  free = struct('width', 0, 'perLine', 0, 'decimals', 0);
  values = kavrimo_read_numbers(bytes, at, [0, npts + 1], free, file, 'the samples');
  if numel(values) > npts
    values = kavrimo_read_numbers(bytes, at, [0, numel(bytes)], free, file, 'the samples');
  end
  if numel(values) > npts
    error('kavrimo:readCount', 'kavrimo_read: ''%s'' holds %d values, but its NPTS is %s (line 4)', ...
          file, numel(values), nptsDt{1});
  elseif numel(values) < npts
    kavrimo_read_fail('kavrimo:readCount', file, bytes, numel(bytes), ...
                      'ends the file: it holds %d values, but its NPTS is %s (line 4)', numel(values), nptsDt{1});
  end
  [unit, factor] = kavrimo_read_unit(unit{1}, file, bytes, starts(3));
  parts = kavrimo_read_trim(regexp(header{2}, ',', 'split'));
  station = header{2};
  component = '';
  event = '';
  if numel(parts) >= 3
    station = sprintf('%s, ', parts{2:end - 1});
    station = station(1:end - 2);
    component = parts{end};
    event = parts{1};
  end
  meta = struct('format', 'AT2', 'unit', unit, 'factor', factor, 'station', station, ...
                'stream', component, 'component', component, 'event', event, ...
                'processed', true, 'header', {header});
  channels = kavrimo_read_channel(values, dt, meta, file, bytes, starts(4));
end

