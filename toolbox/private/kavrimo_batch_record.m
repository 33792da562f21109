function result = kavrimo_batch_record(item, periods, zeta, spectraOptions)
%KAVRIMO_BATCH_RECORD One record of kavrimo_batch: read it, compute its spectra.
%   result = kavrimo_batch_record(item, periods, zeta, spectraOptions) is what
%   kavrimo_batch runs for each record, on whichever core: item is a file
%   name (every acceleration channel of the file one component, all read in
%   one reading of the file) or a 1 x 2 cell array of names (a horizontal
%   pair, the first channel of each); spectraOptions is the cell array of
%   Name, Value options for kavrimo_spectra. result has the fields file, dt,
%   npts (1 x c when the channels differ in length, else a scalar), pga
%   (1 x c, g), error ([], or the identifier and message of what failed,
%   which is never raised) and spectra (kavrimo_spectra's struct, or [] when
%   it failed). Channels of one dt but different lengths (a CSMIP file's
%   3251, 3250 and 3250 samples) get their spectra one by one, gathered as
%   components; with 'RotD' their instants must pair, and they are refused.
%
%   See also kavrimo_batch, kavrimo_read, kavrimo_spectra.

  result = struct('file', {item}, 'dt', [], 'npts', [], 'pga', [], 'error', [], 'spectra', []);
  try
    [record, dt] = read_item(item);
    if iscell(record)
      spectra = channel_spectra(item, record, dt, periods, zeta, spectraOptions);
      dt = dt(1);
      result.npts = cellfun(@numel, record);
    else
      spectra = kavrimo_spectra(record, dt, periods, zeta, spectraOptions{:});
      result.npts = size(record, 1);
    end
    result.dt = dt;
    result.pga = spectra.pga;
    result.spectra = spectra;
  catch err
    result.error = struct('identifier', err.identifier, 'message', err.message);
  end
end

% The spectra of channels of one dt and different lengths, one channel at a
% time, gathered as kavrimo_spectra gathers components (the third dimension
% of each spectrum, the second of pga).
function spectra = channel_spectra(item, record, dt, periods, zeta, spectraOptions)
  rotd = any(strcmp(spectraOptions(1:2:end), 'RotD'));      % spelled in full by kavrimo_batch
  if any(dt ~= dt(1)) || rotd
    error('kavrimo:batchChannels', ...
          'kavrimo_batch: the channels of ''%s'' differ in length (%s samples) or dt (%s s)%s', ...
          item, mat2str(cellfun(@numel, record)), mat2str(dt), ...
          repmat(': RotD needs two components at the same instants', 1, rotd));
  end
  for c = 1:numel(record)
    one = kavrimo_spectra(record{c}, dt(1), periods, zeta, spectraOptions{:});
    if c == 1
      spectra = one;
      continue;
    end
    for name = {'psa', 'sa', 'psv', 'sv', 'sd'}
      spectra.(name{1}) = cat(3, spectra.(name{1}), one.(name{1}));
    end
    spectra.pga = [spectra.pga, one.pga];
  end
end

function [record, dt] = read_item(item)
  if iscell(item)
    [first, dt] = kavrimo_read(item{1});
    [second, dt2] = kavrimo_read(item{2});
    if dt2 ~= dt || numel(second) ~= numel(first)
      error('kavrimo:batchPair', ...
            'kavrimo_batch: ''%s'' (%d samples, dt %g s) and ''%s'' (%d samples, dt %g s) do not pair', ...
            item{1}, numel(first), dt, item{2}, numel(second), dt2);
    end
    record = [first, second];
    return;
  end
  % Every channel in one reading of the file.
  [record, dt] = kavrimo_read(item, 'all');
end
