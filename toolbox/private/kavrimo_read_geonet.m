function channels = kavrimo_read_geonet(bytes, lines, starts, file)
%KAVRIMO_READ_GEONET Parser of GeoNet (GNS Science) V1A and V2A files, three components.
%   channels = kavrimo_read_geonet(bytes, lines, starts, file): components
%   one after the other, each 16 text lines (line 1 'Uncorrected' or
%   'Corrected accelerogram', 13 the component), 40 integers (10I8: 34, 35,
%   36 the acceleration, velocity and displacement counts), 60 reals (10F8:
%   real 26 dt), then the samples, 10 a line in 8 columns: acceleration in
%   mm/s^2, then velocity and displacement (V2A), passed over. V2A records
%   are padded at both ends (integers 32, 33) as the file holds them.

  channels = struct('record', {}, 'dt', {}, 'meta', {});
  at = 1;
  while at <= numel(bytes)
    first = at;
    % The component's 26 header lines at once: 16 of text, 4 of integers, 6 of reals.
    [head, headNext, headStarts] = kavrimo_read_lines(bytes, at, 26);
    text = head(1:min(16, end));
    at = headNext;
    if numel(head) > 16
      at = headStarts(17);
    end
    if numel(text) == 1 && isempty(kavrimo_read_trim(text{1}))
      break;                                      % a blank last line
    end
    if numel(text) < 16 || isempty(regexpi(text{1}, '^\s*(Un)?corrected\s+accelerogram', 'once'))
      kavrimo_read_fail('kavrimo:readHeader', file, bytes, first, ...
                        'should start a component (''Corrected accelerogram ...'' and 15 more text lines)');
    end
    [integers, at] = kavrimo_read_fixed(bytes, at, 40, 8, 10, file, 'the integer header (10I8)');
    [reals, at] = kavrimo_read_fixed(bytes, at, 60, 8, 10, file, 'the real header (10F8)');
    counts = integers(34:36);
    if any(~(counts >= 0 & counts == round(counts)))
      kavrimo_read_fail('kavrimo:readHeader', file, bytes, first, ...
                        'starts a component whose integers 34-36 (sample counts) are %g %g %g', counts);
    end
    stated = str2double(kavrimo_read_token(text{10}, '^\s*Number\s+of\s+points\s+(\d+)'));
    if ~isnan(stated) && stated ~= counts(1)
      kavrimo_read_fail('kavrimo:readHeader', file, bytes, kavrimo_read_skip(bytes, first, 19), ...
                        'gives %d acceleration samples in columns 25-32 (integer 34), but line 10 of the component says %d', ...
                        counts(1), stated);
    end
    layout = struct('width', 8, 'perLine', 10, 'decimals', 0);
    dataAt = at;
    [values, at] = kavrimo_read_numbers(bytes, at, counts(1), layout, file, 'the acceleration samples');
    span = sum(ceil(counts(2:3) / 10));
    [at, skipped] = kavrimo_read_skip(bytes, at, span);
    if skipped < span
      kavrimo_read_fail('kavrimo:readCount', file, bytes, numel(bytes), ...
                        'ends the file inside the %d velocity and %d displacement samples', counts(2), counts(3));
    end
    corrected = isempty(regexpi(text{1}, '^\s*Uncorrected', 'once'));
    meta = struct('format', 'GEONET', 'unit', 'mm/s^2', 'factor', 1 / 9806.65, ...
                  'station', kavrimo_read_trim([kavrimo_read_token(text{2}, '^Site\s+(\S+)'), ' ', text{3}]), ...
                  'stream', kavrimo_read_token(text{1}, 'accelerogram\s+(\S+)'), ...
                  'component', kavrimo_read_token(text{13}, '^\s*Component\s+(\S+)'), ...
                  'event', kavrimo_read_trim(text{7}), ...
                  'magnitude', str2double(kavrimo_read_token(text{9}, '\sM\s+([0-9]*\.?[0-9]+)')), ...
                  'start', kavrimo_read_trim(text{8}), 'processed', corrected, ...
                  'header', {head});
    if numel(head) >= 23
      dtAt = headStarts(23);
    else
      dtAt = kavrimo_read_skip(bytes, first, 22);
    end
    channels(end + 1) = kavrimo_read_channel(values, reals(26), meta, file, bytes, dtAt); %#ok<AGROW>
  end
end
