function channels = kavrimo_read_cosmos(bytes, lines, starts, file)
%KAVRIMO_READ_COSMOS Parser of COSMOS v01.20 files: Volume 1 and 2, one or several channels.
%   channels = kavrimo_read_cosmos(bytes, lines, starts, file): blocks, one
%   a channel and quantity, each of NT text lines (line 1 gives NT), an
%   integer and a real header (count, lines and Fortran format on the line
%   before each), comment lines, the data line ('NPTS acceleration pts,
%   approx S secs, units=UNIT (CODE), Format=(...)'), the samples in that
%   format and an optional end line. dt = real 62 / 1000 (ms; real 34 is
%   the raw recording's interval); integer 1 the stage (0 raw, 1
%   uncorrected, 2 corrected). Raw counts (Volume 0) are refused.

  channels = struct('record', {}, 'dt', {}, 'meta', {});
  at = 1;
  raw = [];
  while at <= numel(bytes)
    first = at;
    [block, at] = read_block(bytes, at, file);
    if isempty(block)
      continue;
    end
    if block.raw
      raw(end + 1) = first; %#ok<AGROW>
    elseif block.acceleration
      channels(end + 1) = block.channel; %#ok<AGROW>
    end
  end
  if isempty(channels) && ~isempty(raw)
    kavrimo_read_fail('kavrimo:readQuantity', file, bytes, raw(1), ...
                      'starts a channel of raw counts (COSMOS Volume 0, integer 1 = 0), not acceleration in a physical unit; the file holds no other');
  end
end

% The block from byte at: its channel (acceleration in a physical unit
% only; other quantities are passed over unread) and the next block's byte.
function [block, at] = read_block(bytes, at, file)
  [row, next] = kavrimo_read_lines(bytes, at, 1);
  if isempty(kavrimo_read_trim(row{1}))                    % blank lines between blocks
    block = [];
    at = next;
    return;
  end
  count = regexpi(row{1}, '\(\s*Format\s+v\d+\.\d+\s+with\s+(\d+)\s+text\s+lines?\s*\)', 'tokens', 'once');
  if isempty(count) || str2double(count{1}) < 1 || str2double(count{1}) > 1000
    kavrimo_read_fail('kavrimo:readHeader', file, bytes, at, ...
                      'should start a channel''s text header (''(Format v01.20 with NN text lines)'')');
  end
  first = at;
  [text, at] = kavrimo_read_lines(bytes, at, str2double(count{1}));
  if numel(text) < str2double(count{1})
    kavrimo_read_fail('kavrimo:readHeader', file, bytes, numel(bytes), 'ends the file inside a text header');
  end
  [integers, at] = header_block(bytes, at, 'Integer', file);
  [reals, at] = header_block(bytes, at, 'Real', file);
  [row, next] = expect_line(bytes, at, 'a comment count', file);
  comments = regexpi(row, '^\s*(\d+)\s+Comment\s+line', 'tokens', 'once');
  if isempty(comments)
    kavrimo_read_fail('kavrimo:readHeader', file, bytes, at, 'should read ''NC Comment line(s) follow, ...''');
  end
  at = next;
  % The comment lines, read at once.
  commentCount = str2double(comments{1});
  if commentCount > 0
    [rows, next, rowStarts] = kavrimo_read_lines(bytes, at, commentCount);
    bad = find(cellfun('isempty', regexp(rows, '^\s*\|', 'once')), 1);
    if ~isempty(bad)
      kavrimo_read_fail('kavrimo:readHeader', file, bytes, rowStarts(bad), 'is a comment line but does not start with ''|''');
    end
    if numel(rows) < commentCount
      kavrimo_read_fail('kavrimo:readHeader', file, bytes, numel(bytes), 'ends the file before a comment line');
    end
    at = next;
  end
  dataAt = at;
  [dataLine, at] = expect_line(bytes, at, 'its data line', file);
  fields = regexpi(dataLine, ...
                   '^\s*(\d+)\s+(.*?)\s*pts\s*,\s*approx\s+([0-9.]+)\s*secs?\s*,\s*units\s*=\s*([^(]*?)\s*\(\s*(\d+)\s*\)\s*,?\s*Format\s*=\s*(\(.*\))', ...
                   'tokens', 'once');
  if isempty(fields)
    kavrimo_read_fail('kavrimo:readHeader', file, bytes, dataAt, ...
                      'should read ''NPTS acceleration pts, approx S secs, units=UNIT (CODE), Format=(...)'': ''%s''', ...
                      kavrimo_read_trim(dataLine));
  end
  npts = str2double(fields{1});
  layout = kavrimo_read_fortran(fields{6}, file, bytes, dataAt);
  block.acceleration = ~isempty(regexpi(fields{2}, 'acc', 'once'));
  % The headers' values are read for an acceleration block only.
  if block.acceleration
    integers = header_values(bytes, integers, file);
    reals = header_values(bytes, reals, file);
  end
  block.raw = block.acceleration && (integers(1) == 0 || str2double(fields{5}) == 50 ...
                                     || ~isempty(regexpi(fields{4}, 'count', 'once')));
  if block.acceleration && ~block.raw
    dt = reals(62) / 1000;
    if ~(dt > 0 && isfinite(dt))
      kavrimo_read_fail('kavrimo:readHeader', file, bytes, first, ...
                        'starts a channel whose real 62, the sample interval in ms, is %g', reals(62));
    end
    approx = str2double(fields{3});
    if abs(npts * dt - approx) > max(1, 0.05 * approx)
      kavrimo_read_fail('kavrimo:readHeader', file, bytes, dataAt, ...
                        'says approx %g secs, but its %d samples at dt = %g s (real 62) last %g s', ...
                        approx, npts, dt, npts * dt);
    end
    [unit, factor] = kavrimo_read_unit(fields{4}, file, bytes, dataAt);
    layout.decimals = layout.decimals * ~layout.integer;
    [values, at] = kavrimo_read_numbers(bytes, at, npts, layout, file, 'the acceleration samples');
    station = text{min(5, end)};
    chan = kavrimo_read_trim(text{min(9, end)});
    magnitude = str2double(kavrimo_read_token(text{min(3, end)}, '\<M[wls]?\s*=\s*([0-9]*\.?[0-9]+)'));
    meta = struct('format', 'COSMOS', 'unit', unit, 'factor', factor, 'station', kavrimo_read_trim(station), ...
                  'stream', chan, 'component', kavrimo_read_token(chan, '[\d?]+\s*:\s*([^(]*)'), ...
                  'event', kavrimo_read_trim(text{min(2, end)}), 'magnitude', magnitude, ...
                  'start', kavrimo_read_token(text{min(8, end)}, 'start time:\s*([^(]*)'), ...
                  'processed', integers(1) == 2, ...
                  'header', {kavrimo_read_lines(bytes, first, 1 + nnz(bytes(first:dataAt) == 10))});
    block.channel = kavrimo_read_channel(values, dt, meta, file, bytes, first);
  else
    [at, skipped] = kavrimo_read_skip(bytes, at, ceil(npts / layout.perLine));
    if skipped < ceil(npts / layout.perLine)
      kavrimo_read_fail('kavrimo:readCount', file, bytes, numel(bytes), ...
                        'ends the file inside the %d values of the data line %d lines above', ...
                        npts, skipped + 1);
    end
  end
  % The end line, when there is one.
  [row, next] = kavrimo_read_lines(bytes, at, 1);
  if ~isempty(row) && ~isempty(regexpi(row{1}, '^\s*(End-of-data|/&)', 'once'))
    at = next;
  end
end

% 'N Integer-header values follow on L lines, Format= (...)' (or Real) at
% byte at: where its N values are and how they are laid out, at the byte
% after their L lines. Text that ends inside them is reported by reading them.
function [block, at] = header_block(bytes, at, kind, file)
  [row, next] = expect_line(bytes, at, ['its ', lower(kind), '-header count'], file);
  fields = regexpi(row, ['^\s*(\d+)\s+', kind, '-header\s+values\s+follow\s+on\s+(\d+)\s+lines?\s*,\s*Format\s*=\s*(\(.*\))'], ...
                   'tokens', 'once');
  if isempty(fields)
    kavrimo_read_fail('kavrimo:readHeader', file, bytes, at, ...
                      'should read ''N %s-header values follow on L lines, Format= (...)''', kind);
  end
  count = str2double(fields{1});
  layout = kavrimo_read_fortran(fields{3}, file, bytes, at);
  span = ceil(count / layout.perLine);
  if span ~= str2double(fields{2}) || count < 64
    kavrimo_read_fail('kavrimo:readHeader', file, bytes, at, '%d values in %s take %d lines, not %s (and COSMOS has 100)', ...
                      count, fields{3}, span, fields{2});
  end
  block = struct('at', next, 'count', count, 'layout', layout, 'kind', kind);
  [at, skipped] = kavrimo_read_skip(bytes, next, span);
  if skipped < span
    header_values(bytes, block, file);
  end
end

% The values of a header block that header_block found.
function values = header_values(bytes, block, file)
  layout = block.layout;
  values = kavrimo_read_fixed(bytes, block.at, block.count, layout.width, layout.perLine, file, ...
                              ['the ', lower(block.kind), ' header']);
  k = find(values ~= round(values), 1);
  if layout.integer && ~isempty(k)
    kavrimo_read_fail('kavrimo:readValue', file, bytes, kavrimo_read_skip(bytes, block.at, floor((k - 1) / layout.perLine)), ...
                      'holds %g in columns %d-%d, integer %d of the header, which is not an integer', ...
                      values(k), mod(k - 1, layout.perLine) * layout.width + 1, mod(k - 1, layout.perLine) * layout.width + layout.width, k);
  end
end

function [row, next] = expect_line(bytes, at, what, file)
  [row, next] = kavrimo_read_lines(bytes, at, 1);
  if isempty(row)
    kavrimo_read_fail('kavrimo:readHeader', file, bytes, numel(bytes), 'ends the file before %s line', what);
  end
  row = row{1};
end
