function [R, skipped] = kavrimo_batch(files, periods, zeta, varargin)
%KAVRIMO_BATCH Response spectra of many records: a list, a folder or horizontal pairs.
%   R = kavrimo_batch(files, periods, zeta) reads every record with
%   kavrimo_read and computes its spectra with kavrimo_spectra(record, dt,
%   periods, zeta). files is
%     - a cell array (vector) of file names: one record per file;
%     - a folder name: every file in it and in its subfolders, as an
%       event's folder comes from the agencies with a subfolder per station
%       or format (not names starting with '.'), whose content kavrimo_read
%       recognises, in the order of their paths below the folder (a
%       folder's files before its subfolders', each level by name); files
%       of no record format are skipped;
%     - an n x 2 cell array (n >= 2, or any n with the 'RotD' or 'GMRot'
%       option):
%       one record per row, the two horizontal components of a station, for
%       kavrimo_spectra's RotD spectra.
%   A file with several acceleration channels (COSMOS, CSMIP, GeoNet, CWB,
%   RENADIC) is one record with one component per channel, all read in one
%   reading of the file; its channels must share dt. A pair's two files give
%   one component each (their first channel).
%
%   R = kavrimo_batch(files, periods, zeta, Name, Value, ...) takes
%   kavrimo_spectra's options ('Interpolation', 'RotD', 'GMRot',
%   'GMRotPeriods'), passed on to it for
%   every record, and these of its own:
%     'Process', options  a cell array of kavrimo_process's Name, Value
%                         options (all but 'Unit': the records are read in
%                         g; {} for its defaults): each record is processed
%                         first, and its measures and spectra are those of
%                         the whole padded P.acc. Its 'MaxLowpass' is 0.8
%                         unless given: a low-pass corner above 0.8 of a
%                         record's Nyquist frequency is lowered to it (a
%                         folder of 200 and 50 sps records takes one
%                         'Bandpass', [0.1 25]), which the record's
%                         processing steps and flatfile row say; with
%                         'MaxLowpass', [] a corner at or above a
%                         record's Nyquist frequency fails that record
%                         (kavrimo:optionValue in R(k).error).
%                         Default: none, the records as read.
%     'Measures', tf      true: kavrimo_measures of each record (with the
%                         'RotD' percentiles, if given) in R(k).measures and
%                         the flatfile; false by default
%     'Ductility', mu     constant-ductility spectra of each component
%                         (kavrimo_inelastic, elastoplastic, for the targets
%                         mu, each >= 1, at the periods > 0) in R(k).inelastic
%                         and the flatfile; none by default
%     'CsvFile', path     also writes a flatfile of the batch to the CSV
%                         file path (below)
%     'CsvQuantity', q    the spectrum written: 'psa' (default), 'sa',
%                         'psv', 'sv' or 'sd'
%     'Progress', tf      a line on the terminal every few seconds (records
%                         done, records per second, time left) and a summary
%                         at the end; true by default
%     'Parallel', tf      true (default): every core, when the host offers
%                         them (below); false: one record after another
%     'Recursive', tf     true (default): a folder's subfolders are searched
%                         too, at every depth; false: its own files only
%     'Resample', dt      unevenly sampled film records (old SMC and CSMIP
%                         files) read by kavrimo_read(file, 'Resample', dt):
%                         interpolated onto a grid of step dt s; without
%                         it they fail (kavrimo:readUneven in R(k).error)
%     'Event', catalogue  events as users keep them, to fill each record's
%                         event where its file does not state it: a struct
%                         array, a MATLAB table or a CSV file's name, with
%                         the fields (columns) id, time (ISO 8601 UTC),
%                         lat, lon, depth (km) and magnitude (names in any
%                         case; latitude, longitude, mag and magnitude_type
%                         also read). A record is matched by its event id,
%                         else by its event_time (its start where the
%                         file gives none): the one catalogue event
%                         within 'EventTolerance' of it. Fields its file
%                         states are kept; repi and rhypo follow the
%                         coordinates filled; R(k).meta.event_match says
%                         'id', 'time' or '' (none, or several that near).
%     'EventTolerance', s the time match's tolerance, s (default 10)
%   Names and text values are taken in any case, as character rows or string
%   scalars, each shortened to any prefix that names only one of them
%   ('Interp', 'FOUR', 'CsvQ', 'Rot', 'Meas'; not 'Csv' nor 'Pr', which
%   name two).
%
%   [R, skipped] = kavrimo_batch(...) also returns the files of a folder
%   that were skipped for holding no record format, a column cell array of
%   their paths (numel(skipped) of them; the summary line says how many).
%
%   R is an n x 1 struct array, one element per record (or pair):
%     R(k).file       the file name (char), or a pair's two names (1 x 2 cell)
%     R(k).dt         the time step, s
%     R(k).npts       the number of samples of each component, as read
%                     (before any padding); 1 x c when a file's channels
%                     differ in length: each channel is then processed,
%                     measured and its spectra computed on its own
%     R(k).pga        the peak absolute acceleration of each component, g
%                     (1 x c; of the processed record with 'Process')
%     R(k).error      [] when the record was read and its spectra computed;
%                     otherwise a struct with the identifier and message of
%                     the error, and the other fields are empty. A failed
%                     record never stops the batch.
%     R(k).meta       what the file's header says (kavrimo_read's meta of
%                     its first channel; '' and NaN where it does not
%                     say): format, network, station, station_name,
%                     station_lat, station_lon, station_elevation, event,
%                     event_time, event_lat, event_lon, event_depth,
%                     magnitude, magnitude_type, start, repi, rhypo; and of
%                     each component (1 x c, a pair's from each file):
%                     component and channel_code (cell arrays of texts),
%                     azimuth and vertical
%     R(k).processing [] without 'Process'; else kavrimo_process's steps,
%                     summary and padding for the record
%     R(k).measures   [] without 'Measures'; else kavrimo_measures' struct
%     R(k).inelastic  [] without 'Ductility'; else a 1 x c struct array,
%                     kavrimo_inelastic's struct for each component
%     and every field of kavrimo_spectra's result (periods, damping, psa,
%     sa, psv, sv, sd, ...), as kavrimo_spectra returns them (empty for a
%     failed record).
%
%   The CSV file is a flatfile: one header row naming each column and its
%   unit ('pga_1 [g]', 'pgv_1 [cm/s]', 'psa_2(T=0.5) [g]'; none for a count
%   or a text), then one row per record (or pair) and damping ratio; failed
%   records have none. Its columns: record (the index k in R), file (file2:
%   a pair's second), format, station, event, magnitude, dt [s], npts,
%   components, processing (the steps' summary, or none), version (of the
%   toolbox), damping, network, station_name, event_time, magnitude_type,
%   start, station_lat [deg], station_lon [deg], station_elevation [m],
%   event_lat [deg], event_lon [deg], event_depth [km], repi [km], rhypo
%   [km] (R(k).meta's); for each component c = 1 ... C (the most any record
%   has): component_c, channel_code_c, azimuth_c [deg], vertical_c, pga_c
%   [g], and with 'Measures' pgv_c [cm/s], pgd_c
%   [cm], tpga_c, tpgv_c, tpgd_c [s] (in the record as read: the padding's
%   time taken off), arias_c [m/s], d5_75_c, d5_95_c [s], cav_c, cav5_c
%   [g*s], bracketed_c [s]: the NGA-West2 flatfile's units; for a pair, for
%   each RotD percentile p (50 and 100 unless 'RotD' gives others):
%   pga_rotdp [g], pgv_rotdp [cm/s], pgd_rotdp [cm]; then the spectrum at
%   each period of each component, q_c(T=...), and of each RotD percentile,
%   q_rotdp(T=...) (psa and sa in g as RotD gives them, psv in cm/s and sd
%   in cm RotD's psa over omega and omega^2, none for sv), and for a pair
%   the maximum direction of PSA at each period, angle_rotd100(T=...) [deg];
%   with 'GMRot', for each of its percentiles q, q_gmrotdq(T=...) and
%   q_gmrotiq(T=...) (GMRotD and GMRotI, in q's unit; none for sa and sv)
%   and angle_gmrotiq [deg];
%   with 'Ductility', each component's constant-ductility strength for each
%   target and period > 0, cy_c(mu=... T=...) [g]. Each period T (s) is
%   written to the fewest significant digits, 3 at
%   least, that keep the columns' names distinct ('psa_1(T=0.0115) [g]');
%   R(k).periods holds them in full. Numbers have 17 significant digits, so
%   each reads back to the same double (NaN: a value the record has not, as
%   a magnitude the header does not give); texts are in double quotes, a
%   quote doubled (Octave's textscan reads numbers a few units of the last
%   place off; csv2cell reads them exactly). Read it with readtable(path,
%   'VariableNamingRule', 'preserve') in MATLAB, csv2cell(path) (Octave's io
%   package) or textscan (%q for the texts) in Octave, pandas.read_csv in
%   Python. A batch of pairs with a CsvFile and no 'RotD' computes RotD
%   [50 100], which R(k).rotd then holds.
%
%   Every core: in MATLAB, records run in a parfor loop when a parallel pool
%   is open (parpool); in Octave, through parcellfun of the parallel package
%   (Debian: octave-parallel) when it is installed, on nproc processes.
%   Otherwise one after another. Each record is computed the same way
%   wherever it runs, so the results are the same bits.
%
%   Errors (raised before any record is read):
%     kavrimo:batchFiles    files is not a cell array of names, a folder or
%                           an n x 2 cell array of names
%     kavrimo:batchEmpty    the list is empty, or the folder (with its
%                           subfolders, if 'Recursive') holds no file of a
%                           record format: the message names the folder
%                           and the files looked at (raised after reading)
%     kavrimo:option        an option name that is not text, names no option
%                           or several (of kavrimo_batch's and
%                           kavrimo_spectra's), or has no value after it
%     kavrimo:optionValue   an option's value of the wrong kind, or not one
%                           of the option's values ('Process': a cell array
%                           with an option or value kavrimo_process would
%                           refuse)
%                           (the messages of both name kavrimo_batch, the
%                           argument number and every valid name or value)
%     kavrimo:batchCsvFile  the CsvFile's folder does not exist (also raised
%                           after the batch if the file cannot be written)
%     and kavrimo_spectra's errors for periods and zeta, which are checked
%     once on a short zero record before the batch starts.
%   The errors kept in R(k).error are kavrimo_read's (kavrimo:readFormat for
%   a listed file of no record format; a folder's are skipped),
%   kavrimo_process's, kavrimo_measures', kavrimo_spectra's and
%     kavrimo:batchChannels  a file's channels differ in dt, or in length
%                            with 'RotD'
%     kavrimo:batchPair      a pair's two files differ in dt or length
%
%   Example:
%       periods = logspace(-2, 1, 50);
%       R = kavrimo_batch('records/', periods, 0.05, 'CsvFile', 'flatfile.csv', ...
%                         'Process', {'Bandpass', [0.1 25], 'Taper', 0.05}, ...
%                         'Measures', true);
%       failed = R(~cellfun(@isempty, {R.error}));
%       T = readtable('flatfile.csv');     % MATLAB; Octave: csv2cell
%
%   See also kavrimo_read, kavrimo_process, kavrimo_measures,
%   kavrimo_spectra, kavrimo.

  [options, spectraOptions] = batch_options(varargin);
  rotd = ~isempty(options.RotD);
  % RotD and GMRot are of pairs: a single row of two files is then a pair.
  paired = rotd || ~isempty(options.GMRot);
  [items, fromFolder] = batch_items(files, paired, options.Recursive);
  if ~rotd && ~isempty(options.CsvFile) && ~isempty(items) && iscell(items{1})
    % A flatfile of pairs gives their RotD50 and RotD100.
    spectraOptions(end + 1:end + 2) = {'RotD', [50 100]};
    paired = true;
  end
  folder = fileparts(options.CsvFile);
  if ~isempty(folder) && ~isfolder(folder)
    error('kavrimo:batchCsvFile', 'kavrimo_batch: the CsvFile ''%s'' cannot be written: no folder ''%s''', ...
          options.CsvFile, folder);
  end

  % The arguments of kavrimo_spectra, checked once: an error here names the
  % argument, instead of appearing in every record's error field.
  kavrimo_spectra(zeros(8, 1 + paired), 0.01, periods, zeta, spectraOptions{:});

  % Each record runs kavrimo_batch_record (private/) through batch_one, a
  % local function: Octave's parcellfun workers can call a handle to a local
  % function, not an anonymous one that calls a private function.
  results = run_all({periods, zeta, spectraOptions, options.Process, options.Measures, options.Ductility, ...
                     options.Resample}, items, options);
  skipped = cell(0, 1);
  if fromFolder
    % A folder's files that hold no record format are not records.
    unknown = cellfun(@(r) ~isempty(r.error) && strcmp(r.error.identifier, 'kavrimo:readFormat'), results);
    skipped = items(unknown);
    results = results(~unknown);
    if isempty(results)
      error('kavrimo:batchEmpty', 'kavrimo_batch: no record in the folder ''%s''%s: %s', files, ...
            repmat(' or its subfolders', 1, options.Recursive), looked_at(numel(items)));
    end
  end
  R = batch_struct(results);
  if ~isempty(options.Event)
    for k = 1:numel(R)
      R(k).meta = kavrimo_event_fill(R(k).meta, options.Event, options.EventTolerance);
    end
  end
  if options.Progress
    failed = sum(~cellfun(@isempty, {R.error}));
    fprintf('kavrimo_batch: %d record(s), %d failed', numel(R), failed);
    if ~isempty(skipped)
      fprintf(', %d file(s) of no record format skipped', numel(skipped));
    end
    fprintf('\n');
  end
  if ~isempty(options.CsvFile)
    kavrimo_batch_csv(options.CsvFile, R, options.CsvQuantity);
  end
end

% ---------------------------------------------------------------------------
% Arguments.

% The batch's own options and kavrimo_spectra's in one table, so that every
% option error names kavrimo_batch, its argument and every name of both;
% kavrimo_spectra's are passed on as Name, Value pairs, spelled in full.
function [options, spectraOptions] = batch_options(args)
  spectraSpec = kavrimo_spectra_options();
  known = [{
    'CsvFile',     '',    'text',    []
    'CsvQuantity', 'psa', 'choice',  {'psa', 'sa', 'psv', 'sv', 'sd'}
    'Progress',    true,  'logical', []
    'Parallel',    true,  'logical', []
    'Process',     [],    @process_value, []
    'Measures',    false, 'logical', []
    'Recursive',   true,  'logical', []
    'Resample',    0,     @kavrimo_resample_value, []
    'Ductility',   zeros(1, 0), @ductility_value, []
    'Event',       [],    @kavrimo_event_catalogue, []
    'EventTolerance', 10, 'number',  [0 Inf]
  }; spectraSpec];
  [options, given] = kavrimo_options('kavrimo_batch', args, 4, known);
  spectraOptions = {};
  for k = 1:size(spectraSpec, 1)
    name = spectraSpec{k, 1};
    if given.(name)
      spectraOptions(end + 1:end + 2) = {name, options.(name)};
    end
  end
end

% The value of 'Ductility': the targets mu, a non-empty real vector, each
% finite and >= 1, as a row.
function value = ductility_value(value, where)
  if ~isa(value, 'double') || ~isreal(value) || isempty(value) || ~isvector(value) || ...
     ~all(value(:) >= 1 & isfinite(value(:)))
    error('kavrimo:optionValue', '%s must be a vector of ductilities, each finite and >= 1', where);
  end
  value = reshape(value, 1, []);
end

% The value of 'Process': a cell array of kavrimo_process's Name, Value
% options but 'Unit' (the records are read in g), checked here, before any
% record is read, but for the corners against each record's Nyquist
% frequency, which its own run checks; the options spelled in full.
function value = process_value(value, where)
  if ~iscell(value) || ~(isempty(value) || isvector(value))
    error('kavrimo:optionValue', ...
          '%s must be a cell array of kavrimo_process''s Name, Value options ({} for its defaults), got a %s', ...
          where, class(value));
  end
  known = kavrimo_process_options(0);
  known = known(~strcmp(known(:, 1), 'Unit'), :);
  try
    [parsed, given] = kavrimo_options(where, value, 1, known);
  catch err
    % A wrong name in the cell is a wrong value of 'Process'.
    error('kavrimo:optionValue', '%s', err.message);
  end
  value = {};
  for k = 1:size(known, 1)
    if given.(known{k, 1})
      value(end + 1:end + 2) = {known{k, 1}, parsed.(known{k, 1})};
    end
  end
  % One 'Bandpass' for a folder of mixed sampling rates: each record's
  % low-pass corner at most 0.8 of its Nyquist frequency, unless asked.
  if ~given.MaxLowpass
    value(end + 1:end + 2) = {'MaxLowpass', 0.8};
  end
end

% The records: names (char) or pairs of names (1 x 2 cells), and whether
% they are a folder's files.
function [items, fromFolder] = batch_items(files, rotd, recursive)
  fromFolder = false;
  if isa(files, 'string')
    files = cellstr(files);
    if numel(files) == 1
      files = files{1};
    end
  end
  if ischar(files) && isrow(files)
    items = folder_items(files, recursive);
    fromFolder = true;
    if isempty(items)
      error('kavrimo:batchEmpty', 'kavrimo_batch: no record in the folder ''%s''%s: %s', files, ...
            repmat(' or its subfolders', 1, recursive), looked_at(0));
    end
    return;
  end
  if ~iscell(files) || ~all(cellfun(@(f) ischar(f) && isrow(f), files(:)))
    error('kavrimo:batchFiles', ...
          'kavrimo_batch: files must be a cell array of file names, a folder or an n x 2 cell array of pairs');
  end
  if size(files, 2) == 2 && (size(files, 1) >= 2 || rotd)
    items = cell(size(files, 1), 1);
    for k = 1:size(files, 1)
      items{k} = files(k, :);
    end
  elseif isempty(files)
    error('kavrimo:batchEmpty', 'kavrimo_batch: the list of files is empty: no record to run');
  elseif isvector(files)
    items = reshape(files, [], 1);
  else
    error('kavrimo:batchFiles', ...
          'kavrimo_batch: files is a %d x %d cell array: a list must be a vector, pairs n x 2', ...
          size(files, 1), size(files, 2));
  end
end

% The folder's files (and, if recursive, its subfolders', at every depth;
% no names starting with '.'), a folder's own files by name before its
% subfolders' in name order, so that the order depends on the paths alone;
% each is read once, in the batch, and dropped there if of no record format.
function items = folder_items(folder, recursive, depth)
  if nargin < 3
    depth = 0;
  end
  if ~isfolder(folder)
    error('kavrimo:batchFiles', 'kavrimo_batch: ''%s'' is no folder', folder);
  end
  if depth > 64
    % A link to a folder above would lead round for ever.
    error('kavrimo:batchFiles', 'kavrimo_batch: ''%s'' lies 64 folders deep: a link to a folder above it?', folder);
  end
  listing = dir(folder);
  listing = listing(~strncmp({listing.name}, '.', 1));
  names = sort({listing(~[listing.isdir]).name});
  items = cell(numel(names), 1);
  for k = 1:numel(names)
    items{k} = fullfile(folder, names{k});
  end
  if recursive
    for sub = sort({listing([listing.isdir]).name})
      items = [items; folder_items(fullfile(folder, sub{1}), true, depth + 1)];
    end
  end
end

% What a folder's error says was looked at.
function text = looked_at(count)
  if count == 0
    text = 'it holds no file';
  else
    text = sprintf('none of its %d file(s) is of a record format kavrimo_read reads', count);
  end
end

% ---------------------------------------------------------------------------
% Running the records: in chunks of a few seconds each, so that progress is
% printed between chunks whichever way a chunk runs. Without progress they
% run as one chunk: each chunk starts the workers afresh and waits for its
% slowest record (a tenth of a 100-pair run on 4 workers in 3 chunks).

function results = run_all(args, items, options)
  n = numel(items);
  results = cell(n, 1);
  [mode, workers] = parallel_mode(options.Parallel, n);
  started = tic;
  lastPrint = 0;
  done = 0;
  chunk = max(1, 2 * workers);            % the first chunk measures the rate
  if ~options.Progress
    chunk = n;
  end
  while done < n
    range = done + 1:min(n, done + chunk);
    results(range) = run_chunk(args, items(range), mode, workers);
    done = range(end);
    elapsed = toc(started);
    rate = done / max(elapsed, eps);
    % The next chunk: about 3 s of work (the time between two lines of
    % progress), whole rounds of the workers.
    chunk = max(workers, workers * round(3 * rate / workers));
    if options.Progress && done < n && elapsed - lastPrint >= 3
      fprintf('kavrimo_batch: %d/%d records, %.1f records/s, %.0f s left\n', ...
              done, n, rate, (n - done) / rate);
      flush_output();
      lastPrint = elapsed;
    end
  end
end

% 'parfor' (MATLAB with an open pool), 'parcellfun' (Octave's parallel
% package) or 'serial', and the number of workers.
function [mode, workers] = parallel_mode(wanted, n)
  mode = 'serial';
  workers = 1;
  if ~wanted || n < 2
    return;
  end
  if exist('OCTAVE_VERSION', 'builtin')
    try
      pkg('load', 'parallel');
      if exist('parcellfun', 'file') && nproc() > 1
        mode = 'parcellfun';
        workers = nproc();
      end
    catch
      mode = 'serial';
    end
  elseif exist('gcp', 'file')
    pool = gcp('nocreate');
    if ~isempty(pool)
      mode = 'parfor';
      workers = pool.NumWorkers;
    end
  end
end

function results = run_chunk(args, items, mode, workers)
  n = numel(items);
  results = cell(n, 1);
  switch mode
    case 'parcellfun'
      results = parcellfun(min(workers, n), @batch_one, items, repmat({args}, size(items)), ...
                           'UniformOutput', false, 'VerboseLevel', 0);
      results = reshape(results, [], 1);
    case 'parfor'
      parfor k = 1:n
        results{k} = batch_one(items{k}, args);
      end
    otherwise
      for k = 1:n
        results{k} = batch_one(items{k}, args);
      end
  end
end

function result = batch_one(item, args)
  result = kavrimo_batch_record(item, args{:});
end

function flush_output()
  if exist('OCTAVE_VERSION', 'builtin')
    fflush(stdout);
  else
    drawnow('update');
  end
end

% ---------------------------------------------------------------------------
% The result.

% One struct element per record: file, dt, npts, pga, error, then the
% spectra's fields (empty for a failed record).
function R = batch_struct(results)
  own = {'file', 'dt', 'npts', 'pga', 'error', 'meta', 'processing', 'measures', 'inelastic'};
  n = numel(results);
  spectra = cell(1, n);
  for k = 1:n
    spectra{k} = results{k}.spectra;
  end
  ok = ~cellfun('isempty', spectra);
  names = {};
  if any(ok)
    names = fieldnames(spectra{find(ok, 1)})';
    names = names(~ismember(names, own));
  end
  % The fields one column per record, taken from the records joined into
  % one struct array (every record has kavrimo_batch_record's shape, and the
  % spectra have one shape for one set of options), then the struct array
  % made at once: 0.01 s for 1000 records, where assigning R(k).(field) one
  % by one took 0.25 s.
  values = cell(numel(own) + numel(names), n);
  if n > 0
    joined = [results{:}];
    for j = 1:numel(own)
      values(j, :) = {joined.(own{j})};
    end
  end
  try
    joined = [spectra{ok}];
  catch
    joined = [];  % spectra of other shapes, which do not join
  end
  if isstruct(joined)
    for j = 1:numel(names)
      values(numel(own) + j, ok) = {joined.(names{j})};
    end
  else
    % Those fields of the first spectra that each record's have.
    for k = find(ok)
      for j = 1:numel(names)
        if isfield(spectra{k}, names{j})
          values{numel(own) + j, k} = spectra{k}.(names{j});
        end
      end
    end
  end
  R = cell2struct(values, [own, names], 1);
end

