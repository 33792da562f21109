function channel = kavrimo_read_channel(values, dt, meta, file, bytes, at)
%KAVRIMO_READ_CHANNEL One channel as the readers return it: record in g, dt, meta.
%   channel = kavrimo_read_channel(values, dt, meta, file, bytes, at): values
%   the samples in meta.unit, multiplied by meta.factor to give the record
%   in g; the fields meta does not give are filled ('' or NaN or false).
%   dt that is not positive and finite raises kavrimo:readHeader naming the
%   line of byte at (where the header gives it).

  if ~(isscalar(dt) && dt > 0 && isfinite(dt))
    kavrimo_read_fail('kavrimo:readHeader', file, bytes, at, ...
                      'gives the sample interval %g s, which is not positive and finite', dt);
  end
  full = struct('format', '', 'unit', '', 'factor', 1, 'station', '', 'stream', '', ...
                'component', '', 'event', '', 'magnitude', NaN, 'start', '', ...
                'processed', false, 'demeaned', false, 'npts', numel(values), ...
                'channels', 1, 'channel', 1, 'header', {cell(0, 1)});
  names = fieldnames(meta);
  for k = 1:numel(names)
    full.(names{k}) = meta.(names{k});
  end
  full.header = reshape(full.header, [], 1);
  if full.factor == 1
    record = values;
  else
    record = values * full.factor;
  end
  channel = struct('record', record, 'dt', dt, 'meta', full);
end
