% batch_bench: records per second of kavrimo_batch on a folder of 1000
% generated two-component COSMOS V2 records of 8000 samples (dt = 0.005 s),
% at PEER's 111 NGA-West2 periods (0.01 to 20 s) and 5 % damping: serial,
% then with every core, and the speedup. Run by scripts/bench_batch.sh;
% KAVRIMO_BENCH_RECORDS changes the number of records.
function batch_bench()
  records = str2double(getenv('KAVRIMO_BENCH_RECORDS'));
  if ~(records >= 1)
    records = 1000;
  end
  npts = 8000;
  dt = 0.005;
  periods = peer_periods();
  zeta = 0.05;

  folder = tempname();
  mkdir(folder);
  cleanup = onCleanup(@() remove_folder(folder));
  fprintf('Writing %d two-component records of %d samples to %s ...\n', records, npts, folder);
  rand('seed', 1);
  envelope = sin(pi * (0:npts - 1)' / npts) .^ 2;
  for k = 1:records
    record = 0.2 * (rand(npts, 2) - 0.5) .* [envelope, envelope];
    kavrimo_write_record(fullfile(folder, sprintf('record%04d.v2c', k)), 'COSMOS', record, dt);
  end

  fprintf('%d periods, %g %% damping.\n', numel(periods), 100 * zeta);
  tic;
  serial = kavrimo_batch(folder, periods, zeta, 'Parallel', false);
  serialTime = toc;
  tic;
  parallel = kavrimo_batch(folder, periods, zeta);
  parallelTime = toc;
  if ~isequal(serial, parallel) || any(~cellfun(@isempty, {serial.error}))
    error('batch_bench:results', 'the serial and parallel runs differ, or a record failed');
  end
  cores = nproc();
  fprintf('\n%-22s %10s %14s\n', '', 'time [s]', 'records/s');
  fprintf('%-22s %10.2f %14.1f\n', 'serial', serialTime, records / serialTime);
  fprintf('%-22s %10.2f %14.1f\n', sprintf('every core (%d)', cores), parallelTime, records / parallelTime);
  fprintf('speedup: %.2fx\n', serialTime / parallelTime);
end

function remove_folder(folder)
  confirm_recursive_rmdir(false, 'local');
  rmdir(folder, 's');
end
