% A record's name as the demonstrations print it: the file, its format, the
% station and component the header gives, and which of the file's channels.
function name = kavrimo_record_name(file, meta)
  [~, base, ext] = fileparts(file);
  station = strtrim(sprintf("%s %s", meta.station, meta.station_name));   % code and name, either may be ''
  name = sprintf("%s%s (%s) %s %s", base, ext, meta.format, station, meta.component);
  if (meta.channels > 1)
    name = sprintf("%s, channel %d of %d", name, meta.channel, meta.channels);
  end
  name = regexprep(strtrim(name), "\\s+", " ");
end
