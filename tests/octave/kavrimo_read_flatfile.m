% [names, columns] = kavrimo_read_flatfile(PATH): kavrimo_batch's CSV file
% read by textscan, as a user of Octave would: names, the header's column
% names (1 x N cell); columns, 1 x N, each a column of doubles or, for the
% text columns (file, file2, format, station, event, processing, version,
% network, station_name, event_time, magnitude_type, start, component_c,
% channel_code_c), a
% cell column of texts.
function [names, columns] = kavrimo_read_flatfile(path)
  fid = fopen(path, "r");
  header = fgetl(fid);
  names = strsplit(header, ",");
  texts = ismember(names, {"file", "file2", "format", "station", "event", "processing", "version", ...
                           "network", "station_name", "event_time", "magnitude_type", "start"}) ...
          | strncmp(names, "component_", 10) | strncmp(names, "channel_code_", 13);
  formats = repmat({"%f"}, size(names));
  formats(texts) = {"%q"};
  columns = textscan(fid, strjoin(formats, ""), "Delimiter", ",", "ReturnOnError", false);
  fclose(fid);
end
