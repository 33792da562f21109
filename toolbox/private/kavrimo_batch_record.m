function result = kavrimo_batch_record(item, periods, zeta, spectraOptions, process, measures)
%KAVRIMO_BATCH_RECORD One record of kavrimo_batch: read it, process it, its measures and spectra.
%   result = kavrimo_batch_record(item, periods, zeta, spectraOptions,
%   process, measures) is what kavrimo_batch runs for each record, on
%   whichever core: item is a file name (every acceleration channel of the
%   file one component) or a 1 x 2 cell array of names (a horizontal pair,
%   the first channel of each); spectraOptions is the cell array of Name,
%   Value options for kavrimo_spectra; process is [] (the record as read) or
%   the cell array of kavrimo_process's options, applied before the
%   measures and spectra, which then take its whole padded P.acc; measures
%   is true for kavrimo_measures' struct (with the RotD percentiles of
%   spectraOptions, if any). result has the fields file, dt, npts (the
%   samples read, before any padding), pga (1 x c, g), error ([], or the
%   identifier and message of what failed, which is never raised), meta
%   (format, station, event, magnitude, component: a 1 x c cell array of
%   texts), processing ([] or the steps, summary and padding of
%   kavrimo_process), measures ([] or kavrimo_measures' struct) and spectra
%   (kavrimo_spectra's struct, or [] when it failed).
%
%   See also kavrimo_batch, kavrimo_read, kavrimo_process, kavrimo_measures,
%   kavrimo_spectra.

  result = struct('file', {item}, 'dt', [], 'npts', [], 'pga', [], 'error', [], 'meta', [], ...
                  'processing', [], 'measures', [], 'spectra', []);
  try
    [record, dt, meta] = read_item(item);
    npts = size(record, 1);
    processing = [];
    if iscell(process)
      P = kavrimo_process(record, dt, process{:});
      record = P.acc;
      processing = struct('steps', P.steps, 'summary', P.summary, 'padding', P.padding);
    end
    M = [];
    if measures
      which = find(strcmp(spectraOptions(1:2:end), 'RotD'), 1, 'last');
      percentiles = {};
      if ~isempty(which)
        percentiles = {'Percentiles', spectraOptions{2 * which}};
      end
      M = kavrimo_measures(record, dt, percentiles{:});
    end
    spectra = kavrimo_spectra(record, dt, periods, zeta, spectraOptions{:});
    result.dt = dt;
    result.npts = npts;
    result.pga = spectra.pga;
    result.meta = meta;
    result.processing = processing;
    result.measures = M;
    result.spectra = spectra;
  catch err
    result.error = struct('identifier', err.identifier, 'message', err.message);
  end
end

function [record, dt, info] = read_item(item)
  if iscell(item)
    [first, dt, meta] = kavrimo_read(item{1});
    [second, dt2, meta2] = kavrimo_read(item{2});
    if dt2 ~= dt || numel(second) ~= numel(first)
      error('kavrimo:batchPair', ...
            'kavrimo_batch: ''%s'' (%d samples, dt %g s) and ''%s'' (%d samples, dt %g s) do not pair', ...
            item{1}, numel(first), dt, item{2}, numel(second), dt2);
    end
    record = [first, second];
    info = describe(meta, {meta.component, meta2.component});
    return;
  end
  [record, dt, meta] = kavrimo_read(item);
  components = {meta.component};
  for channel = 2:meta.channels
    [next, dtNext, metaNext] = kavrimo_read(item, channel);
    if dtNext ~= dt || numel(next) ~= size(record, 1)
      error('kavrimo:batchChannels', ...
            'kavrimo_batch: channel %d of ''%s'' has %d samples at dt %g s, channel 1 %d at %g s', ...
            channel, item, numel(next), dtNext, size(record, 1), dt);
    end
    record(:, channel) = next; %#ok<AGROW>
    components{channel} = metaNext.component;
  end
  info = describe(meta, components);
end

% What a flatfile row says of the record: its format, station, event and
% magnitude (where the header gives them: '' and NaN otherwise) and each
% component's direction.
function info = describe(meta, components)
  info = struct('format', meta.format, 'station', text_field(meta, 'station'), ...
                'event', text_field(meta, 'event'), 'magnitude', NaN, 'component', {components});
  if isfield(meta, 'magnitude') && isnumeric(meta.magnitude) && isscalar(meta.magnitude)
    info.magnitude = double(meta.magnitude);
  end
end

function text = text_field(meta, name)
  text = '';
  if isfield(meta, name) && ischar(meta.(name))
    text = meta.(name);
  end
end
