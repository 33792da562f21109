% Bad input through Octave: the errors arrive through Octave with their
% kavrimo:<reason> identifier and a message naming the argument, one case of
% each; Octave's own classes at every position; the dimensions only Octave can
% make (kavrimo:tooLarge); no output variable is assigned. The gateway's full
% table of bad input is run through the stand-in (tests/mex_cases).
addpath(getenv("KAVRIMO_TEST_DIR"));
kavrimo_test_setup();

rec = sin((1:200)' * 0.05);
dt = 0.01;
p = [0 0.2 1];
z = 0.05;
args = {rec, dt, p, z};
names = {"record (argument 1)", "dt (argument 2)", "periods (argument 3)", "zeta (argument 4)"};

% Wrong number of inputs.
kavrimo_expect_error("0 inputs", "kavrimo:inputCount", "got 0", @() kavrimo());
kavrimo_expect_error("5 inputs", "kavrimo:inputCount", "got 5", @() kavrimo(rec, dt, p, z, 1));

% More than three outputs.
function four_outputs(varargin)
  [a, b, c, d] = kavrimo(varargin{:});
end
kavrimo_expect_error("4 outputs", "kavrimo:outputCount", "4", @() four_outputs(rec, dt, p, z));

% No output variable is assigned by a failing call.
clear y;
try
  y = kavrimo(rec, dt, p);
catch
end
kavrimo_case("failed call assigns no output", ! exist("y", "var"));

% Inputs that are not real, full double arrays, at every position.
bad = {
  "single",  single(1),          "kavrimo:notDouble"
  "int32",   int32(1),           "kavrimo:notDouble"
  "uint8",   uint8(1),           "kavrimo:notDouble"
  "logical", true,               "kavrimo:notDouble"
  "char",    "a",                "kavrimo:notDouble"
  "cell",    {1},                "kavrimo:notDouble"
  "struct",  struct("a", 1),     "kavrimo:notDouble"
  "function handle", @sin,       "kavrimo:notDouble"
  "complex", complex(1, 0),      "kavrimo:complex"
  "sparse",  sparse(1),          "kavrimo:sparse"
};
for i = 1:rows(bad)
  for position = 1:4
    a = args;
    a{position} = bad{i, 2};
    kavrimo_expect_error(sprintf("%s %s", bad{i, 1}, names{position}), bad{i, 3}, names{position}, ...
                       @() kavrimo(a{:}));
  end
end
% The class is checked also when there is no period.
kavrimo_expect_error("single dt with no period", "kavrimo:notDouble", names{2}, ...
                   @() kavrimo(rec, single([]), [], z));
kavrimo_expect_error("empty sparse periods", "kavrimo:sparse", names{3}, ...
                   @() kavrimo(rec, dt, sparse(0, 0), z));

% dt and zeta empty while there is a period.
kavrimo_expect_error("empty dt", "kavrimo:empty", names{2}, @() kavrimo(rec, [], p, z));
kavrimo_expect_error("empty zeta", "kavrimo:empty", names{4}, @() kavrimo(rec, dt, p, zeros(1, 0)));

% dt must be positive and finite; zeta finite and not negative: a negative
% damping ratio, which once gave a silent result, is an error.
kavrimo_expect_error("dt = -0.01", "kavrimo:timeStep", names{2}, @() kavrimo(rec, -0.01, p, z));
kavrimo_expect_error("zeta = NaN", "kavrimo:damping", names{4}, @() kavrimo(rec, dt, p, NaN));
kavrimo_expect_error("zeta = -0.01", "kavrimo:damping", "must be finite and not negative, got -0.01", ...
                   @() kavrimo(sin((1:1000)' * 0.1), 0.01, [1e-6 1e-9], -0.01));
try
  sa = kavrimo(rec, dt, p, -0);
  kavrimo_case("zeta = -0 counts as 0", isequal(sa, kavrimo(rec, dt, p, 0)));
catch err
  kavrimo_case("zeta = -0 counts as 0", false, err.message);
end

% Non-finite samples, named by the first bad one's 1-based index, also in a
% matrix record (whose dimensions come through the adapter).
r = rec; r(57) = Inf; r(80) = NaN;
kavrimo_expect_error("Inf sample 57", "kavrimo:nonFiniteSample", "record (argument 1) sample 57 is Inf", ...
                   @() kavrimo(r, dt, p, z));
r = reshape(rec, 20, 10); r(15) = NaN;
kavrimo_expect_error("NaN in the 20 used samples of a 20x10 record", "kavrimo:nonFiniteSample", "sample 15", ...
                   @() kavrimo(r, dt, p, z));

% Dimensions beyond the 32-bit range of the MEX interface (cheap: no element).
kavrimo_expect_error("3e9x0 record", "kavrimo:tooLarge", "3000000000", @() kavrimo(zeros(3e9, 0), dt, p, z));
kavrimo_expect_error("1x0x2^31 period list", "kavrimo:tooLarge", "2147483648", ...
                   @() kavrimo(rec, dt, zeros(1, 0, 2^31), z));

% Accepted: what is not read is not checked.
r = reshape(rec, 20, 10); r(21) = NaN;
try
  sa = kavrimo(r, dt, p, z);
  kavrimo_case("NaN beyond the used samples is not read", isequal(sa, kavrimo(rec(1:20), dt, p, z)));
catch err
  kavrimo_case("NaN beyond the used samples is not read", false, err.message);
end
try
  sa = kavrimo([NaN Inf], NaN, zeros(2, 0), Inf);
  kavrimo_case("no period: dt, zeta and samples unchecked", isequal(size(sa), [2 0]));
catch err
  kavrimo_case("no period: dt, zeta and samples unchecked", false, err.message);
end

try
  sa = kavrimo(zeros(0, 2^31 - 1), dt, zeros(2^31 - 1, 0), z);
  kavrimo_case("(2^31-1)x0 period list gives a (2^31-1)x0 output", isequal(size(sa), [2^31 - 1, 0]));
catch err
  kavrimo_case("(2^31-1)x0 period list gives a (2^31-1)x0 output", false, err.message);
end

kavrimo_case("summary");
