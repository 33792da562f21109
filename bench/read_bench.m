% Benchmark of kavrimo_read (run by scripts/bench_read.sh), in one Octave
% session: a 16,396-sample PEER .AT2 file written here, read by kavrimo_read
% against Octave's own reading of its numbers, fileread then sscanf(..., '%f')
% of the text after the four header lines (sscanf of the whole file would
% stop at the title's first letter); then every real file of
% tests/data/records read with 'all', its time per sample against the
% .AT2's, and the slowest file of each format. Best of several runs of each
% call; each is timed as [record, dt] = kavrimo_read(...) and with meta
% as well. A 2000-sample .AT2 of the same record splits the .AT2's time into a
% fixed cost and a cost per sample; each file's time beyond that cost per
% sample (its header and fixed cost) is printed too. Prints the ratios and
% their targets (kavrimo_read / sscanf <= 0.3; no format slower per sample
% than .AT2 by more than 1.5x). Needs the built modules on the path
% (KAVRIMO_MODULE_DIR).
here = fileparts(mfilename("fullpath"));
addpath(getenv("KAVRIMO_MODULE_DIR"), here, fullfile(here, "..", "tests", "octave"));
runs = 20;

% Octave's reading of an .AT2 file's numbers: the text after line 4, by sscanf.
function values = sscanf_at2(path)
  text = fileread(path);
  ends = find(text == "\n", 4);
  values = sscanf(text(ends(end) + 1:end), "%f");
end

% kavrimo_read as most callers call it, [record, dt], and as a batch calls
% it, meta included (meta is made only when asked for).
function read_two(varargin)
  [record, dt] = kavrimo_read(varargin{:});
end
function read_three(varargin)
  [record, dt, meta] = kavrimo_read(varargin{:});
end

function c = as_columns(r)
  if iscell(r)
    c = r;
  else
    c = num2cell(r, 1);
  end
end

n = 16396;
dt = 0.005;
randn("state", 1);
t = (1:n)' * dt;
record = filter(1, [1 -1.6 0.7], randn(n, 1)) .* min(t / 5, 1) .* exp(-max(t - 25, 0) / 15);
record = 0.3 * record / max(abs(record));
at2 = [tempname() ".AT2"];
kavrimo_write_record(at2, "AT2", record, dt);
if numel(sscanf_at2(at2)) ~= n || ~isequal(kavrimo_read(at2), sscanf_at2(at2))
  error("read_bench: kavrimo_read and sscanf differ on %s", at2);
end
% The same record's first 2000 samples: the .AT2's time is then a fixed
% cost plus a cost per sample, fitted from the two, timed in turn (a burst
% of load on the machine then spoils neither alone).
short = 2000;
at2short = [tempname() ".AT2"];
kavrimo_write_record(at2short, "AT2", record(1:short), dt);
ours = Inf;
shortTime = Inf;
for round = 1:4
  ours = min(ours, best_time(@() read_two(at2), runs / 4));
  shortTime = min(shortTime, best_time(@() read_two(at2short), runs / 4));
end
oursMeta = best_time(@() read_three(at2), runs);
delete(at2short);
plain = best_time(@() sscanf_at2(at2), runs);
perSample = ours / n;
perSampleMeta = oursMeta / n;
printf("%d-sample .AT2, best of %d runs\n", n, runs);
printf("  [record, dt] = kavrimo_read(f)      %8.2f ms\n", 1e3 * ours);
printf("  ... with meta                       %8.2f ms\n", 1e3 * oursMeta);
printf("  fileread + sscanf(data, '%%f')       %8.2f ms\n", 1e3 * plain);
printf("ratio kavrimo_read / sscanf:   %.2f (target <= 0.3)\n", ours / plain);
delete(at2);
slope = (ours - shortTime) / (n - short);
fixed = ours - slope * n;
% A file read at the .AT2's own fixed and per-sample cost is within 1.5x of
% its time per sample from this many samples on.
fewest = fixed / (1.5 * ours / n - slope);
printf("%d-sample .AT2 %.2f ms: fixed cost %.2f ms + %.1f ns a sample;\n", short, 1e3 * shortTime, ...
       1e3 * fixed, 1e9 * slope);
printf("a file read at that cost is within 1.5x per sample from %.0f samples on\n\n", fewest);

printf("Real files, [record, dt] = kavrimo_read(f, 'all'): time per sample / the .AT2's (target <= 1.5);\n");
printf("beyond: the time beyond the .AT2's cost per sample, the file's header and fixed cost;\n");
printf("with meta: the same with meta asked for, against the .AT2 read so\n");
printf("  %-46s %-8s %8s %9s %9s %7s %9s %9s\n", "file", "format", "samples", "ms", "ns/sample", "ratio", ...
       "beyond ms", "with meta");
files = glob(fullfile(here, "..", "tests", "data", "records", "*", "*"));
formats = {};
worstOf = zeros(0, 2);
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
  samples = sum(cellfun(@numel, as_columns(r)));
  time = best_time(@() read_two(files{k}, "all"), runs);
  ratio = (time / samples) / perSample;
  ratioMeta = (best_time(@() read_three(files{k}, "all"), runs) / samples) / perSampleMeta;
  printf("  %-46s %-8s %8d %9.2f %9.1f %7.2f %9.2f %9.2f\n", [name ext], meta(1).format, samples, ...
         1e3 * time, 1e9 * time / samples, ratio, 1e3 * (time - slope * samples), ratioMeta);
  at = find(strcmp(formats, meta(1).format));
  if isempty(at)
    formats{end + 1} = meta(1).format;
    worstOf(end + 1, :) = [ratio, ratioMeta];
  else
    worstOf(at, :) = max(worstOf(at, :), [ratio, ratioMeta]);
  end
end
printf("\nPer format, the slowest file's time per sample / the .AT2's ([record, dt]; with meta):\n");
for k = 1:numel(formats)
  printf("  %-8s %5.2f %5.2f\n", formats{k}, worstOf(k, 1), worstOf(k, 2));
end
printf("worst ratio per sample / .AT2: %.2f (target <= 1.5); with meta %.2f\n", max(worstOf(:, 1)), ...
       max(worstOf(:, 2)));
