function R = kavrimo_flatfile_records(path, caller)
%KAVRIMO_FLATFILE_RECORDS The records of a flatfile that kavrimo_batch wrote, as its result.
%   R = kavrimo_flatfile_records(path, caller) reads the CSV file path
%   (kavrimo_batch's 'CsvFile' with 'CsvQuantity' 'psa') and returns one
%   element per record, with the fields of kavrimo_batch's result that
%   scaling and selection read: file (a pair's two names in a cell), error
%   ([]), meta (station, event, magnitude), periods, damping, pga, psa
%   (nT x nZ x c) and, where the columns are there, rotd (percentiles, psa,
%   pga) and gmrot (percentiles, d, i, angle). The columns are found by
%   their names: record, file, file2, station, event, magnitude, damping,
%   pga_c, and the spectral columns psa_c, psa_rotdp, psa_gmrotdq and
%   psa_gmrotiq at each period, the period read from the name's "T=...".
%   Rows of one record (one per damping ratio) share its record number.
%   Errors: kavrimo:flatfile (the file cannot be read, or lacks the columns
%   record, file, damping or any psa column; the message names it).

  [fid, message] = fopen(path, 'r');
  if (fid < 0)
    error('kavrimo:flatfile', '%s: cannot read the flatfile ''%s'': %s', caller, path, message);
  end
  text = fread(fid, Inf, '*char')';
  fclose(fid);
  lines = regexp(text, '\r?\n', 'split');
  lines = lines(~cellfun(@isempty, lines));
  if (isempty(lines))
    error('kavrimo:flatfile', '%s: the flatfile ''%s'' is empty', caller, path);
  end
  names = fields_of(lines{1});
  rows = cell(numel(lines) - 1, numel(names));
  for k = 2:numel(lines)
    values = fields_of(lines{k});
    if (numel(values) ~= numel(names))
      error('kavrimo:flatfile', '%s: line %d of the flatfile ''%s'' has %d fields, its header %d', ...
            caller, k, path, numel(values), numel(names));
    end
    rows(k - 1, :) = values;
  end
  column = @(name) find(strcmp(names, name), 1);
  % A column by its name, with or without its unit ('pga_1 [g]', 'pga_1').
  named = @(name) find(~cellfun(@isempty, regexp(names, ['^' regexptranslate('escape', name) '(\s*\[.*\])?$'], 'once')), 1);
  for name = {'record', 'file', 'damping'}
    if (isempty(column(name{1})))
      error('kavrimo:flatfile', '%s: the flatfile ''%s'' has no column ''%s''', caller, path, name{1});
    end
  end
  % The spectral columns: kind (a component number, rotdP, gmrotdQ or
  % gmrotiQ) and period, from names such as 'psa_2 T=0.5 s [g]' or
  % 'psa_rotd100(T=0.5)'.
  tokens = regexp(names, '^psa_(\w+?)\s*\(?\s*T=([-+0-9.eE]+)', 'tokens', 'once');
  spectral = find(~cellfun(@isempty, tokens));
  if (isempty(spectral))
    error('kavrimo:flatfile', '%s: the flatfile ''%s'' has no psa column (kavrimo_batch''s ''CsvQuantity'' ''psa'')', ...
          caller, path);
  end
  kinds = cellfun(@(t) t{1}, tokens(spectral), 'UniformOutput', false);
  periodsOf = cellfun(@(t) str2double(t{2}), tokens(spectral));
  periods = unique(periodsOf(:));
  number = @(j) str2double(rows(:, j));
  records = number(column('record'));
  damping = number(column('damping'));
  [ids, first] = unique(records, 'first');
  [~, order] = sort(first);
  ids = ids(order);
  componentKinds = unique(str2double(kinds(~cellfun(@isempty, regexp(kinds, '^\d+$', 'once')))));
  rotdKinds = kinds(strncmp(kinds, 'rotd', 4));
  percentiles = unique(str2double(strrep(rotdKinds, 'rotd', '')));
  gmrotKinds = kinds(strncmp(kinds, 'gmroti', 6));
  gmrotPercentiles = unique(str2double(strrep(gmrotKinds, 'gmroti', '')));
  R = struct('file', {}, 'error', {}, 'meta', {}, 'periods', {}, 'damping', {}, 'pga', {}, ...
             'psa', {}, 'rotd', {}, 'gmrot', {});
  for r = 1:numel(ids)
    at = find(records == ids(r));
    zetas = damping(at).';
    nZ = numel(at);
    file = rows{at(1), column('file')};
    j = column('file2');
    if (~isempty(j) && ~isempty(rows{at(1), j}))
      file = {file, rows{at(1), j}};
    end
    meta = struct('station', text_of(rows, at(1), column('station')), ...
                  'event', text_of(rows, at(1), column('event')), ...
                  'magnitude', number_of(rows, at(1), column('magnitude')));
    c = numel(componentKinds);
    psa = NaN(numel(periods), nZ, c);
    pga = NaN(1, c);
    for q = 1:c
      psa(:, :, q) = spectrum(rows, at, names, spectral, kinds, periodsOf, periods, sprintf('%d', componentKinds(q)));
      pga(q) = number_of(rows, at(1), named(sprintf('pga_%d', componentKinds(q))));
    end
    used = ~all(all(isnan(psa), 1), 2);            % a record with fewer components
    psa = psa(:, :, used);
    pga = pga(used);
    rotd = [];
    if (~isempty(percentiles))
      rotd = struct('percentiles', percentiles(:).', 'psa', NaN(numel(periods), nZ, numel(percentiles)), ...
                    'pga', NaN(1, numel(percentiles)));
      for p = 1:numel(percentiles)
        rotd.psa(:, :, p) = spectrum(rows, at, names, spectral, kinds, periodsOf, periods, ...
                                     ['rotd' kavrimo_shortest(percentiles(p))]);
        rotd.pga(p) = number_of(rows, at(1), named(['pga_rotd' kavrimo_shortest(percentiles(p))]));
      end
      if (all(isnan(rotd.psa(:))))
        rotd = [];
      end
    end
    gmrot = [];
    if (~isempty(gmrotPercentiles))
      gmrot = struct('percentiles', gmrotPercentiles(:).', 'd', [], 'i', [], 'angle', NaN(nZ, numel(gmrotPercentiles)));
      for p = 1:numel(gmrotPercentiles)
        q = kavrimo_shortest(gmrotPercentiles(p));
        gmrot.d(:, :, p) = spectrum(rows, at, names, spectral, kinds, periodsOf, periods, ['gmrotd' q]);
        gmrot.i(:, :, p) = spectrum(rows, at, names, spectral, kinds, periodsOf, periods, ['gmroti' q]);
        j = named(['angle_gmroti' q]);
        for z = 1:nZ
          gmrot.angle(z, p) = number_of(rows, at(z), j);
        end
      end
      if (all(isnan(gmrot.i(:))))
        gmrot = [];
      end
    end
    R(end + 1, 1) = struct('file', {file}, 'error', [], 'meta', meta, 'periods', periods, ...
                           'damping', zetas, 'pga', pga, 'psa', psa, 'rotd', rotd, 'gmrot', gmrot);
  end
end

% One kind's spectrum, nT x nZ (NaN where the flatfile has no such column).
function values = spectrum(rows, at, names, spectral, kinds, periodsOf, periods, kind)
  values = NaN(numel(periods), numel(at));
  for j = find(strcmp(kinds, kind))
    k = find(periods == periodsOf(j), 1);
    values(k, :) = str2double(rows(at, spectral(j))).';
  end
end

function value = number_of(rows, r, j)
  value = NaN;
  if (~isempty(j))
    value = str2double(rows{r, j});
  end
end

function value = text_of(rows, r, j)
  value = '';
  if (~isempty(j))
    value = rows{r, j};
  end
end

% The fields of one CSV line: texts in double quotes (a quote doubled) or
% bare values.
function values = fields_of(line)
  if (~any(line == '"'))
    values = strsplit(line, ',', 'CollapseDelimiters', false);
    return;
  end
  values = regexp(line, '(?:^|,)("(?:[^"]|"")*"|[^,]*)', 'tokens');
  values = cellfun(@(t) t{1}, values, 'UniformOutput', false);
  quoted = ~cellfun(@isempty, regexp(values, '^".*"$', 'once'));
  values(quoted) = cellfun(@(v) strrep(v(2:end - 1), '""', '"'), values(quoted), 'UniformOutput', false);
end
