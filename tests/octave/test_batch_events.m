% kavrimo_batch's 'Event' catalogue on real records: a record whose file
% lacks its event gets the catalogue's, matched by id or by time (to the
% second, the minute an SMC file gives, the date an .AT2 gives); fields the
% file states are kept; several events in the window match none; the
% catalogue as a struct array and as a CSV file alike; the flatfile carries
% what was filled; a bad catalogue is refused before any record is read.
addpath(getenv("KAVRIMO_TEST_DIR"));
kavrimo_test_setup();
records = fullfile(getenv("KAVRIMO_TEST_DIR"), "..", "data", "records");
folder = tempname();
mkdir(folder);
names = {"dmg/CE89146.V1", "smc/0111b.smc", "peer/RSN763_LOMAP_GIL067.AT2", "knet/CHB0021412312349.EW", ...
         "esm/HL.DLFA..HNE.D.20190728.160908.C.ACC.ASC"};
files = cellfun(@(n) fullfile(records, n), names, "UniformOutput", false);
periods = [0.1 1];

% A user's catalogue (the records' event ids of the USGS catalogue, as the
% records' README names their folders, with times and places typed in).
catalogue = struct( ...
  "id", {"nc71734741", "nc216859", "usb000syza", "EMSC-20190728_0000106"}, ...
  "time", {"2012-02-13T21:06:52.000Z", "1989-10-18T00:04:15.200Z", "2014-12-31T14:49:03Z", "2019-07-28T16:09:09Z"}, ...
  "latitude", {40.6, 37.04, 35.79, 38.1}, "longitude", {-124.4, -121.88, 139.89, 23.54}, ...
  "depth", {28.6, 17.5, 84, 9}, "magnitude", {5.6, 6.9, 4.3, 4.7}, "magnitude_type", {"Mw", "Mw", "Mw", "Mw"});
R = kavrimo_batch(files, periods, 0.05, "Event", catalogue, "EventTolerance", 10, "Progress", false);
plain = kavrimo_batch(files, periods, 0.05, "Progress", false);
m = {R.meta};
p = {plain.meta};

% CE89146.V1 states no origin, hypocentre nor magnitude: its first sample,
% 7 s before the catalogue's origin, matches it; the hypocentre and the
% magnitude are filled, the distances follow from the station's coordinates
% (a haversine here).
e = catalogue(1);
h = 2 * 6371 * asin(sqrt(sind((e.latitude - m{1}.station_lat) / 2) ^ 2 ...
                         + cosd(m{1}.station_lat) * cosd(e.latitude) * sind((e.longitude - m{1}.station_lon) / 2) ^ 2));
kavrimo_case("no event time in the file: matched by its start, the event filled, repi the haversine's", ...
              strcmp(m{1}.event_match, "time") && strcmp(m{1}.event, e.id) && strcmp(m{1}.event_time, e.time) ...
              && m{1}.event_lat == e.latitude && m{1}.event_depth == e.depth && m{1}.magnitude == e.magnitude ...
              && abs(m{1}.repi - h) <= 1e-6 && abs(m{1}.rhypo - hypot(h, e.depth)) <= 1e-6 ...
              && isnan(p{1}.repi) && strcmp(p{1}.event, ""), sprintf("%.6f %.6f", m{1}.repi, h));

% 0111b.smc: the minute 00:04 covers the catalogue's 00:04:15.2; its own
% event name, coordinates and magnitude are kept.
kavrimo_case("SMC: matched by the minute it gives, its own fields kept", ...
              strcmp(m{2}.event_match, "time") && isequaln(rmfield(m{2}, "event_match"), p{2}) ...
              && m{2}.magnitude == 7.1, m{2}.event_match);

% The .AT2 gives the date only, the event's name and no coordinates: the
% one catalogue event of that day fills the hypocentre and keeps the name.
e = catalogue(2);
kavrimo_case(".AT2: matched by its date, the hypocentre filled, its name and date kept", ...
              strcmp(m{3}.event_match, "time") && strcmp(m{3}.event, "Loma Prieta") ...
              && strcmp(m{3}.event_time, "1989-10-18") && m{3}.event_lat == e.latitude ...
              && m{3}.event_lon == e.longitude && m{3}.event_depth == e.depth && isnan(m{3}.magnitude) == false ...
              && strcmp(m{3}.magnitude_type, "Mw") && m{3}.magnitude == e.magnitude && isnan(m{3}.repi));

% K-NET states everything but an id; ESM everything (matched by its id).
kavrimo_case("K-NET: matched by time within 10 s, its id added, nothing replaced", ...
              strcmp(m{4}.event_match, "time") && strcmp(m{4}.event, "usb000syza") ...
              && isequaln(rmfield(m{4}, {"event_match", "event"}), rmfield(p{4}, "event")));
kavrimo_case("ESM: matched by its id, nothing replaced", ...
              strcmp(m{5}.event_match, "id") && isequaln(rmfield(m{5}, "event_match"), p{5}));

tight = kavrimo_batch(files(4), periods, 0.05, "Event", catalogue, "EventTolerance", 2, "Progress", false);
kavrimo_case("K-NET: 3 s off with a tolerance of 2 s: not matched", strcmp(tight.meta.event_match, ""));
two = catalogue([2 2]);
two(2).id = "aftershock";
two(2).time = "1989-10-18T13:00:00Z";
ambiguous = kavrimo_batch(files(3), periods, 0.05, "Event", two, "Progress", false);
kavrimo_case(".AT2: two events on its date: matched by none, nothing filled", ...
              strcmp(ambiguous.meta.event_match, "") && isnan(ambiguous.meta.event_lat));

% --- The catalogue as a CSV file: the same matches ---------------------------------
csv = fullfile(folder, "events.csv");
fid = fopen(csv, "w");
fprintf(fid, "ID,Time,Latitude,Longitude,Depth,Mag,Magnitude_Type\n");
for k = 1:numel(catalogue)
  c = catalogue(k);
  fprintf(fid, "\"%s\",%s,%.17g,%.17g,%.17g,%.17g,%s\n", c.id, c.time, c.latitude, c.longitude, c.depth, ...
          c.magnitude, c.magnitude_type);
end
fclose(fid);
flat = fullfile(folder, "flat.csv");
Rcsv = kavrimo_batch(files, periods, 0.05, "Event", csv, "Progress", false, "CsvFile", flat);
kavrimo_case("a CSV catalogue matches as the struct array does", isequaln({Rcsv.meta}, m));

% The flatfile's row of the .AT2 carries the filled hypocentre.
pkg load io
cells = csv2cell(flat);
header = cells(1, :);
row = find(strcmp(cells(2:end, strcmp(header, "file")), files{3})) + 1;
kavrimo_case("the flatfile carries what the catalogue filled", ...
              cells{row, strcmp(header, "event_lat [deg]")} == e.latitude ...
              && cells{row, strcmp(header, "event_depth [km]")} == e.depth ...
              && strcmp(cells{row, strcmp(header, "event")}, "Loma Prieta"));

% --- A bad catalogue: refused before any record is read ------------------------------
bad = fullfile(folder, "bad.csv");
fid = fopen(bad, "w");
fprintf(fid, "name,depth\nx,3\n");
fclose(fid);
badTime = catalogue(1);
badTime.time = "13 February 2012";
badLat = catalogue(1);
badLat.latitude = 91;
cases = {
  "a number", 3, "must be a struct array, a table or a CSV file"
  "a CSV without id nor time", bad, "names no id nor time"
  "a missing CSV file", fullfile(folder, "none.csv"), "cannot read the catalogue"
  "a time that is not ISO 8601", badTime, "is no ISO 8601 time"
  "a latitude of 91", badLat, "out of range"
};
for k = 1:rows(cases)
  [what, value, pattern] = cases{k, :};
  try
    kavrimo_batch(files(1), periods, 0.05, "Event", value, "Progress", false);
    err = struct("identifier", "", "message", "no error");
  catch err
  end
  kavrimo_case(["Event " what ": kavrimo:optionValue"], strcmp(err.identifier, "kavrimo:optionValue") ...
                && ! isempty(strfind(err.message, pattern)) && ! isempty(strfind(err.message, "'Event'")), ...
                err.message);
end

confirm_recursive_rmdir(false);
rmdir(folder, "s");
kavrimo_case("summary");
