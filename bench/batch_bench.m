% batch_bench: pairs per second of kavrimo_batch(pairs, T, 0.05, 'RotD', 50)
% on generated horizontal pairs of PEER .AT2 files (16,396 samples at
% dt = 0.005 s, the length of a PEER record), at PEER's 111 NGA-West2
% periods (0.01 to 20 s): serial, then with every core, the speedup and the
% core count, and where a pair's time goes (its two reads and its spectra,
% timed one by one on the first pairs). Run by scripts/bench_batch.sh;
% KAVRIMO_BENCH_RECORDS changes the number of pairs (1000).
function batch_bench()
  pairs = str2double(getenv('KAVRIMO_BENCH_RECORDS'));
  if ~(pairs >= 1)
    pairs = 1000;
  end
  npts = 16396;
  dt = 0.005;
  periods = peer_periods();
  zeta = 0.05;

  folder = tempname();
  mkdir(folder);
  cleanup = onCleanup(@() remove_folder(folder));
  fprintf('Writing %d pairs of .AT2 records of %d samples to %s ...\n', pairs, npts, folder);
  rand('seed', 1);
  t = (1:npts)' * dt;
  envelope = min(t / 5, 1) .* exp(-max(t - 25, 0) / 15);
  files = cell(pairs, 2);
  for k = 1:pairs
    record = filter(1, [1 -1.6 0.7], rand(npts, 2) - 0.5) .* [envelope, envelope];
    record = 0.3 * record / max(abs(record(:)));
    for c = 1:2
      files{k, c} = fullfile(folder, sprintf('pair%04d_h%d.AT2', k, c));
      kavrimo_write_record(files{k, c}, 'AT2', record(:, c), dt);
    end
  end

  % Where a pair's time goes, on the first pairs (after a warm-up).
  sample = min(pairs, 20);
  kavrimo_spectra(kavrimo_read(files{1, 1}) * [1 1], dt, periods, zeta, 'RotD', 50);
  reading = 0;
  spectra = 0;
  for k = 1:sample
    start = tic;
    pair = [kavrimo_read(files{k, 1}), kavrimo_read(files{k, 2})];
    reading = reading + toc(start);
    start = tic;
    kavrimo_spectra(pair, dt, periods, zeta, 'RotD', 50);
    spectra = spectra + toc(start);
  end

  fprintf('%d periods, %g %% damping, RotD50.\n', numel(periods), 100 * zeta);
  tic;
  serial = kavrimo_batch(files, periods, zeta, 'RotD', 50, 'Parallel', false, 'Progress', false);
  serialTime = toc;
  tic;
  parallel = kavrimo_batch(files, periods, zeta, 'RotD', 50, 'Progress', false);
  parallelTime = toc;
  if ~isequaln(serial, parallel) || any(~cellfun(@isempty, {serial.error}))
    error('batch_bench:results', 'the serial and parallel runs differ, or a pair failed');
  end
  cores = nproc();
  fprintf('\n%-22s %10s %14s %16s\n', '', 'time [s]', 'pairs/s', 'pairs/s per core');
  fprintf('%-22s %10.2f %14.1f %16.1f\n', 'serial', serialTime, pairs / serialTime, pairs / serialTime);
  fprintf('%-22s %10.2f %14.1f %16.1f\n', sprintf('every core (%d)', cores), parallelTime, ...
          pairs / parallelTime, pairs / parallelTime / cores);
  fprintf('speedup: %.2fx\n', serialTime / parallelTime);
  fprintf('a pair, serially (mean of %d): reading both files %.1f ms, kavrimo_spectra with RotD50 %.1f ms\n', ...
          sample, 1e3 * reading / sample, 1e3 * spectra / sample);
end

function remove_folder(folder)
  confirm_recursive_rmdir(false, 'local');
  rmdir(folder, 's');
end
