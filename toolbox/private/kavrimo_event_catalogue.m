function events = kavrimo_event_catalogue(value, where)
%KAVRIMO_EVENT_CATALOGUE kavrimo_batch's 'Event' value as one struct array of events.
%   events = kavrimo_event_catalogue(value, where) takes a catalogue of
%   events as users keep them:
%     - a struct array, one element per event;
%     - a MATLAB table, one row per event;
%     - the name of a CSV file: a header row naming the columns, then one
%       row per event (texts may be in double quotes; no comma inside one).
%   Its fields or columns, names in any case: id (or event), time (or
%   event_time, origin), lat (latitude, event_lat), lon (longitude,
%   event_lon), depth (event_depth, km), magnitude (mag) and, optionally,
%   magnitude_type. id or time is needed; the others may be missing or
%   empty (NaN). time is ISO 8601 UTC text ('2014-12-31T14:49:00Z',
%   '2014-12-31 14:49:00.5', '1989-10-18') or a MATLAB datetime (taken as
%   UTC). events is n x 1 with the fields
%   id, time (as given), seconds (since 1970-01-01 UTC, NaN without a time),
%   span (the time's precision in s: 0, 60 for minutes, 86400 for a date),
%   lat, lon, depth, magnitude and magnitude_type. A value of another kind,
%   a file that cannot be read, no id nor time column, a time that does not
%   read or a latitude beyond +-90 (longitude beyond +-180) raise
%   kavrimo:optionValue, the message led by where.

  if isa(value, 'string')
    value = char(value);
  end
  if ischar(value)
    value = read_csv(value, where);
  elseif isa(value, 'table')
    value = table2struct(value);
  end
  if ~isstruct(value)
    error('kavrimo:optionValue', '%s must be a struct array, a table or a CSV file''s name, got a %s', ...
          where, class(value));
  end
  aliases = {'id', {'id', 'event', 'event_id'}; 'time', {'time', 'event_time', 'origin'}
             'lat', {'lat', 'latitude', 'event_lat'}; 'lon', {'lon', 'longitude', 'event_lon'}
             'depth', {'depth', 'event_depth'}; 'magnitude', {'magnitude', 'mag'}
             'magnitude_type', {'magnitude_type', 'mag_type'}};
  names = fieldnames(value);
  column = struct();
  for k = 1:size(aliases, 1)
    hit = find(ismember(lower(names), aliases{k, 2}), 1);
    column.(aliases{k, 1}) = '';
    if ~isempty(hit)
      column.(aliases{k, 1}) = names{hit};
    end
  end
  if isempty(column.id) && isempty(column.time)
    error('kavrimo:optionValue', '%s names no id nor time of its events (its fields: %s)', ...
          where, strjoin(names', ', '));
  end
  n = numel(value);
  events = struct('id', repmat({''}, n, 1), 'time', '', 'seconds', NaN, 'span', 0, 'lat', NaN, ...
                  'lon', NaN, 'depth', NaN, 'magnitude', NaN, 'magnitude_type', '');
  for k = 1:n
    e = value(k);
    events(k).id = text_of(e, column.id);
    events(k).time = text_of(e, column.time);
    [events(k).seconds, events(k).span] = kavrimo_event_catalogue_time(events(k).time);
    if ~isempty(events(k).time) && isnan(events(k).seconds)
      error('kavrimo:optionValue', '%s: event %d''s time ''%s'' is no ISO 8601 time', where, k, events(k).time);
    end
    events(k).lat = number_of(e, column.lat);
    events(k).lon = number_of(e, column.lon);
    events(k).depth = number_of(e, column.depth);
    events(k).magnitude = number_of(e, column.magnitude);
    events(k).magnitude_type = text_of(e, column.magnitude_type);
    if abs(events(k).lat) > 90 || abs(events(k).lon) > 180
      error('kavrimo:optionValue', '%s: event %d''s latitude %g or longitude %g is out of range', ...
            where, k, events(k).lat, events(k).lon);
    end
  end
end

function text = text_of(e, name)
  text = '';
  if isempty(name)
    return;
  end
  v = e.(name);
  if isa(v, 'datetime')
    % MATLAB's readtable makes ISO times datetimes: taken as UTC.
    v = char(v, 'yyyy-MM-dd''T''HH:mm:ss.SSS');
  end
  if isa(v, 'string') || iscellstr(v)
    v = char(v);
  end
  if isnumeric(v) && isscalar(v) && ~isnan(v)
    v = sprintf('%.17g', v);
  end
  if ischar(v)
    text = strtrim(v(:)');
  end
end

function x = number_of(e, name)
  x = NaN;
  if isempty(name)
    return;
  end
  v = e.(name);
  if ischar(v) || isa(v, 'string')
    v = str2double(v);
  end
  if isnumeric(v) && isscalar(v) && isreal(v)
    x = double(v);
  end
end

% A CSV file as a struct array, one field per column of its header row.
function s = read_csv(path, where)
  [fid, message] = fopen(path, 'r');
  if fid < 0
    error('kavrimo:optionValue', '%s: cannot read the catalogue ''%s'': %s', where, path, message);
  end
  closer = onCleanup(@() fclose(fid));
  lines = {};
  line = fgetl(fid);
  while ischar(line)
    if ~isempty(strtrim(line))
      lines{end + 1} = line; %#ok<AGROW>
    end
    line = fgetl(fid);
  end
  if isempty(lines)
    error('kavrimo:optionValue', '%s: the catalogue ''%s'' is empty', where, path);
  end
  header = fields_of(lines{1});
  header = regexprep(lower(header), '[^a-z0-9_]', '_');
  s = repmat(cell2struct(repmat({''}, numel(header), 1), header, 1), numel(lines) - 1, 1);
  for k = 2:numel(lines)
    row = fields_of(lines{k});
    row(end + 1:numel(header)) = {''};
    for j = 1:numel(header)
      s(k - 1).(header{j}) = row{j};
    end
  end
end

function f = fields_of(line)
  f = strtrim(strsplit(regexprep(line, '\r$', ''), ','));
  f = regexprep(f, '^"(.*)"$', '$1');
end
