function result = kavrimo_batch_record(item, periods, zeta, spectraOptions, process, measures, ductility, ...
                                      resample)
%KAVRIMO_BATCH_RECORD One record of kavrimo_batch: read it, process it, its measures and spectra.
%   result = kavrimo_batch_record(item, periods, zeta, spectraOptions,
%   process, measures, ductility, resample) is what kavrimo_batch runs for each record, on
%   whichever core: item is a file name (every acceleration channel of the
%   file one component, all read in one reading of the file) or a 1 x 2 cell
%   array of names (a horizontal pair, the first channel of each);
%   spectraOptions is the cell array of Name, Value options for
%   kavrimo_spectra; process is [] (the record as read) or the cell array of
%   kavrimo_process's options, applied before the measures and spectra,
%   which then take its whole padded P.acc; measures is true for
%   kavrimo_measures' struct (with the RotD percentiles of spectraOptions,
%   if any); ductility the targets of each component's constant-ductility
%   spectra (empty for none); resample is 0, or the step onto which
%   kavrimo_read interpolates film records ('Resample').
%
%   result has the fields file, dt, npts (the samples read, before any
%   padding: 1 x c when the channels differ in length, else a scalar), pga
%   (1 x c, g), error ([], or the identifier and message of what failed,
%   which is never raised), meta (format, network, station, station_name,
%   its coordinates and elevation, event, event_time, the hypocentre,
%   magnitude and its type, start, repi, rhypo; component, a 1 x c cell
%   array of texts, channel_code likewise, azimuth and vertical, 1 x c),
%   processing ([] or the steps,
%   summary and padding of kavrimo_process), measures ([] or
%   kavrimo_measures' struct), inelastic ([] or a 1 x c struct array of
%   kavrimo_inelastic's results) and spectra (kavrimo_spectra's struct, or
%   [] when it failed).
%
%   Channels of one dt but different lengths (a CSMIP file's 3251, 3250 and
%   3250 samples) are processed, measured and get their spectra one by one,
%   gathered as components: the spectra and the measures' 1 x c fields side
%   by side (husid then a 1 x c cell array of columns), the processing's
%   steps one row per channel; with 'RotD' their instants must pair, and
%   they are refused.
%
%   See also kavrimo_batch, kavrimo_read, kavrimo_process, kavrimo_measures,
%   kavrimo_spectra.

  result = struct('file', {item}, 'dt', [], 'npts', [], 'pga', [], 'error', [], 'meta', [], ...
                  'processing', [], 'measures', [], 'inelastic', [], 'spectra', []);
  try
    reading = {};
    if resample > 0
      reading = {'Resample', resample};
    end
    [record, dt, meta] = read_item(item, reading);
    percentiles = {};
    which = find(strcmp(spectraOptions(1:2:end), 'RotD'), 1, 'last');    % spelled in full by kavrimo_batch
    if ~isempty(which)
      percentiles = {'Percentiles', spectraOptions{2 * which}};
    end
    if iscell(record)
      if any(dt ~= dt(1)) || ~isempty(which)
        error('kavrimo:batchChannels', ...
              'kavrimo_batch: the channels of ''%s'' differ in length (%s samples) or dt (%s s)%s', ...
              item, mat2str(cellfun(@numel, record)), mat2str(dt), ...
              repmat(': RotD needs two components at the same instants', 1, ~isempty(which)));
      end
      dt = dt(1);
      parts = cell(1, numel(record));
      inelastic = cell(1, numel(record));
      for c = 1:numel(record)
        [one, oneProcessing, oneM, oneI] = one_record(record{c}, dt, periods, zeta, spectraOptions, process, ...
                                                      measures, percentiles, ductility);
        parts{c} = {one, oneProcessing, oneM};
        inelastic{c} = oneI;
      end
      [spectra, processing, M] = gather(parts);
      result.inelastic = [inelastic{:}];
      result.npts = cellfun(@numel, record);
    else
      [spectra, processing, M, result.inelastic] = one_record(record, dt, periods, zeta, spectraOptions, ...
                                                              process, measures, percentiles, ductility);
      result.npts = size(record, 1);
    end
    result.dt = dt;
    result.pga = spectra.pga;
    result.meta = meta;
    result.processing = processing;
    result.measures = M;
    result.spectra = spectra;
  catch err
    result.error = struct('identifier', err.identifier, 'message', err.message);
  end
end

% A record (n x c, one dt): processed, measured, its spectra, and with
% ductility targets each component's constant-ductility spectra at the
% periods > 0.
function [spectra, processing, M, I] = one_record(record, dt, periods, zeta, spectraOptions, process, ...
                                                  measures, percentiles, ductility)
  processing = [];
  if iscell(process)
    P = kavrimo_process(record, dt, process{:});
    record = P.acc;
    processing = struct('steps', P.steps, 'summary', P.summary, 'padding', P.padding);
  end
  M = [];
  if measures
    M = kavrimo_measures(record, dt, percentiles{:});
  end
  spectra = kavrimo_spectra(record, dt, periods, zeta, spectraOptions{:});
  I = [];
  if ~isempty(ductility)
    for c = 1:size(record, 2)
      one = kavrimo_inelastic(record(:, c), dt, periods(periods > 0), zeta, 'Ductility', ductility);
      if c == 1
        I = one;
      else
        I(c) = one;
      end
    end
  end
end

% The channels' results gathered as one record's components: the spectra in
% their third dimension, pga and the measures' 1 x c fields side by side.
function [spectra, processing, M] = gather(parts)
  [spectra, processing, M] = parts{1}{:};
  if ~isempty(M)
    M.husid = {M.husid};
  end
  if ~isempty(processing)
    processing.steps = reshape(processing.steps, 1, []);
  end
  for c = 2:numel(parts)
    [one, oneProcessing, oneM] = parts{c}{:};
    for name = {'psa', 'sa', 'psv', 'sv', 'sd'}
      spectra.(name{1}) = cat(3, spectra.(name{1}), one.(name{1}));
    end
    spectra.pga = [spectra.pga, one.pga];
    if ~isempty(processing)
      processing.steps(c, :) = oneProcessing.steps;
    end
    if ~isempty(M)
      for name = {'pga', 'pgv', 'pgd', 'tpga', 'tpgv', 'tpgd', 'arias', 'd5_75', 'd5_95', 'cav', ...
                  'cav5', 'bracketed', 'fas'}
        M.(name{1}) = [M.(name{1}), oneM.(name{1})];
      end
      M.husid{c} = oneM.husid;
    end
  end
end

function [record, dt, info] = read_item(item, reading)
  if iscell(item)
    [first, dt, meta] = kavrimo_read(item{1}, 1, reading{:});
    [second, dt2, meta2] = kavrimo_read(item{2}, 1, reading{:});
    if dt2 ~= dt || numel(second) ~= numel(first)
      error('kavrimo:batchPair', ...
            'kavrimo_batch: ''%s'' (%d samples, dt %g s) and ''%s'' (%d samples, dt %g s) do not pair', ...
            item{1}, numel(first), dt, item{2}, numel(second), dt2);
    end
    record = [first, second];
    info = describe(meta, [meta, meta2]);
    return;
  end
  % Every channel in one reading of the file.
  [record, dt, meta] = kavrimo_read(item, 'all', reading{:});
  info = describe(meta(1), meta);
end

% What a flatfile row says of the record, from the first channel's meta:
% its format, station, event, magnitude, start and distances (where the
% header gives them: '' and NaN otherwise); and of each channel's: the
% component's direction, channel code, azimuth and whether it is vertical
% (1 x c).
function info = describe(meta, channels)
  info = struct('format', meta.format);
  for name = {'network', 'station', 'station_name', 'event', 'event_time', 'magnitude_type', 'start'}
    info.(name{1}) = text_field(meta, name{1});
  end
  for name = {'station_lat', 'station_lon', 'station_elevation', 'event_lat', 'event_lon', ...
              'event_depth', 'magnitude', 'repi', 'rhypo'}
    info.(name{1}) = number_field(meta, name{1});
  end
  info.component = {channels.component};
  info.channel_code = arrayfun(@(m) text_field(m, 'channel_code'), channels, 'UniformOutput', false);
  info.azimuth = arrayfun(@(m) number_field(m, 'azimuth'), channels);
  info.vertical = arrayfun(@(m) isfield(m, 'vertical') && isequal(m.vertical, true), channels);
end

function x = number_field(meta, name)
  x = NaN;
  if isfield(meta, name) && isnumeric(meta.(name)) && isscalar(meta.(name))
    x = double(meta.(name));
  end
end

function text = text_field(meta, name)
  text = '';
  if isfield(meta, name) && ischar(meta.(name))
    text = meta.(name);
  end
end
