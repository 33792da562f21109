% Soak: many calls of kavrimo in one Octave session with random argument
% counts, shapes, classes and values. Every call either returns an output of
% the period list's first two dimensions or raises an error whose identifier
% starts with "kavrimo:"; the session's resident memory (VmRSS) after the calls
% stays within a tolerance of what it was after a warm-up; Octave then exits
% normally. Deterministic: the generators are seeded.
%
% KAVRIMO_SOAK_CALLS sets the number of calls (default 12000).
1;

% Dimensions of at most max_elements elements whose first two hold at most
% max_first_two (the output is made from the period list's first two): 0, 1
% and large dimensions, vectors, matrices and N-D arrays.
function dims = random_dims(max_elements, max_first_two)
  sizes = [0 0 1 1 1 2 3 5 8 17 100 1000 100000 2^31];   % 2^31 is past 32-bit dimensions
  do
    nd = kavrimo_pick([1 2 2 2 2 3 4]);
    dims = arrayfun(@(k) kavrimo_pick(sizes), 1:nd);
    if (nd == 1)
      dims = [dims 1];
    end
  until (prod(dims) <= max_elements && prod(dims(1:2)) <= max_first_two
         && prod(max(dims, 1)) <= 2^60)   % Octave's limit on an array's extent
end

function x = random_values(dims)
  special = [NaN Inf -Inf 0 -0 realmin/4 -realmin/4 realmin realmax -realmax 1e300 1e-300 ...
             0.005 0.01 0.05 0.5 1 -1 4];
  n = prod(dims);
  switch (randi(5))
    case 1
      x = randn(dims);
    case 2
      x = 4 * rand(dims);
    case 3
      x = reshape(special(randi(numel(special), 1, n)), dims);
    case 4
      x = randn(dims);
      k = randi(n + 1) - 1;
      x(randi(max(n, 1), 1, min(k, 3))) = special(randi(numel(special), 1, min(k, 3)));
    otherwise
      x = kavrimo_pick(special) * ones(dims);
  end
end

% Any argument: every class the caller can pass, with random dimensions.
function a = random_argument(max_elements)
  dims = random_dims(max_elements, 1e5);
  x = random_values(dims);
  numeric = {"single", "int8", "uint8", "int16", "uint16", "int32", "uint32", "int64", "uint64"};
  kind = kavrimo_pick([{"double", "double", "double", "double"}, numeric, ...
                       {"logical", "char", "cell", "struct", "complex", "sparse", "sparse logical", ...
                        "empty", "function handle"}]);
  if (strncmp(kind, "sparse", 6) && max(dims(1:2)) > 1e5)
    kind = "double";   % a sparse array stores one index per column
  end
  switch (kind)
    case "double"
      a = x;
    case numeric
      a = cast(x, kind);
    case "logical"
      a = logical(randi([0 1], dims));
    case "char"
      a = char(randi([32 126], dims));
    case "cell"
      a = num2cell(x);
    case "struct"
      a = struct("value", num2cell(x));
    case "complex"
      if (isempty(x))
        a = complex(x);   % complex(x, y) refuses some N-D empties
      else
        a = complex(x, randn(dims));
      end
    case "sparse"
      a = sparse(random_values(dims(1:2)));   % sparse arrays are 2-D
    case "sparse logical"
      a = sparse(random_values(dims(1:2)) > 0);
    case "empty"
      a = kavrimo_pick({[], zeros(0, 3), zeros(4, 0), zeros(1, 0, 2), "", {}, struct([]), single([])});
    otherwise
      a = @sin;
  end
end

% Arguments of the right classes with values that are mostly good, so that
% most such calls reach the sweep; some have a bad time step, damping ratio or
% sample, an empty argument or an odd shape.
function args = plausible_arguments()
  n = randi(3000);
  record = randn(n, 1);
  if (rand() < 0.5)
    record = record.';
  end
  if (rand() < 0.1)
    record(randi(n)) = kavrimo_pick([NaN Inf -Inf]);
  end
  if (rand() < 0.05)
    record = reshape(record(1:floor(n / 2) * 2), 2, []);
  end
  dt = kavrimo_pick({0.01, 0.01, 0.01, 0.01, 0.005, 0.02, [0.01 0.02], realmin / 4, 0, -0.01, NaN, Inf, []});
  count = randi(40);
  periods = [0, 4 * rand(1, count - 1)];
  switch (randi(6))
    case 1
      periods = periods.';
    case 2
      periods = reshape([periods zeros(1, mod(-count, 2))], 2, []);
    case 3
      periods = reshape([periods zeros(1, 23)](1:24), 2, 3, 4);
    case 4
      periods = kavrimo_pick({zeros(0, 0), zeros(3, 0), zeros(2, 5, 0), 0:0.5:4, -periods});
  end
  zeta = kavrimo_pick({0.05, 0.05, 0.05, 0.05, 0, 0.2, [0.05 0.1], -0.01, [], NaN, Inf});
  args = {record, dt, periods, zeta};
end

function args = random_arguments()
  if (rand() < 0.5)
    args = plausible_arguments();
    if (rand() < 0.3)
      args{randi(4)} = random_argument(50);
    end
    return;
  end
  count = kavrimo_pick([4 4 4 4 4 4 0 1 2 3 5 6]);
  budgets = [3000 50 40 50 50 50];   % elements per position; record x periods stays small
  args = arrayfun(@(k) random_argument(budgets(k)), 1:count, "UniformOutput", false);
end

% One call with nout outputs asked for: "" when it returned, or the error's
% identifier. For a returned call with four arguments, ok tells whether every
% output has the period list's first two dimensions and is a real full double.
function [id, ok] = call_once(args, nout)
  id = "";
  ok = true;
  try
    switch (nout)
      case 0
        kavrimo(args{:});
        y = ans;
      case 1
        y = kavrimo(args{:});
      case 2
        [y, z] = kavrimo(args{:});
        y = {y, z};
      case 3
        [y, z, w] = kavrimo(args{:});
        y = {y, z, w};
      otherwise
        [y, z, w, extra] = kavrimo(args{:});
    end
    if (numel(args) == 4)
      p = args{3};
      if (! iscell(y))
        y = {y};
      end
      for k = 1:numel(y)
        ok = ok && isa(y{k}, "double") && isreal(y{k}) && ! issparse(y{k}) ...
             && ndims(y{k}) == 2 && isequal(size(y{k}), [size(p, 1) size(p, 2)]);
      end
    end
  catch err
    id = err.identifier;
    if (isempty(id))
      id = ["(no identifier) " err.message];
    end
  end
end

function describe(args)
  for k = 1:numel(args)
    a = args{k};
    printf("    argument %d: %s %s%s%s\n", k, class(a), mat2str(size(a)), ...
           ifelse_str(isnumeric(a) && ! isreal(a), " complex", ""), ...
           ifelse_str(issparse(a), " sparse", ""));
  end
end

function s = ifelse_str(c, a, b)
  if (c)
    s = a;
  else
    s = b;
  end
end

addpath(getenv("KAVRIMO_TEST_DIR"));
kavrimo_test_setup();
rand("state", 8);
randn("state", 8);

calls = str2double(getenv("KAVRIMO_SOAK_CALLS"));
if (isnan(calls))
  calls = 12000;
end
warmup = 1000;
tolerance_kb = 4096;

counts = containers.Map();
returned = 0;
foreign = 0;        % errors without a kavrimo: identifier
misshapen = 0;      % returned outputs of the wrong shape or class
for i = 1:(warmup + calls)
  if (i == warmup + 1)
    before_kb = kavrimo_resident_kb();
  end
  if (i > warmup && mod(i - warmup, 2000) == 0)
    printf("  after %5d calls: VmRSS %d kB\n", i - warmup, kavrimo_resident_kb());
  end
  args = random_arguments();
  nout = kavrimo_pick([0 1 1 1 1 2 3 4]);
  [id, ok] = call_once(args, nout);
  if (isempty(id))
    returned += 1;
    if (! ok)
      misshapen += 1;
      if (misshapen <= 5)
        printf("  call %d returned a misshapen output:\n", i);
        describe(args);
      end
    end
  elseif (strncmp(id, "kavrimo:", 8))
    kavrimo_soak_tally(counts, id);
  else
    foreign += 1;
    if (foreign <= 5)
      printf("  call %d (%d outputs) raised '%s':\n", i, nout, id);
      describe(args);
    end
  end
end
after_kb = kavrimo_resident_kb();

total = warmup + calls;
printf("calls: %d (%d of them warm-up), returned: %d\n", total, warmup, returned);

kavrimo_case("every error has a kavrimo: identifier", foreign == 0, sprintf("%d without", foreign));
kavrimo_case("every returned output has the period list's first two dimensions", ...
              misshapen == 0, sprintf("%d misshapen", misshapen));
kavrimo_soak_report(counts, returned, before_kb, after_kb, calls, tolerance_kb);
kavrimo_case("summary");
