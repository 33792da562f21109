% Soak of kavrimo_spectra and its compiled entry kavrimo_spectra_mex: many
% calls in one Octave session with random argument counts, classes, shapes
% and values. Every call returns (a struct of the documented sizes, or the
% entry's nT x 3 nZ matrix) or raises an error whose identifier starts with
% "kavrimo:"; the session's resident memory (VmRSS) after the calls stays
% within 4 MB of what it was after a warm-up. Deterministic: the generators
% are seeded. KAVRIMO_SOAK_CALLS sets the number of calls (default 6000).
1;

% A value of any class or shape, mostly small.
function a = random_argument()
  special = [NaN Inf -Inf 0 -0 1 -1 0.5 0.99 1e-300 1e300 realmax 0.005 0.02];
  dims = kavrimo_pick({[1 1], [1 5], [5 1], [0 0], [1 0], [3 4], [1 1 3], [2 0 2], [40 1], [1 300]});
  x = reshape(special(randi(numel(special), 1, prod(dims))), dims);
  switch (randi(10))
    case 1
      a = single(x);
    case 2
      a = int32(randi(3, dims));
    case 3
      a = char(65 + zeros(dims));
    case 4
      a = num2cell(x);
    case 5
      a = complex(x, ones(size(x)));
    case 6
      a = sparse(reshape(x(1:min(end, 4)), 1, []));
    case 7
      a = kavrimo_pick({"Interpolation", "none", "fourier", "interp", struct("a", 1), @sin, {}});
    otherwise
      a = x;
  end
end

% Arguments that mostly pass, with a bad one now and then.
function args = plausible_arguments(forMex)
  n = randi(400) - 1;
  record = randn(n, kavrimo_pick([1 1 1 2]));
  if (rand() < 0.1 && n > 0)
    record(randi(numel(record))) = kavrimo_pick([NaN Inf]);
  end
  dt = kavrimo_pick({0.01, 0.005, 0.02, 0, -1, NaN, [], [0.01 0.02]});
  periods = kavrimo_pick({[0 0.01 0.1 1], 4 * rand(1, randi(8)), [], 0, [0.05; 2], -1, [0.1 Inf]});
  zeta = kavrimo_pick({0.05, [0.02 0.05 0.2], [], 0, 0.999, 1, -0.01, NaN});
  if (forMex)
    args = {record(:, 1), dt, periods, zeta, kavrimo_pick({0, 1, 1, 2, [], 0.5})};
  else
    args = {record, dt, periods, zeta};
    if (rand() < 0.4)
      args = [args, kavrimo_pick({{"Interpolation", "none"}, {"interpolation", "FOURIER"}, ...
                                  {"Interpolation"}, {"Foo", 1}, {"Interpolation", 3}})];
    end
  end
end

function args = random_arguments(forMex)
  if (rand() < 0.7)
    args = plausible_arguments(forMex);
    if (rand() < 0.3)
      args{randi(numel(args))} = random_argument();
    end
  else
    args = arrayfun(@(k) random_argument(), 1:kavrimo_pick([0 1 3 4 5 5 6 7]), "UniformOutput", false);
  end
end

% "" when the call returned a well-formed result, the error's identifier,
% or "(misshapen)".
function id = call_once(forMex, args, nout)
  id = "";
  try
    if (forMex)
      switch (nout)
        case 0
          kavrimo_spectra_mex(args{:});
          y = ans;
        case 1
          y = kavrimo_spectra_mex(args{:});
        otherwise
          [y, extra] = kavrimo_spectra_mex(args{:});
      end
      ok = isa(y, "double") && isreal(y) && isequal(size(y), [numel(args{3}), 3 * numel(args{4})]);
    else
      S = kavrimo_spectra(args{:});
      nT = numel(args{3});
      nZ = numel(args{4});
      c = size(args{1}, 2);
      if (isrow(args{1}))
        c = 1;
      end
      ok = isequal(size(S.psa), [nT nZ c]) || (c == 1 && isequal(size(S.psa), [nT nZ]));
      ok = ok && isequal(size(S.sa), size(S.psa)) && isequal(size(S.factors), [nT 1]) ...
           && ! any(isnan(S.psa(:)));
    end
    if (! ok)
      id = "(misshapen)";
    end
  catch err
    id = err.identifier;
    if (isempty(id))
      id = ["(no identifier) " err.message];
    end
  end
end

function s = ifelse_name(forMex)
  s = "kavrimo_spectra";
  if (forMex)
    s = "kavrimo_spectra_mex";
  end
end

addpath(getenv("KAVRIMO_TEST_DIR"));
kavrimo_test_setup("private");
rand("state", 11);
randn("state", 11);
calls = str2double(getenv("KAVRIMO_SOAK_CALLS"));
if (isnan(calls))
  calls = 6000;
end
warmup = 500;
tolerance_kb = 4096;

counts = containers.Map();
returned = 0;
foreign = 0;
for i = 1:(warmup + calls)
  if (i == warmup + 1)
    before_kb = kavrimo_resident_kb();
  end
  forMex = rand() < 0.5;
  args = random_arguments(forMex);
  id = call_once(forMex, args, kavrimo_pick([0 1 1 1 2]));
  if (isempty(id))
    returned += 1;
  elseif (strncmp(id, "kavrimo:", 8))
    kavrimo_soak_tally(counts, id);
  else
    foreign += 1;
    if (foreign <= 5)
      printf("  call %d (%s) raised '%s' with %d arguments\n", i, ...
             ifelse_name(forMex), id, numel(args));
    end
  end
end
after_kb = kavrimo_resident_kb();

printf("calls: %d (%d warm-up), returned: %d\n", warmup + calls, warmup, returned);
kavrimo_case("every error has a kavrimo: identifier, every result its sizes", foreign == 0, ...
              sprintf("%d other", foreign));
kavrimo_soak_report(counts, returned, before_kb, after_kb, calls, tolerance_kb);
kavrimo_case("summary");
