function [seconds, span] = kavrimo_event_catalogue_time(text)
%KAVRIMO_EVENT_CATALOGUE_TIME An ISO 8601 UTC time as seconds since 1970-01-01.
%   [seconds, span] = kavrimo_event_catalogue_time(text) reads
%   'yyyy-mm-ddTHH:MM:SS.sssZ' (a blank for the T, the Z and the fraction
%   optional), 'yyyy-mm-ddTHH:MMZ' and 'yyyy-mm-dd': seconds since
%   1970-01-01T00:00:00Z of its first instant and span, how long the text's
%   precision leaves open (0, 60 or 86400 s). NaN and 0 for '' or text of
%   another form.
  seconds = NaN;
  span = 0;
  t = regexp(strtrim(text), ['^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2}(?:\.\d*)?))?)?Z?$'], ...
             'tokens', 'once');
  if isempty(t)
    return;
  end
  n = str2double(t);
  if any(isnan(n(1:3))) || n(2) < 1 || n(2) > 12 || n(3) < 1 || n(3) > 31
    return;
  end
  seconds = (datenum(n(1), n(2), n(3)) - datenum(1970, 1, 1)) * 86400;
  if numel(t) < 4 || isempty(t{4})
    span = 86400;
    return;
  end
  seconds = seconds + n(4) * 3600 + n(5) * 60;
  if numel(t) < 6 || isempty(t{6})
    span = 60;
  else
    seconds = seconds + n(6);
  end
end
