function meta = kavrimo_event_fill(meta, events, tolerance)
%KAVRIMO_EVENT_FILL A record's event fields filled from a catalogue where its file lacks them.
%   meta = kavrimo_event_fill(meta, events, tolerance) takes a record's
%   meta (kavrimo_batch's R(k).meta), the catalogue of
%   kavrimo_event_catalogue and a tolerance in seconds. The record's event
%   is the catalogue's event whose id equals meta.event; else the one event
%   (only one) whose time falls within tolerance of meta.event_time, a time
%   given to the minute or the date only (SMC, .AT2) covering its whole
%   minute or day; a file with no event time is matched so by its first
%   sample's time, meta.start (the tolerance then covers the delay from the
%   origin to the record's start). Of the matched event, each field the file lacks ('' or
%   NaN) is filled: event (the id), event_time, event_lat and event_lon
%   (together), event_depth, magnitude (with magnitude_type), then repi and
%   rhypo from the station's coordinates as kavrimo_read computes them (a
%   sphere of 6371 km, Vincenty's formula). meta.event_match says how the
%   record was matched: 'id', 'time' or '' (no event, or none or several
%   within the tolerance: nothing filled). Fields the file states are
%   never replaced.
  if ~isstruct(meta) || ~isfield(meta, 'event')
    return;  % a failed record
  end
  meta.event_match = '';
  if isempty(events)
    return;
  end
  k = [];
  if ~isempty(meta.event)
    k = find(strcmp({events.id}, meta.event), 1);
    if ~isempty(k)
      meta.event_match = 'id';
    end
  end
  if isempty(k)
    % The file's origin time, else its first sample's.
    when = meta.event_time;
    if isempty(when) && isfield(meta, 'start')
      when = meta.start;
    end
    [seconds, span] = kavrimo_event_catalogue_time(when);
    if ~isnan(seconds)
      from = [events.seconds];
      to = from + [events.span];
      near = find(to >= seconds - tolerance & from <= seconds + span + tolerance);
      if numel(near) == 1
        k = near;
        meta.event_match = 'time';
      end
    end
  end
  if isempty(k)
    return;
  end
  e = events(k);
  if isempty(meta.event)
    meta.event = e.id;
  end
  if isempty(meta.event_time)
    meta.event_time = e.time;
  end
  if isnan(meta.event_lat) && isnan(meta.event_lon)
    meta.event_lat = e.lat;
    meta.event_lon = e.lon;
  end
  if isnan(meta.event_depth)
    meta.event_depth = e.depth;
  end
  if isnan(meta.magnitude)
    meta.magnitude = e.magnitude;
    meta.magnitude_type = e.magnitude_type;
  end
  if isnan(meta.repi)
    % The great circle on the sphere, as reading/metadata.cpp computes it.
    r = pi / 180;
    p1 = meta.station_lat * r;
    p2 = meta.event_lat * r;
    dl = (meta.event_lon - meta.station_lon) * r;
    a = cos(p2) * sin(dl);
    b = cos(p1) * sin(p2) - sin(p1) * cos(p2) * cos(dl);
    c = sin(p1) * sin(p2) + cos(p1) * cos(p2) * cos(dl);
    meta.repi = 6371 * atan2(sqrt(a * a + b * b), c);
  end
  if isnan(meta.rhypo)
    meta.rhypo = sqrt(meta.repi ^ 2 + meta.event_depth ^ 2);
  end
end
