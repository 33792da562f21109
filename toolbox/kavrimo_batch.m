function R = kavrimo_batch(files, periods, zeta, varargin)
%KAVRIMO_BATCH Response spectra of many records: a list, a folder or horizontal pairs.
%   R = kavrimo_batch(files, periods, zeta) reads every record with
%   kavrimo_read and computes its spectra with kavrimo_spectra(record, dt,
%   periods, zeta). files is
%     - a cell array (vector) of file names: one record per file;
%     - a folder name: every file in it (not its subfolders, not names
%       starting with '.') whose content kavrimo_read recognises, in name
%       order; files of no record format are skipped;
%     - an n x 2 cell array (n >= 2, or any n with the 'RotD' option):
%       one record per row, the two horizontal components of a station, for
%       kavrimo_spectra's RotD spectra.
%   A file with several acceleration channels (COSMOS, CSMIP, GeoNet, CWB,
%   RENADIC) is one record with one component per channel, all read in one
%   reading of the file; its channels must share dt. A pair's two files give
%   one component each (their first channel).
%
%   R = kavrimo_batch(files, periods, zeta, Name, Value, ...) takes
%   kavrimo_spectra's options ('Interpolation', 'RotD'), passed on to it for
%   every record, and these of its own:
%     'CsvFile', path     also writes the spectra to the CSV file path (below)
%     'CsvQuantity', q    the field of the spectra written: 'psa' (default),
%                         'sa', 'psv', 'sv' or 'sd'
%     'Progress', tf      a line on the terminal every few seconds (records
%                         done, records per second, time left) and a summary
%                         at the end; true by default
%     'Parallel', tf      true (default): every core, when the host offers
%                         them (below); false: one record after another
%   Names and text values are taken in any case, as character rows or string
%   scalars, each shortened to any prefix that names only one of them
%   ('Interp', 'FOUR', 'CsvQ', 'Rot'; not 'Csv' nor 'P', which name two).
%
%   R is an n x 1 struct array, one element per record (or pair):
%     R(k).file       the file name (char), or a pair's two names (1 x 2 cell)
%     R(k).dt         the time step, s
%     R(k).npts       the number of samples of each component (1 x c
%                     when a file's channels differ in length: each
%                     channel's spectra are then computed on its own)
%     R(k).pga        the peak absolute acceleration of each component, g
%                     (1 x c)
%     R(k).error      [] when the record was read and its spectra computed;
%                     otherwise a struct with the identifier and message of
%                     the error, and the other fields are empty. A failed
%                     record never stops the batch.
%     and every field of kavrimo_spectra's result (periods, damping, psa,
%     sa, psv, sv, sd, ...), as kavrimo_spectra returns them (empty for a
%     failed record).
%
%   The CSV file: a header line, then one line per record, component and
%   damping ratio: the record's index k in R, the component (1..c), the
%   damping ratio, then one value per period (17 significant digits, so
%   every double reads back to the same bits). Failed records have no line.
%   The header line is text: read the numbers with csvread(path, 1, 0), or
%   in MATLAB readmatrix(path), which skip it.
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
%     kavrimo:option        an option name that is not text, names no option
%                           or several (of kavrimo_batch's and
%                           kavrimo_spectra's), or has no value after it
%     kavrimo:optionValue   an option's value of the wrong kind, or not one
%                           of the option's values
%                           (the messages of both name kavrimo_batch, the
%                           argument number and every valid name or value)
%     kavrimo:batchCsvFile  the CsvFile's folder does not exist (also raised
%                           after the batch if the file cannot be written)
%     and kavrimo_spectra's errors for periods and zeta, which are checked
%     once on a short zero record before the batch starts.
%   The errors kept in R(k).error are kavrimo_read's (kavrimo:readFormat for
%   a listed file of no record format; a folder's are skipped),
%   kavrimo_spectra's and
%     kavrimo:batchChannels  a file's channels differ in dt, or in length
%                            with 'RotD'
%     kavrimo:batchPair      a pair's two files differ in dt or length
%
%   Example:
%       periods = logspace(-2, 1, 50);
%       R = kavrimo_batch('records/', periods, 0.05, 'CsvFile', 'psa.csv');
%       failed = R(~cellfun(@isempty, {R.error}));
%       M = csvread('psa.csv', 1, 0);      % [record, component, damping, PSA...]
%
%   See also kavrimo_read, kavrimo_spectra, kavrimo.

  [options, spectraOptions] = batch_options(varargin);
  rotd = ~isempty(options.RotD);
  [items, fromFolder] = batch_items(files, rotd);
  folder = fileparts(options.CsvFile);
  if ~isempty(folder) && ~isfolder(folder)
    error('kavrimo:batchCsvFile', 'kavrimo_batch: the CsvFile ''%s'' cannot be written: no folder ''%s''', ...
          options.CsvFile, folder);
  end

  % The arguments of kavrimo_spectra, checked once: an error here names the
  % argument, instead of appearing in every record's error field.
  kavrimo_spectra(zeros(8, 1 + rotd), 0.01, periods, zeta, spectraOptions{:});

  % Each record runs kavrimo_batch_record (private/) through batch_one, a
  % local function: Octave's parcellfun workers can call a handle to a local
  % function, not an anonymous one that calls a private function.
  results = run_all({periods, zeta, spectraOptions}, items, options);
  skipped = 0;
  if fromFolder
    % A folder's files that hold no record format are not records.
    unknown = cellfun(@(r) ~isempty(r.error) && strcmp(r.error.identifier, 'kavrimo:readFormat'), results);
    results = results(~unknown);
    skipped = sum(unknown);
  end
  R = batch_struct(results);
  if options.Progress
    failed = sum(~cellfun(@isempty, {R.error}));
    fprintf('kavrimo_batch: %d record(s), %d failed', numel(R), failed);
    if skipped > 0
      fprintf(', %d file(s) of no record format skipped', skipped);
    end
    fprintf('\n');
  end
  if ~isempty(options.CsvFile)
    write_csv(options.CsvFile, R, options.CsvQuantity);
  end
end

% ---------------------------------------------------------------------------
% Arguments.

% The batch's own options and kavrimo_spectra's in one table, so that every
% option error names kavrimo_batch, its argument and every name of both;
% kavrimo_spectra's are passed on as Name, Value pairs, spelled in full.
function [options, spectraOptions] = batch_options(args)
  spectraSpec = kavrimo_spectra_options();
  spec = [{
    'CsvFile',     '',    'text',    []
    'CsvQuantity', 'psa', 'choice',  {'psa', 'sa', 'psv', 'sv', 'sd'}
    'Progress',    true,  'logical', []
    'Parallel',    true,  'logical', []
  }; spectraSpec];
  [options, given] = kavrimo_options('kavrimo_batch', args, 4, spec);
  spectraOptions = {};
  for k = 1:size(spectraSpec, 1)
    name = spectraSpec{k, 1};
    if given.(name)
      spectraOptions(end + 1:end + 2) = {name, options.(name)};
    end
  end
end

% The records: names (char) or pairs of names (1 x 2 cells), and whether
% they are a folder's files.
function [items, fromFolder] = batch_items(files, rotd)
  fromFolder = false;
  if isa(files, 'string')
    files = cellstr(files);
    if numel(files) == 1
      files = files{1};
    end
  end
  if ischar(files) && isrow(files)
    items = folder_items(files);
    fromFolder = true;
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
  elseif isvector(files) || isempty(files)
    items = reshape(files, [], 1);
  else
    error('kavrimo:batchFiles', ...
          'kavrimo_batch: files is a %d x %d cell array: a list must be a vector, pairs n x 2', ...
          size(files, 1), size(files, 2));
  end
end

% The folder's files (no subfolders, no names starting with '.'), by name;
% each is read once, in the batch, and dropped there if of no record format.
function items = folder_items(folder)
  if ~isfolder(folder)
    error('kavrimo:batchFiles', 'kavrimo_batch: ''%s'' is no folder', folder);
  end
  listing = dir(folder);
  names = sort({listing(~[listing.isdir]).name});
  names = names(~strncmp(names, '.', 1));
  items = cell(numel(names), 1);
  for k = 1:numel(names)
    items{k} = fullfile(folder, names{k});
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
  names = {};
  for k = 1:numel(results)
    if ~isempty(results{k}.spectra)
      names = fieldnames(results{k}.spectra)';
      names = names(~ismember(names, {'file', 'dt', 'npts', 'pga', 'error'}));
      break;
    end
  end
  template = cell2struct(cell(1, 5 + numel(names)), [{'file', 'dt', 'npts', 'pga', 'error'}, names], 2);
  R = repmat(template, numel(results), 1);
  for k = 1:numel(results)
    r = results{k};
    R(k).file = r.file;
    R(k).dt = r.dt;
    R(k).npts = r.npts;
    R(k).pga = r.pga;
    R(k).error = r.error;
    for j = 1:numel(names)
      if ~isempty(r.spectra) && isfield(r.spectra, names{j})
        R(k).(names{j}) = r.spectra.(names{j});
      end
    end
  end
end

function write_csv(path, R, quantity)
  [fid, message] = fopen(path, 'w');
  if fid < 0
    error('kavrimo:batchCsvFile', 'kavrimo_batch: cannot write the CsvFile ''%s'': %s', path, message);
  end
  closer = onCleanup(@() fclose(fid));
  periods = [];
  for k = 1:numel(R)
    if isempty(R(k).error)
      periods = R(k).periods;
      break;
    end
  end
  fprintf(fid, 'record,component,damping%s\n', sprintf(',T=%.10g', periods));
  for k = 1:numel(R)
    if ~isempty(R(k).error)
      continue;
    end
    values = R(k).(quantity);                % nT x nZ x c
    for c = 1:size(values, 3)
      for z = 1:size(values, 2)
        fprintf(fid, '%d,%d,%.17g', k, c, R(k).damping(z));
        fprintf(fid, ',%.17g', values(:, z, c));
        fprintf(fid, '\n');
      end
    end
  end
end
