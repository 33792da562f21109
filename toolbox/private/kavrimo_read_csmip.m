function channels = kavrimo_read_csmip(bytes, lines, starts, file)
%KAVRIMO_READ_CSMIP Parser of CSMIP/CDMG Volume 1 and 2 files and RENADIC Volume 1 files.
%   channels = kavrimo_read_csmip(bytes, lines, starts, file): channels one
%   after the other, each ended by a line starting '/&'.
%   Volume 1: 13 text lines, 100 integers (16I5), 50 reals (8F10), then a
%   data line ('N Accelerogram points at R pts/sec in units of U. Format:
%   (8f9.6)', or 'N POINTS OF ACCEL DATA EQUALLY SPACED AT DT SEC. (UNITS:
%   U)') and the samples; or, with no data line, (time, acceleration) pairs
%   in g/10, 5 a line (10F7.3): RENADIC's layout (line 8 'UNIVERSIDAD DE
%   CHILE - RENADIC'), read when equally spaced; film digitisations at
%   uneven times are refused. Integer 28 is the number of samples.
%   Volume 2 (line 1 'Corrected accelerogram'): 25 text lines, 100 integers
%   (16I5), 100 reals (8F10; real 61 is dt), the acceleration's data line
%   (its count, unit and format; 8F10.3 when none is given) and samples in
%   cm/s^2, then velocity and displacement blocks, passed over.

  channels = struct('record', {}, 'dt', {}, 'meta', {});
  at = 1;
  while at <= numel(bytes)
    [row, next] = kavrimo_read_lines(bytes, at, 1);
    if isempty(kavrimo_read_trim(row{1}))
      at = next;
      continue;
    end
    if strncmpi(row{1}, 'Corrected accelerogram', 22)
      [channels(end + 1), at] = volume2(bytes, at, file); %#ok<AGROW>
    elseif strncmpi(row{1}, 'Uncorrected Accelerogram Data', 29)
      [channels(end + 1), at] = volume1(bytes, at, file); %#ok<AGROW>
    else
      kavrimo_read_fail('kavrimo:readHeader', file, bytes, at, ...
                        'should start a channel (''Uncorrected Accelerogram Data'' or ''Corrected accelerogram'')');
    end
    % The end line of the channel.
    [row, next] = kavrimo_read_lines(bytes, at, 1);
    if isempty(row) || ~strncmp(row{1}, '/&', 2)
      kavrimo_read_fail('kavrimo:readCount', file, bytes, min(at, numel(bytes)), ...
                        'should end the channel''s samples with its ''/&'' line');
    end
    at = next;
  end
end

function [channel, at] = volume1(bytes, at, file)
  first = at;
  % The header's lines read at once where they are where they should be:
  % 13 text lines, 7 of integers, 7 of reals and the data line.
  [head, headNext, headStarts] = kavrimo_read_lines(bytes, at, 28);
  text = head(1:min(13, end));
  at = kavrimo_read_skip(bytes, at, 13);
  renadic = numel(text) >= 8 && strncmp(kavrimo_read_trim(text{8}), 'UNIVERSIDAD DE CHILE - RENADIC', 30);
  [integers, at] = kavrimo_read_fixed(bytes, at, 100, 5, 16, file, 'the integer header (16I5)');
  [reals, at] = kavrimo_read_fixed(bytes, at, 50, 10, 8, file, 'the real header (8F10)');
  npts = integers(28);
  if numel(head) == 28 && at == headStarts(28)
    row = head(28);
    next = headNext;
  else
    [row, next] = kavrimo_read_lines(bytes, at, 1);
    head = kavrimo_read_lines(bytes, first, 1 + nnz(bytes(first:at) == 10));
  end
  modern = kavrimo_read_token(row{1}, '^\s*\d+\s+Accelerogram\s+points\s+at\s+([0-9.]+)\s*pts/sec');
  old = kavrimo_read_token(row{1}, '^\s*\d+\s+POINTS\s+OF\s+ACCEL\s+DATA\s+EQUALLY\s+SPACED\s+AT\s+([0-9.]+)\s*SEC');
  dataAt = at;
  count_check(bytes, dataAt, row{1}, npts, file);
  if ~isempty(modern) || ~isempty(old)
    if ~isempty(modern)
      dt = 1 / str2double(modern);
      unit = kavrimo_read_token(row{1}, 'in\s+units\s+of\s+(.*?)\s*(Format|$)');
    else
      dt = str2double(old);
      unit = kavrimo_read_token(row{1}, 'UNITS:\s*([^)]*)');
    end
    layout = data_layout(row{1}, struct('width', 9, 'perLine', 8, 'decimals', 6), file, bytes, at);
    [values, at] = kavrimo_read_numbers(bytes, next, npts, layout, file, 'the acceleration samples');
  else
    % (time, value) pairs, 5 a line.
    layout = struct('width', 7, 'perLine', 10, 'decimals', 3);
    [pairs, at] = kavrimo_read_numbers(bytes, at, 2 * npts, layout, file, 'the (time, acceleration) pairs');
    times = pairs(1:2:end);
    values = pairs(2:2:end);
    dt = reals(3) / npts;                        % record length = npts dt
    off = max(abs(times - times(1) - (0:npts - 1)' * dt));
    if ~(off <= 0.0005 + 1e-9 * max(1, reals(3)))
      kavrimo_read_fail('kavrimo:readUneven', file, bytes, dataAt, ...
                        ['starts (time, acceleration) pairs that are not equally spaced ', ...
                         '(up to %.4f s off a %g s grid): an unevenly sampled film record; resample it first'], ...
                        off, dt);
    end
    unit = kavrimo_read_token(text{min(12, end)}, 'ACCEL\s+ARE\s+SEC\s+AND\s+(\S+?)\.?\s');
    if isempty(unit)
      unit = 'g/10';
    end
  end
  [unit, factor] = kavrimo_read_unit(unit, file, bytes, dataAt);
  format = 'CSMIP';
  start = kavrimo_read_token(text{min(4, end)}, 'Start\s+time:\s*(.*)');
  if renadic
    format = 'RENADIC';
    start = kavrimo_read_token(text{min(3, end)}, '^(.*?)\s*(\(|$)');
  end
  meta = struct('format', format, 'unit', unit, 'factor', factor, ...
                'station', kavrimo_read_trim([kavrimo_read_trim(text{min(5, end)}), ' / ', kavrimo_read_trim(text{min(6, end)})]), ...
                'stream', kavrimo_read_trim(text{min(7, end)}), ...
                'component', kavrimo_read_token(text{min(7, end)}, ':\s*(.*?)(\s\s|\(|$)'), ...
                'event', kavrimo_read_trim(text{min(2, end)}), ...
                'magnitude', str2double(kavrimo_read_token(sprintf('%s ', text{:}), '\<M[LSW]\s*[:=]\s*([0-9]*\.[0-9]+)')), ...
                'start', start, 'processed', false, 'header', {head});
  channel = kavrimo_read_channel(values, dt, meta, file, bytes, dataAt);
end

function [channel, at] = volume2(bytes, at, file)
  first = at;
  % The header's lines read at once where they are where they should be:
  % 25 text lines, 7 of integers, 13 of reals and the data line.
  [head, headNext, headStarts] = kavrimo_read_lines(bytes, at, 46);
  if numel(head) > 25
    text = head(1:25);
    at = headStarts(26);
  else
    [text, at] = kavrimo_read_lines(bytes, at, 25);
  end
  [integers, at] = kavrimo_read_fixed(bytes, at, 100, 5, 16, file, 'the integer header (16I5)');
  [reals, at] = kavrimo_read_fixed(bytes, at, 100, 10, 8, file, 'the real header (8F10)');
  dataAt = at;
  if numel(head) == 46 && at == headStarts(46)
    row = head(46);
    next = headNext;
  else
    [row, next] = kavrimo_read_lines(bytes, at, 1);
    head = kavrimo_read_lines(bytes, first, 1 + nnz(bytes(first:dataAt) == 10));
  end
  spacing = kavrimo_read_token(row{1}, '^\s*\d+\s+points\s+of\s+accel\w*\s+data\s+equally\s+spaced\s+at\s+([0-9.]+)');
  if isempty(spacing)
    kavrimo_read_fail('kavrimo:readHeader', file, bytes, at, ...
                      'should read ''N points of accel data equally spaced at DT sec ...'': ''%s''', kavrimo_read_trim(row{1}));
  end
  npts = str2double(kavrimo_read_token(row{1}, '^\s*(\d+)'));
  stated = str2double(kavrimo_read_token(text{min(16, end)}, '^\s*(\d+)\s+points'));
  if npts ~= integers(53) || (~isnan(stated) && stated ~= npts)
    kavrimo_read_fail('kavrimo:readHeader', file, bytes, at, ...
                      'gives %d samples, but integer 53 gives %d and text line 16 %d', npts, integers(53), stated);
  end
  unit = kavrimo_read_token(row{1}, '(?:,\s*in\s+|UNITS:\s*)([^.()]*)');
  [unit, factor] = kavrimo_read_unit(unit, file, bytes, at);
  dt = reals(61);
  if abs(dt - str2double(spacing)) > 0.0005 + 1e-9
    kavrimo_read_fail('kavrimo:readHeader', file, bytes, at, ...
                      'gives samples %s s apart, but real 61 gives dt = %g s', spacing, dt);
  end
  layout = data_layout(row{1}, struct('width', 10, 'perLine', 8, 'decimals', 3), file, bytes, at);
  [values, at] = kavrimo_read_numbers(bytes, next, npts, layout, file, 'the acceleration samples');
  % The velocity and displacement blocks, passed over by their lines.
  for quantity = {'veloc', 'displ'}
    [row, next] = kavrimo_read_lines(bytes, at, 1);
    count = kavrimo_read_token([row{:}, ''], ['^\s*(\d+)\s+points\s+of\s+', quantity{1}]);
    if isempty(count)
      break;
    end
    skip = data_layout(row{1}, struct('width', 10, 'perLine', 8, 'decimals', 3), file, bytes, at);
    span = ceil(str2double(count) / skip.perLine);
    [at, skipped] = kavrimo_read_skip(bytes, next, span);
    if skipped < span
      kavrimo_read_fail('kavrimo:readCount', file, bytes, numel(bytes), 'ends the file inside the %s samples', quantity{1});
    end
  end
  meta = struct('format', 'CSMIP', 'unit', unit, 'factor', factor, ...
                'station', kavrimo_read_trim([kavrimo_read_trim(text{min(6, end)}), ' / ', kavrimo_read_trim(text{min(7, end)})]), ...
                'stream', kavrimo_read_trim(text{min(8, end)}), ...
                'component', kavrimo_read_token(text{min(8, end)}, ':\s*(.*?)(\s\s|\(|$)'), ...
                'event', kavrimo_read_trim(text{min(3, end)}), ...
                'magnitude', str2double(kavrimo_read_token(sprintf('%s ', text{:}), '\<M[LSW]\s*[:=]\s*([0-9]*\.[0-9]+)')), ...
                'start', kavrimo_read_token(text{min(5, end)}, '(?:Start|TRIGGER)\s+time:\s*(.*)'), ...
                'processed', true, 'header', {head});
  channel = kavrimo_read_channel(values, dt, meta, file, bytes, dataAt);
end

% The Fortran format in parentheses at the end of a data line, else fallback.
function layout = data_layout(row, fallback, file, bytes, at)
  fmt = kavrimo_read_token(row, '(\(\s*\d*\s*[FEIGD]\s*\d+(\.\d+)?\s*\))\s*$');
  if isempty(fmt)
    layout = fallback;
  else
    layout = kavrimo_read_fortran(fmt, file, bytes, at);
  end
end

% The data line's count, when it gives one, against integer 28.
function count_check(bytes, at, row, npts, file)
  stated = str2double(kavrimo_read_token(row, '^\s*(\d+)\s+[A-Za-z]'));
  if ~(npts >= 0 && npts == round(npts)) || (~isnan(stated) && stated ~= npts)
    kavrimo_read_fail('kavrimo:readHeader', file, bytes, at, ...
                      'counts %g samples, but integer 28 (the number of points) is %g', stated, npts);
  end
end
