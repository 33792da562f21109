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
  periods = [0.01 0.02 0.022 0.025 0.029 0.03 0.032 0.035 0.036 0.04 0.042 0.044 0.045 ...
             0.046 0.048 0.05 0.055 0.06 0.065 0.067 0.07 0.075 0.08 0.085 0.09 0.095 ...
             0.1 0.11 0.12 0.13 0.133 0.14 0.15 0.16 0.17 0.18 0.19 0.2 0.22 0.24 0.25 ...
             0.26 0.28 0.29 0.3 0.32 0.34 0.35 0.36 0.38 0.4 0.42 0.44 0.45 0.46 0.48 ...
             0.5 0.55 0.6 0.65 0.667 0.7 0.75 0.8 0.85 0.9 0.95 1 1.1 1.2 1.3 1.4 1.5 ...
             1.6 1.7 1.8 1.9 2 2.2 2.4 2.5 2.6 2.8 3 3.2 3.4 3.5 3.6 3.8 4 4.2 4.4 4.6 ...
             4.8 5 5.5 6 6.5 7 7.5 8 8.5 9 9.5 10 11 12 13 14 15 20];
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
