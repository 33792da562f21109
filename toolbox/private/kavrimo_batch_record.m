function result = kavrimo_batch_record(item, periods, zeta, spectraOptions)
%KAVRIMO_BATCH_RECORD One record of kavrimo_batch: read it, compute its spectra.
%   result = kavrimo_batch_record(item, periods, zeta, spectraOptions) is what
%   kavrimo_batch runs for each record, on whichever core: item is a file
%   name (every acceleration channel of the file one component) or a 1 x 2
%   cell array of names (a horizontal pair, the first channel of each);
%   spectraOptions is the cell array of Name, Value options for
%   kavrimo_spectra. result has the fields file, dt, npts, pga (1 x c, g),
%   error ([], or the identifier and message of what failed, which is never
%   raised) and spectra (kavrimo_spectra's struct, or [] when it failed).
%
%   See also kavrimo_batch, kavrimo_read, kavrimo_spectra.

  result = struct('file', {item}, 'dt', [], 'npts', [], 'pga', [], 'error', [], 'spectra', []);
  try
    [record, dt] = read_item(item);
    spectra = kavrimo_spectra(record, dt, periods, zeta, spectraOptions{:});
    result.dt = dt;
    result.npts = size(record, 1);
    if isfield(spectra, 'pga')
      result.pga = spectra.pga;
    else
      result.pga = max(abs(record), [], 1);
    end
    result.spectra = spectra;
  catch err
    result.error = struct('identifier', err.identifier, 'message', err.message);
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
  if iscell(record)
    lengths = cellfun(@numel, record);
    error('kavrimo:batchChannels', ...
          'kavrimo_batch: the channels of ''%s'' differ in length (%s samples) or dt (%s s)', ...
          item, mat2str(lengths), mat2str(dt));
  end
end
