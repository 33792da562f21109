function [record, dt, meta] = kavrimo_read(file, varargin)
%KAVRIMO_READ Read a ground-acceleration record in any of the common strong-motion formats.
%   [record, dt] = kavrimo_read(file) reads the first acceleration channel of
%   the file named file: record, a column vector in g (1 g = 980.665
%   cm/s^2), and its time step dt in seconds. The format is recognised from
%   the file's content, whatever its name:
%     'AT2'      PEER NGA .AT2 (in g)
%     'SMC'      USGS SMC, Volume 1 (uncorrected) or 2 (corrected), cm/s^2
%     'COSMOS'   COSMOS v01.20, Volume 1 or 2, one or several channels
%     'CSMIP'    CSMIP/CDMG Volume 1 (g or g/10) or Volume 2 (cm/s^2),
%                several channels
%     'KNET', 'KIKNET'  NIED K-NET and KiK-net ASCII: counts times the
%                scale factor, their mean removed (the format's stated peak
%                is taken after removing it); KiK-net's borehole and
%                surface files alike
%     'ESM'      ESM/ITACA ASCII (DYNA 1.2), corrected or not, cm/s^2
%     'GEONET'   GeoNet V1A and V2A, three components, mm/s^2
%     'CWB'      CWB/CWA ASCII, three components (U, N, E), gal
%     'RENADIC'  RENADIC Volume 1, three channels, g/10
%   Other records are returned as the file holds them (no offset removed).
%
%   [record, dt] = kavrimo_read(file, k) reads the k-th acceleration channel
%   (velocity and displacement blocks are not counted).
%   [...] = kavrimo_read(file, 'Resample', dt) and kavrimo_read(file, k,
%   'Resample', dt) read an unevenly sampled film digitisation (old SMC and
%   CSMIP files of (time, acceleration) pairs, refused without the option)
%   by interpolating its pairs linearly onto an even grid of step dt
%   seconds from the first time, up to the last, the standard treatment of
%   film records before processing (Trifunac and Lee, 1973, Caltech EERL
%   report 73-03; Converse and Brady, 1992, USGS Open-File Report 92-296A).
%   meta.resampled and meta.pairs say so. Evenly sampled records are read
%   as they are.
%   [record, dt, meta] = kavrimo_read(file, 'all') reads every acceleration
%   channel in one reading of the file: record is n x c when they share dt
%   and length (dt a scalar), else a 1 x c cell array of columns (dt 1 x c);
%   meta is then a 1 x c struct array.
%
%   meta has the fields (text '' and numbers NaN where the header does not
%   state them, never a label's text)
%     format     the format's name above
%     unit       the unit the file's samples are in: 'g', 'g/10', 'cm/s^2',
%                'm/s^2', 'mm/s^2' or 'counts'
%     factor     what a sample in unit is multiplied by to give g
%     network    the network's code ('HL', 'CE')
%     station    the station's code ('CHB002', '23837'); '' in .AT2 files,
%                which name the station only
%     station_name       the station's name
%     station_lat, station_lon   the station's coordinates, degrees north
%                and east
%     station_elevation  its elevation, m
%     event      the agency's event id ('EMSC-20190728_0000106'), or the
%                event's name where the file gives no id ('Loma Prieta')
%     event_time the origin time, ISO 8601 UTC: '2014-12-31T14:49:00.000Z';
%                '1989-10-18T00:04Z' where the header gives the minute only
%                (SMC) and '1989-10-18' where it gives the date only (.AT2)
%     event_lat, event_lon, event_depth   the hypocentre: degrees north and
%                east, depth in km
%     magnitude  the magnitude where the header gives one, else NaN
%     magnitude_type  its type as the header names it: 'Mw', 'ML', 'Ms',
%                'Mj' (JMA, K-NET and KiK-net), '' where it is not named
%     start      the first sample's time, ISO 8601 UTC with milliseconds
%                (K-NET and KiK-net: the record time less its 15 s delay;
%                Japan, Taiwan and Pacific times converted)
%     stream     the channel as the header names it (code or number)
%     component  its direction as the header writes it ('360 deg', 'E-W',
%                'Up', 'S16W')
%     channel_code  the channel's code where the header gives one (ESM's
%                STREAM, a COSMOS comment's <SCNL>: 'HNE')
%     azimuth    the component's direction, degrees clockwise from north in
%                [0, 360); NaN for a vertical one or where none is stated
%     vertical   true for a vertical component
%     repi       epicentral distance, km: the great circle between station
%                and epicentre on a sphere of radius 6371 km (Vincenty's
%                formula for the sphere); NaN without both coordinates
%     rhypo      hypocentral distance, km: sqrt(repi^2 + event_depth^2)
%     processed  true for a corrected record (AT2, SMC Volume 2, COSMOS
%                and CSMIP Volume 2, ESM with a filter band, GeoNet V2A),
%                false for an uncorrected one
%     demeaned   true when the record's mean was removed (K-NET, KiK-net)
%     npts       the number of samples
%     resampled  true for a film record interpolated onto the 'Resample'
%                grid, false for a record read as it was sampled
%     pairs      the (time, acceleration) pairs it was interpolated from
%                (0 when not resampled)
%     channels   the number of acceleration channels in the file
%     channel    the channel read (its number in the file; the header's
%                code is channel_code)
%     header     the channel's header lines, a column cell array
%   Where each format states these, and how its times are converted, is in
%   docs/user-guide.md#metadata; distances after Vincenty (1975), Survey
%   Review 23(176), 88-93, his formula on a sphere.
%
%   The file is read once, by compiled code (kavrimo_read_mex); the header's
%   numbers are read by their columns where the format fixes them, and so
%   are the samples of fixed-width formats (in
%   SMC, COSMOS, CSMIP and GeoNet files negative values touch their
%   neighbours). Lines may end with LF or CR LF; trailing Ctrl-Z bytes end
%   the text. Errors are identified by:
%     kavrimo:readPath      file is not a character row vector (or string)
%     kavrimo:readOpen      no regular file of that name, or it cannot be read
%     kavrimo:readFormat    the content is none of the formats above
%     kavrimo:readHeader    a header line (named) is missing or does not
%                           follow its format, or a value in it (count,
%                           interval, scale factor, format, a latitude
%                           beyond +-90 or a longitude beyond +-180
%                           degrees) is out of range: every interval and
%                           factor must be positive and finite
%     kavrimo:readQuantity  the file or channel holds no acceleration in a
%                           physical unit (velocity, spectra, raw counts of
%                           a COSMOS Volume 0 file)
%     kavrimo:readUneven    the file holds (time, value) pairs of an unevenly
%                           sampled film digitisation (old SMC and CSMIP
%                           files) and no 'Resample' was given, or its
%                           times go back
%     kavrimo:readUnit      the header names a unit that is not acceleration
%     kavrimo:readValue     a field is not a finite number (its line and
%                           columns are in the message)
%     kavrimo:readCount     the values end before the header's count, or more
%                           follow, or a channel holds no samples
%     kavrimo:readChannel   channel is not a positive integer or 'all', or
%                           the file has fewer acceleration channels
%     kavrimo:readMemory    the memory ran out while reading the file
%     kavrimo:option, kavrimo:optionValue  an option that is not
%                           'Resample', or a step that is not a positive,
%                           finite scalar
%
%   Example:
%       [record, dt, meta] = kavrimo_read('CE58667.V2', 'all');   % 3 channels
%       sa = kavrimo(record(:, 1), dt, [0.1 0.2 0.5 1 2], 0.05); % in g
%
%   See also kavrimo_read_at2, kavrimo_batch, kavrimo.

  % kavrimo_read(file [, channel] [, 'Resample', dt]): a text after file
  % that names the option starts the options.
  channel = 1;
  args = varargin;
  if ~isempty(args) && ~((ischar(args{1}) || isa(args{1}, 'string')) ...
                         && kavrimo_match_text(args{1}, {'Resample'}) > 0)
    channel = args{1};
    args = args(2:end);
  end
  % Parsed only when given: the option parser costs as much as a small
  % file's reading.
  options = struct('Resample', 0);
  if ~isempty(args)
    options = kavrimo_options('kavrimo_read', args, nargin - numel(args) + 1, ...
                              {'Resample', 0, @kavrimo_resample_value, []});
  end
  if ~ischar(file)
    if isa(file, 'string')
      file = char(file);
    end
    if ~ischar(file)
      error('kavrimo:readPath', 'kavrimo_read: file must be a character row vector');
    end
  end
  if ~(isrow(file) || isempty(file))
    error('kavrimo:readPath', 'kavrimo_read: file must be a character row vector');
  end
  if isa(channel, 'string')
    channel = char(channel);
  end
  every = ischar(channel) && strcmpi(channel, 'all');
  if ~every && (~isnumeric(channel) || ~isscalar(channel) || ~isreal(channel) ...
              || ~(channel >= 1) || channel ~= round(channel) || ~isfinite(channel))
    error('kavrimo:readChannel', 'kavrimo_read: channel must be a positive integer or ''all''');
  end
  if options.Resample > 0
    [values, table, text, pieces] = kavrimo_read_entry(file, uint8([]), options.Resample);
  else
    [values, table, text, pieces] = kavrimo_read_entry(file);
  end
  % values is n x c when the channels share their count and interval, else
  % their samples one after another. The texts are each channel's twelve
  % (describe's), then each channel's header lines.
  found = size(table, 1);
  if found == 1
    if ~every && channel ~= 1
      too_few(file, found, channel);
    end
    record = values;
    dt = table(2);
    if nargout > 2
      parts = mat2cell(char(text), 1, pieces);
      parts(pieces == 0) = {''};
      meta = describe(parts(1:12)', table, 1, {parts(13:end)'});
    end
    return;
  end
  if ~every && channel > found
    too_few(file, found, channel);
  end
  shared = size(values, 2) == found;
  counts = table(:, 1);
  if every
    if shared
      record = values;
      dt = table(1, 2);
    else
      record = mat2cell(values, counts, 1)';
      dt = table(:, 2)';
    end
  else
    if shared
      record = values(:, channel);
    else
      stop = sum(counts(1:channel));
      record = values(stop - counts(channel) + 1:stop);
    end
    dt = table(channel, 2);
  end
  if nargout > 2
    parts = mat2cell(char(text), 1, pieces);
    parts(pieces == 0) = {''};
    fields = reshape(parts(1:12 * found), 12, found);
    headers = mat2cell(parts(12 * found + 1:end)', table(:, 7), 1)';
    meta = describe(fields, table, found, headers);
    if ~every
      meta = meta(channel);
    end
  end
end

% The meta struct (1 x c) of the texts (12 x c: format, unit, station,
% stream, component, event, start, network, station name, event time,
% magnitude type, channel code), the table's rows and the header lines.
function meta = describe(fields, table, found, headers)
  numbers = num2cell(table');
  flags = num2cell(table(:, [5 6 8 16])' ~= 0);
  meta = struct('format', fields(1, :), 'unit', fields(2, :), 'factor', numbers(3, :), ...
                'network', fields(8, :), 'station', fields(3, :), 'station_name', fields(9, :), ...
                'station_lat', numbers(9, :), 'station_lon', numbers(10, :), ...
                'station_elevation', numbers(11, :), ...
                'event', fields(6, :), 'event_time', fields(10, :), 'event_lat', numbers(12, :), ...
                'event_lon', numbers(13, :), 'event_depth', numbers(14, :), ...
                'magnitude', numbers(4, :), 'magnitude_type', fields(11, :), ...
                'start', fields(7, :), 'stream', fields(4, :), 'component', fields(5, :), ...
                'channel_code', fields(12, :), 'azimuth', numbers(15, :), 'vertical', flags(4, :), ...
                'repi', numbers(17, :), 'rhypo', numbers(18, :), ...
                'processed', flags(1, :), 'demeaned', flags(2, :), 'npts', numbers(1, :), ...
                'resampled', flags(3, :), 'pairs', numbers(8, :), ...
                'channels', found, 'channel', num2cell(1:found), 'header', headers);
end

function too_few(file, found, channel)
  error('kavrimo:readChannel', 'kavrimo_read: ''%s'' has %d acceleration channel(s), not %d', ...
        file, found, channel);
end
