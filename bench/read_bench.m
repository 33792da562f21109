% Benchmark of kavrimo_read (run by scripts/bench.sh), in one Octave session:
% a 16,396-sample PEER .AT2 file written here, read by kavrimo_read against
% sscanf(fileread(f), '%f') of the same file, and every real file of
% tests/data/records read with 'all', its time per sample against the .AT2's.
% Best of several runs of each call. Prints the ratios and their targets
% (kavrimo_read / sscanf <= 0.3; no format slower per sample than .AT2 by
% more than 1.5x). Needs the built modules on the path (KAVRIMO_MODULE_DIR).
here = fileparts(mfilename("fullpath"));
addpath(getenv("KAVRIMO_MODULE_DIR"), here, fullfile(here, "..", "tests", "octave"));
runs = 20;

n = 16396;
dt = 0.005;
randn("state", 1);
t = (1:n)' * dt;
record = filter(1, [1 -1.6 0.7], randn(n, 1)) .* min(t / 5, 1) .* exp(-max(t - 25, 0) / 15);
record = 0.3 * record / max(abs(record));
at2 = [tempname() ".AT2"];
kavrimo_write_record(at2, "AT2", record, dt);
ours = best_time(@() kavrimo_read(at2), runs);
plain = best_time(@() sscanf(fileread(at2), "%f"), runs);
perSample = ours / n;
printf("%d-sample .AT2, best of %d runs\n", n, runs);
printf("  kavrimo_read                 %8.2f ms\n", 1e3 * ours);
printf("  sscanf(fileread(f), '%%f')    %8.2f ms\n", 1e3 * plain);
printf("ratio kavrimo_read / sscanf:   %.2f (target <= 0.3)\n\n", ours / plain);
delete(at2);

printf("Real files, kavrimo_read(f, 'all'): time per sample / the .AT2's (target <= 1.5)\n");
printf("  %-46s %-8s %8s %9s %7s\n", "file", "format", "samples", "ms", "ratio");
files = glob(fullfile(here, "..", "tests", "data", "records", "*", "*"));
worst = 0;
for k = 1:numel(files)
  [~, name, ext] = fileparts(files{k});
  if strcmp(ext, ".md")
    continue;
  end
  try
    [r, ~, meta] = kavrimo_read(files{k}, "all");
  catch err
    printf("  %-46s refused: %s\n", [name ext], err.identifier);
    continue;
  end
  samples = sum(cellfun(@numel, cellstr_or_cell(r)));
  time = best_time(@() kavrimo_read(files{k}, "all"), runs);
  ratio = (time / samples) / perSample;
  worst = max(worst, ratio);
  printf("  %-46s %-8s %8d %9.2f %7.2f\n", [name ext], meta(1).format, samples, 1e3 * time, ratio);
end
printf("worst ratio per sample / .AT2: %.2f (target <= 1.5)\n", worst);

function c = cellstr_or_cell(r)
  if iscell(r)
    c = r;
  else
    c = num2cell(r, 1);
  end
end
