function [record, dt, meta] = kavrimo_read(file, channel)
%KAVRIMO_READ Read a ground-acceleration record: PEER .AT2, USGS SMC or COSMOS V2.
%   [record, dt] = kavrimo_read(file) reads the file named file and returns
%   its acceleration as a column vector in g (1 g = 980.665 cm/s^2) and its
%   time step dt in seconds. The format is recognised from the file's
%   content, whatever its name:
%     'AT2'     PEER NGA .AT2 (read by kavrimo_read_at2): acceleration in g.
%     'SMC'     USGS SMC, a corrected accelerogram: acceleration in cm/s^2.
%     'COSMOS'  COSMOS strong-motion format (version 1.20), Volume 2
%               processed acceleration, one or several channels; the unit is
%               the one each channel's data header names.
%
%   [record, dt] = kavrimo_read(file, channel) reads the channel-th
%   acceleration channel of the file (1 for the first, and the only one of
%   an .AT2 or SMC file). Velocity and displacement blocks are not counted.
%
%   [record, dt, meta] = kavrimo_read(...) also returns a struct:
%     meta.format     'AT2', 'SMC' or 'COSMOS'
%     meta.unit       the file's unit: 'g', 'cm/s^2', 'm/s^2' or 'mm/s^2'
%     meta.factor     what the file's values were multiplied by to give g
%                     (1, 1/980.665, 1/9.80665 or 1/9806.65)
%     meta.station    the station text of the header (see below)
%     meta.component  the component text of the header
%     meta.channels   the number of acceleration channels in the file
%     meta.channel    the channel read
%     meta.npts       the number of samples
%     meta.header     the channel's header lines, a column cell array
%
%   What is read of each format:
%   AT2: line 2 (event, date, station, component: the station is the text
%     between its first and last comma, the component the text after the
%     last comma), line 3 (must not name a velocity or displacement), line 4
%     (NPTS and DT), then NPTS values in g, blank-separated.
%   SMC: 11 text lines; line 1, the data type, must say CORRECTED
%     ACCELEROGRAM. Lines 12-17: 48 integers, 8 a line (8I10); lines 18-27:
%     50 reals, 5 a line (5E15.7). Integer 16 is the number of comment lines
%     that follow (each starting with '|'), integer 17 the number of samples,
%     real 2 the sampling rate in samples per second (dt = 1 / rate). Then
%     the samples in cm/s^2, blank-separated. The station and component
%     texts are the first text lines (2-11) that name a STATION and a
%     COMPONENT.
%   COSMOS: each channel is a block of
%     - a text header: its line 1 gives the data type in columns 1-25 and
%       '(Format v01.20 with NN text lines)', NN the text header's length;
%       line 5 the station, line 9 the station channel and its orientation;
%     - 'NI Integer-header values follow on LI lines, Format= (...)' and the
%       NI integers in that Fortran format;
%     - 'NR Real-header values follow on LR lines, Format= (...)' and the NR
%       reals; real 34 is the sampling interval in seconds;
%     - 'NC Comment line(s) follow, each starting with a "|":' and NC lines;
%     - the data header 'NPTS acceleration pts, approx S secs,
%       units=UNIT (CODE), Format=(...)': NPTS samples of the quantity named
%       (acceleration, velocity, displacement), in UNIT, in that format;
%     - the NPTS values, read field by field in the Fortran format (I, F, E,
%       ES, EN, D, G and nX descriptors, repeat counts and groups; one line
%       a format; a field without a decimal point takes the format's
%       decimals, as in Fortran);
%     - optionally an 'End-of-data' line.
%     A channel is read if its data header names acceleration and line 1 of
%     its text header does not call it raw or uncorrected. Its dt must agree
%     with the data header's approximate duration (to 5 %, or 1 s).
%
%   The file is opened as a regular file only and read as text (a byte
%   outside ASCII reads as '?'); nothing in it is run, and no field is read
%   past its line or the file's end. A file
%   that cannot be read raises an error identified by:
%     kavrimo:readPath      file is not a character row vector (or string)
%     kavrimo:readOpen      no regular file of that name, or it cannot be read
%     kavrimo:readFormat    the content is none of the three formats
%     kavrimo:readHeader    a header line (named in the message) is missing
%                           or does not follow its format, or dt is not a
%                           positive finite number
%     kavrimo:readQuantity  the file or channel holds something other than
%                           processed acceleration (velocity, displacement,
%                           uncorrected or raw data, spectra)
%     kavrimo:readUnit      the data header names a unit that is not an
%                           acceleration unit known here
%     kavrimo:readValue     a value field is not a finite number (its line
%                           is in the message)
%     kavrimo:readCount     the values end before NPTS, or more follow
%     kavrimo:readChannel   channel is not a positive integer, or the file
%                           has fewer acceleration channels
%
%   Example:
%       [record, dt, meta] = kavrimo_read('station.V2c', 2);
%       sa = kavrimo(record, dt, [0.1 0.2 0.5 1 2], 0.05);   % in g
%
%   See also kavrimo_read_at2, kavrimo_batch, kavrimo.

  if nargin < 2
    channel = 1;
  end
  if isa(file, 'string')
    file = char(file);
  end
  if ~ischar(file) || ~(isrow(file) || isempty(file))
    error('kavrimo:readPath', 'kavrimo_read: file must be a character row vector');
  end
  if ~isnumeric(channel) || ~isscalar(channel) || ~isreal(channel) ...
      || ~(channel >= 1) || channel ~= round(channel) || ~isfinite(channel)
    error('kavrimo:readChannel', 'kavrimo_read: channel must be a positive integer');
  end
  channel = double(channel);
  % Only a regular file: a directory, a FIFO or a device would fail or block.
  if isempty(file) || ~isfile(file)
    error('kavrimo:readOpen', 'kavrimo_read: no regular file at ''%s''', file);
  end
  [fid, message] = fopen(file, 'r');
  if fid < 0
    error('kavrimo:readOpen', 'kavrimo_read: cannot open ''%s'': %s', file, message);
  end
  text = fread(fid, [1, Inf], '*char');
  fclose(fid);
  % The formats are ASCII: any other byte reads as '?', so that no byte
  % sequence can upset the pattern matching (and a binary file is simply
  % not recognised).
  text(text > 127) = '?';

  lines = split_lines(text);
  if is_cosmos(lines)
    [record, dt, meta] = read_cosmos(lines, channel, file);
  elseif is_at2(lines)
    [record, dt, meta] = read_at2(file, lines, channel);
  elseif is_smc(lines)
    [record, dt, meta] = read_smc(lines, channel, file);
  else
    error('kavrimo:readFormat', ...
          'kavrimo_read: ''%s'' is not a PEER .AT2, USGS SMC or COSMOS V2 file', file);
  end
end

% ---------------------------------------------------------------------------
% Recognising the formats from their content.

% The lines of text, without their ends (LF or CR LF), as a column.
function lines = split_lines(text)
  text = strrep(text, sprintf('\r\n'), sprintf('\n'));
  if isempty(text)
    lines = cell(0, 1);
    return;
  end
  breaks = find(text == sprintf('\n'));
  if isempty(breaks) || breaks(end) ~= numel(text)
    breaks(end + 1) = numel(text) + 1;      % a last line without its end
  end
  lines = mat2cell(text(text ~= sprintf('\n')), 1, diff([0, breaks]) - 1)';
end

function yes = is_cosmos(lines)
  yes = ~isempty(lines) && ~isempty(cosmos_text_count(lines{1}));
end

% NN of '(Format v01.20 with NN text lines)' on a COSMOS text header's line 1.
function count = cosmos_text_count(line)
  count = regexpi(line, '\(\s*Format\s+v?\d+\.\d+\s+with\s+(\d+)\s+text\s+lines?\s*\)', 'tokens', 'once');
end

function yes = is_at2(lines)
  yes = numel(lines) >= 4 && ~isempty(regexpi(lines{4}, '\<NPTS\>', 'once')) ...
        && ~isempty(regexpi(lines{4}, '\<DT\>', 'once'));
end

% SMC: 11 text lines, then 6 lines of 8 integers and 10 lines of 5 reals.
function yes = is_smc(lines)
  yes = numel(lines) >= 27;
  for k = 12:27
    if ~yes
      return;
    end
    if k <= 17
      yes = ~isempty(regexp(lines{k}, '^\s*([+-]?\d+\s+){7}[+-]?\d+\s*$', 'once'));
    else
      yes = ~isempty(regexp(lines{k}, ['^\s*(', number_pattern(), '\s+){4}', number_pattern(), '\s*$'], 'once'));
    end
  end
end

% A decimal number as the headers and blank-separated data write it.
function pattern = number_pattern()
  pattern = '[+-]?(\d+\.?\d*|\.\d+)([Ee][+-]?\d+)?';
end

% ---------------------------------------------------------------------------
% PEER .AT2: kavrimo_read_at2 reads it; its identifiers become kavrimo_read's.

function [record, dt, meta] = read_at2(file, lines, channel)
  if ~isempty(regexpi(lines{3}, 'VELOCITY|DISPLACEMENT', 'once'))
    error('kavrimo:readQuantity', ...
          'kavrimo_read: line 3 of ''%s'' names no acceleration: ''%s''', file, strtrim(lines{3}));
  end
  check_channel(channel, 1, file);
  try
    [record, dt, header] = kavrimo_read_at2(file);
  catch err
    renamed = struct('at2Header', 'readHeader', 'at2NptsDt', 'readHeader', ...
                     'at2Value', 'readValue', 'at2Count', 'readCount', ...
                     'at2Open', 'readOpen', 'at2Path', 'readPath');
    reason = regexprep(err.identifier, '^kavrimo:', '');
    if isfield(renamed, reason)
      error(['kavrimo:', renamed.(reason)], '%s', err.message);
    end
    % kavrimo_read_at2 matches the raw bytes, which Octave's regexp refuses
    % (with no identifier) when they are not UTF-8.
    if ~isempty(err.identifier)
      rethrow(err);
    end
    error('kavrimo:readValue', 'kavrimo_read: ''%s'' cannot be read as text: %s', file, err.message);
  end
  parts = strtrim(strsplit(header{2}, ','));
  if numel(parts) >= 3
    station = strjoin(parts(2:end - 1), ', ');
    component = parts{end};
  else
    station = header{2};
    component = '';
  end
  meta = make_meta('AT2', 'g', 1, station, component, 1, 1, numel(record), header);
end

% ---------------------------------------------------------------------------
% USGS SMC: one corrected accelerogram in cm/s^2.

function [record, dt, meta] = read_smc(lines, channel, file)
  textLines = 11;
  if isempty(regexpi(lines{1}, '(^|[^N])CORRECTED\s+ACCELEROGRAM', 'once'))
    error('kavrimo:readQuantity', ...
          'kavrimo_read: line 1 of ''%s'' is not a CORRECTED ACCELEROGRAM: ''%s''', ...
          file, strtrim(lines{1}));
  end
  check_channel(channel, 1, file);
  integers = sscanf(strjoin(lines(12:17)', ' '), '%f');
  reals = sscanf(strjoin(lines(18:27)', ' '), '%f');
  comments = integers(16);
  npts = integers(17);
  rate = reals(2);
  if ~(comments >= 0)
    error('kavrimo:readHeader', ...
          'kavrimo_read: integer 16 (line 13) of ''%s'', the comment count, is %d', file, comments);
  end
  if ~(npts >= 0)
    error('kavrimo:readHeader', ...
          'kavrimo_read: integer 17 (line 14) of ''%s'', the sample count, is %d', file, npts);
  end
  dt = 1 / rate;
  if ~(rate > 0 && isfinite(rate) && isfinite(dt))
    error('kavrimo:readHeader', ...
          'kavrimo_read: real 2 (line 18) of ''%s'', the sampling rate, must be positive and finite, not %g', ...
          file, rate);
  end
  first = 27 + comments + 1;
  if numel(lines) < first - 1
    error('kavrimo:readHeader', ...
          'kavrimo_read: ''%s'' ends inside its %d comment lines (line %d)', ...
          file, comments, numel(lines) + 1);
  end
  for k = 28:first - 1
    if isempty(regexp(lines{k}, '^\s*\|', 'once'))
      error('kavrimo:readHeader', ...
            'kavrimo_read: line %d of ''%s'' is one of %d comment lines but does not start with ''|''', ...
            k, file, comments);
    end
  end
  values = read_tokens(lines, first, file);
  if numel(values) ~= npts
    error('kavrimo:readCount', ...
          'kavrimo_read: ''%s'' holds %d values, but its sample count (integer 17) is %d', ...
          file, numel(values), npts);
  end
  factor = 1 / 980.665;
  record = values * factor;
  station = first_naming(lines(2:textLines), 'STATION');
  component = first_naming(lines(2:textLines), 'COMP');
  meta = make_meta('SMC', 'cm/s^2', factor, station, component, 1, 1, npts, ...
                   lines(1:first - 1));
end

% The first of lines that holds word (trimmed), or ''.
function line = first_naming(lines, word)
  line = '';
  for k = 1:numel(lines)
    if ~isempty(regexpi(lines{k}, word, 'once'))
      line = strtrim(lines{k});
      return;
    end
  end
end

% The blank-separated decimal numbers of lines(first:end), each finite.
function values = read_tokens(lines, first, file)
  body = strjoin(reshape(lines(first:end), 1, []), sprintf('\n'));
  bad = regexp(body, ['(?:^|(?<=\s))(?!', number_pattern(), '(?:\s|$))\S+'], 'once', 'start');
  if ~isempty(bad)
    error('kavrimo:readValue', 'kavrimo_read: line %d of ''%s'' holds ''%s'', which is not a number', ...
          first + sum(body(1:bad) == sprintf('\n')), file, ...
          shorten(regexp(body(bad:end), '^\S+', 'once', 'match')));
  end
  values = sscanf(body, '%f');
  values = reshape(values, [], 1);
  bad = find(~isfinite(values), 1);
  if ~isempty(bad)
    error('kavrimo:readValue', 'kavrimo_read: value %d of ''%s'' is too large for a double', bad, file);
  end
end

function token = shorten(token)
  if numel(token) > 24
    token = [token(1:24), '...'];
  end
end

% ---------------------------------------------------------------------------
% COSMOS V2: a sequence of blocks, one per channel and quantity.

function [record, dt, meta] = read_cosmos(lines, channel, file)
  at = 1;                 % the line where the next block starts
  found = 0;              % acceleration channels seen
  record = [];
  dt = [];
  meta = [];
  while at <= numel(lines)
    block = cosmos_block(lines, at, file);
    if block.isAcceleration
      found = found + 1;
      if found == channel
        [record, dt, meta] = cosmos_channel(lines, block, file);
        meta.channel = channel;
      end
    end
    at = block.next;
    while at <= numel(lines) && isempty(strtrim(lines{at}))
      at = at + 1;
    end
    if at <= numel(lines) && isempty(cosmos_text_count(lines{at}))
      error('kavrimo:readHeader', ...
            'kavrimo_read: line %d of ''%s'' should start the next channel''s text header (''(Format v01.20 with NN text lines)'')', ...
            at, file);
    end
  end
  if found == 0
    error('kavrimo:readQuantity', 'kavrimo_read: ''%s'' holds no processed acceleration channel', file);
  end
  check_channel(channel, found, file);
  meta.channels = found;
end

% The layout of the COSMOS block starting at line at: its header lines, its
% formats and where its data and the next block start; no data value read.
function block = cosmos_block(lines, at, file)
  textLines = str2double(cosmos_text_count(lines{at}));
  if ~(textLines >= 1)
    error('kavrimo:readHeader', 'kavrimo_read: line %d of ''%s'' gives no text header length', at, file);
  end
  block.first = at;
  block.dataType = strtrim(lines{at}(1:min(25, end)));
  block.text = lines(at:min(at + textLines - 1, end));
  line = at + textLines;
  [block.integers, line] = cosmos_header_block(lines, line, 'Integer', file);
  [block.reals, line] = cosmos_header_block(lines, line, 'Real', file);

  comments = regexpi(header_line(lines, line, 'comment count', file), ...
                     '^\s*(\d+)\s+Comment\s+line', 'tokens', 'once');
  if isempty(comments)
    error('kavrimo:readHeader', ...
          'kavrimo_read: line %d of ''%s'' should read ''NC Comment line(s) follow, ...''', line, file);
  end
  for k = line + 1:line + str2double(comments{1})
    if isempty(regexp(header_line(lines, k, 'comment', file), '^\s*\|', 'once'))
      error('kavrimo:readHeader', ...
            'kavrimo_read: line %d of ''%s'' is a comment line but does not start with ''|''', k, file);
    end
  end
  line = line + str2double(comments{1}) + 1;

  dataHeader = header_line(lines, line, 'data header', file);
  fields = regexpi(dataHeader, ...
                   '^\s*(\d+)\s+([A-Za-z]+)\s+pts\s*,\s*approx\s+([0-9.]+)\s*secs?\s*,\s*units\s*=\s*([^,(]*?)\s*\(\s*(\d+)\s*\)\s*,\s*Format\s*=\s*(\(.*\))\s*$', ...
                   'tokens', 'once');
  if isempty(fields)
    error('kavrimo:readHeader', ...
          'kavrimo_read: line %d of ''%s'' should read ''NPTS acceleration pts, approx S secs, units=UNIT (CODE), Format=(...)'': ''%s''', ...
          line, file, strtrim(dataHeader));
  end
  block.dataHeaderLine = line;
  block.npts = str2double(fields{1});
  block.quantity = lower(fields{2});
  block.approx = str2double(fields{3});
  block.unitText = fields{4};
  block.layout = fortran_layout(fields{6}, line, file);
  block.isAcceleration = strncmp(block.quantity, 'accel', 5) ...
                         && isempty(regexpi(block.dataType, 'raw|uncorrected', 'once'));
  block.data = line + 1;
  block.next = block.data + ceil(block.npts / numel(block.layout.width));
  if block.next - 1 > numel(lines)
    error('kavrimo:readCount', ...
          'kavrimo_read: ''%s'' ends at line %d, inside the %d values of the data header on line %d', ...
          file, numel(lines), block.npts, line);
  end
  if block.next <= numel(lines) && ~isempty(regexpi(lines{block.next}, '^\s*End-of-data', 'once'))
    block.next = block.next + 1;
  end
end

% 'N Integer-header values follow on L lines, Format= (...)' (or Real) on
% line at, and the N values after it; returns them and the line after.
function [values, line] = cosmos_header_block(lines, at, kind, file)
  fields = regexpi(header_line(lines, at, [lower(kind), '-header count'], file), ...
                   ['^\s*(\d+)\s+', kind, '-header\s+values\s+follow\s+on\s+(\d+)\s+lines?\s*,\s*Format\s*=\s*(\(.*\))\s*$'], ...
                   'tokens', 'once');
  if isempty(fields)
    error('kavrimo:readHeader', ...
          'kavrimo_read: line %d of ''%s'' should read ''N %s-header values follow on L lines, Format= (...)''', ...
          at, file, kind);
  end
  count = str2double(fields{1});
  layout = fortran_layout(fields{3}, at, file);
  span = ceil(count / numel(layout.width));
  if span ~= str2double(fields{2})
    error('kavrimo:readHeader', ...
          'kavrimo_read: line %d of ''%s'': %d values in %s take %d lines, not %s', ...
          at, file, count, fields{3}, span, fields{2});
  end
  if at + span > numel(lines)
    error('kavrimo:readHeader', ...
          'kavrimo_read: ''%s'' ends inside the %s header that line %d announces', file, lower(kind), at);
  end
  values = read_fields(lines, at + 1, count, layout, file);
  line = at + span + 1;
end

function line = header_line(lines, at, what, file)
  if at > numel(lines)
    error('kavrimo:readHeader', 'kavrimo_read: ''%s'' ends before its %s line (line %d)', file, what, at);
  end
  line = lines{at};
end

function [record, dt, meta] = cosmos_channel(lines, block, file)
  if numel(block.reals) < 34
    error('kavrimo:readHeader', ...
          'kavrimo_read: the real header on line %d of ''%s'' has %d values; real 34 is the sampling interval', ...
          block.dataHeaderLine, file, numel(block.reals));
  end
  dt = block.reals(34);
  if ~(dt > 0 && isfinite(dt))
    error('kavrimo:readHeader', ...
          'kavrimo_read: real 34 of the channel starting on line %d of ''%s'', the sampling interval, must be positive and finite, not %g', ...
          block.first, file, dt);
  end
  if abs(block.npts * dt - block.approx) > max(1, 0.05 * block.approx)
    error('kavrimo:readHeader', ...
          'kavrimo_read: %d samples at dt = %g s (real 34) last %g s, but line %d of ''%s'' says approx %g secs', ...
          block.npts, dt, block.npts * dt, block.dataHeaderLine, file, block.approx);
  end
  [unit, factor] = acceleration_unit(block.unitText, block.dataHeaderLine, file);
  values = read_fields(lines, block.data, block.npts, block.layout, file);
  if factor == 1
    record = values;
  else
    record = values * factor;
  end
  station = '';
  component = '';
  if numel(block.text) >= 5
    station = strtrim(block.text{5});
  end
  if numel(block.text) >= 9
    component = strtrim(block.text{9});
  end
  meta = make_meta('COSMOS', unit, factor, station, component, [], [], block.npts, ...
                   lines(block.first:block.dataHeaderLine));
end

% The unit of a COSMOS data header, and the factor that turns it into g.
function [unit, factor] = acceleration_unit(text, line, file)
  spelled = lower(regexprep(text, '\s+', ''));
  spelled = regexprep(spelled, '(sec|s)(\^?2|/(sec|s))$', 's^2');
  names = {'g', 'cm/s^2', 'm/s^2', 'mm/s^2', 'gal'};
  units = {'g', 'cm/s^2', 'm/s^2', 'mm/s^2', 'cm/s^2'};
  perG = [1, 980.665, 9.80665, 9806.65, 980.665];
  k = find(strcmp(spelled, names), 1);
  if isempty(k)
    error('kavrimo:readUnit', ...
          'kavrimo_read: line %d of ''%s'' gives units=%s, which is not an acceleration unit (g, cm/s^2, m/s^2, mm/s^2)', ...
          line, file, text);
  end
  unit = units{k};
  factor = 1 / perG(k);
end

% ---------------------------------------------------------------------------
% Fortran fixed-field input.

% The fields of one line written in the Fortran format (e.g. '(8F10.5)',
% '(10I8)', '(5(1X,E14.7))'): start column, width, decimals and whether an
% integer, one element per value field.
function layout = fortran_layout(fmt, line, file)
  s = upper(regexprep(fmt, '\s+', ''));
  [items, at] = format_group(s, 1, line, file, 0);
  if at <= numel(s)
    format_error(fmt, line, file);
  end
  width = items(:, 2)';
  starts = cumsum([1, width(1:end - 1)]);
  isValue = items(:, 1)' > 0;
  layout.start = starts(isValue);
  layout.width = width(isValue);
  layout.decimals = items(isValue, 3)';
  layout.integer = items(isValue, 1)' == 2;
  layout.columns = sum(width);
  if isempty(layout.width) || layout.columns > 10000
    format_error(fmt, line, file);
  end
end

% items: one row per field, [kind (0 skip, 1 real, 2 integer), width, decimals].
function [items, at] = format_group(s, at, line, file, depth)
  if depth > 4 || at > numel(s) || s(at) ~= '('
    format_error(s, line, file);
  end
  at = at + 1;
  items = zeros(0, 3);
  while true
    [repeat, at] = format_number(s, at, 1);
    if at > numel(s)
      format_error(s, line, file);
    end
    if s(at) == '('
      [inner, at] = format_group(s, at, line, file, depth + 1);
      if size(inner, 1) * repeat > 10000          % before it is built
        format_error(s, line, file);
      end
      item = repmat(inner, repeat, 1);
    elseif s(at) == 'X'
      item = [0, repeat, 0];
      repeat = 1;
      at = at + 1;
    else
      code = regexp(s(at:end), '^(I|F|ES|EN|E|D|G)', 'match', 'once');
      if isempty(code)
        format_error(s, line, file);
      end
      at = at + numel(code);
      [width, at] = format_number(s, at, 0);
      decimals = 0;
      if at <= numel(s) && s(at) == '.'
        [decimals, at] = format_number(s, at + 1, -1);
      end
      if any(strcmp(code, {'E', 'ES', 'EN', 'G'})) && at <= numel(s) && s(at) == 'E'
        [~, at] = format_number(s, at + 1, -1);     % exponent digits: no matter on input
      end
      if width < 1 || decimals < 0 || decimals >= width || (strcmp(code, 'I') && decimals > 0)
        format_error(s, line, file);
      end
      item = repmat([1 + strcmp(code, 'I'), width, decimals], repeat, 1);
    end
    items = [items; item]; %#ok<AGROW>
    if size(items, 1) > 10000
      format_error(s, line, file);
    end
    if at > numel(s)
      format_error(s, line, file);
    end
    if s(at) == ')'
      at = at + 1;
      return;
    elseif s(at) == ','
      at = at + 1;
    end
  end
end

% The unsigned integer at s(at), or missing (nothing there; -1 is an error).
function [value, at] = format_number(s, at, missing)
  digits = regexp(s(at:end), '^\d{1,4}', 'match', 'once');
  if isempty(digits)
    value = missing;
  else
    value = str2double(digits);
    at = at + numel(digits);
  end
end

function format_error(fmt, line, file)
  error('kavrimo:readHeader', ...
        'kavrimo_read: line %d of ''%s'' gives the Fortran format ''%s'', which is not one read here (I, F, E, ES, EN, D, G, nX, repeats and groups)', ...
        line, file, fmt);
end

% count values from lines first, first+1, ..., each line one pass of layout.
function values = read_fields(lines, first, count, layout, file)
  perLine = numel(layout.width);
  used = ceil(count / perLine);
  values = zeros(count, 1);
  if count == 0
    return;
  end
  chars = char(lines(first:first + used - 1));
  beyond = find(any(chars(:, layout.columns + 1:end) ~= ' ', 2), 1);
  if ~isempty(beyond)
    error('kavrimo:readValue', ...
          'kavrimo_read: line %d of ''%s'' holds text beyond the %d columns of its format', ...
          first + beyond - 1, file, layout.columns);
  end
  % One row per field, right-padded to the widest, in reading order.
  wide = max(layout.width);
  chars(:, end + 1:layout.columns + 1) = ' ';
  blank = layout.columns + 1;
  index = repmat(blank, perLine, wide);
  for j = 1:perLine
    index(j, 1:layout.width(j)) = layout.start(j):layout.start(j) + layout.width(j) - 1;
  end
  fields = chars(:, reshape(index', 1, []));
  fields = reshape(fields', wide, [])';
  extra = find(any(fields(count + 1:end, :) ~= ' ', 2), 1);
  if ~isempty(extra)
    error('kavrimo:readCount', 'kavrimo_read: line %d of ''%s'' holds more than the %d values announced', ...
          first + used - 1, file, count);
  end
  fields = fields(1:count, :);
  integer = repmat(layout.integer, 1, used)';
  integer = integer(1:count);
  decimals = repmat(layout.decimals, 1, used)';
  decimals = decimals(1:count);

  % Each field: one number, blanks around it only.
  bad = min([first_bad(fields, find(~integer), '[+-]?(\d+\.?\d*|\.\d+)([EeDd][+-]?\d+)?'), ...
             first_bad(fields, find(integer), '[+-]?\d+')]);
  if ~isempty(bad)
    error('kavrimo:readValue', ...
          'kavrimo_read: line %d of ''%s'' holds ''%s'' in field %d, which is not a number of its format', ...
          first + floor((bad - 1) / perLine), file, strtrim(fields(bad, :)), mod(bad - 1, perLine) + 1);
  end
  joined = reshape([fields, repmat(sprintf('\n'), count, 1)]', 1, []);
  joined(joined == 'D' | joined == 'd') = 'E';
  values = sscanf(joined, '%f');
  % Fortran: a real field without a decimal point or exponent has the
  % format's decimals implied (12345 in F10.3 is 12.345).
  implied = find(~integer & decimals > 0 & ~any(fields == '.' | fields == 'E' | fields == 'e' ...
                                                 | fields == 'D' | fields == 'd', 2));
  for k = reshape(implied, 1, [])
    values(k) = str2double(sprintf('%se-%d', strtrim(fields(k, :)), decimals(k)));
  end
  bad = find(~isfinite(values), 1);
  if ~isempty(bad)
    error('kavrimo:readValue', 'kavrimo_read: line %d of ''%s'' holds ''%s'', too large for a double', ...
          first + floor((bad - 1) / perLine), file, strtrim(fields(bad, :)));
  end
end

% The first of fields(rows, :) that is not exactly one match of pattern
% between blanks, as an index into fields; [] if none. One search for a
% mismatch (the host's regexp is slow at returning many matches), which
% consumes a character: Octave drops empty matches.
function bad = first_bad(fields, rows, pattern)
  bad = [];
  if isempty(rows)
    return;
  end
  wide = size(fields, 2);
  joined = reshape([fields(rows, :), repmat(sprintf('\n'), numel(rows), 1)]', 1, []);
  at = regexp(joined(1:end - 1), ['^(?! *', pattern, ' *$).'], 'once', 'start', 'lineanchors');
  if ~isempty(at)
    bad = rows((at - 1) / (wide + 1) + 1);
  end
end

% ---------------------------------------------------------------------------

function check_channel(channel, available, file)
  if channel > available
    error('kavrimo:readChannel', 'kavrimo_read: ''%s'' has %d acceleration channel(s), not %d', ...
          file, available, channel);
  end
end

function meta = make_meta(format, unit, factor, station, component, channels, channel, npts, header)
  meta = struct('format', format, 'unit', unit, 'factor', factor, 'station', station, ...
                'component', component, 'channels', channels, 'channel', channel, ...
                'npts', npts, 'header', {reshape(header, [], 1)});
end
