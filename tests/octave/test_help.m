% `help kavrimo` shows the help file kavrimo.m that sits beside the module:
% the calling syntax, the arguments, short periods, bad input, an example
% that runs, and an error table that lists exactly the identifiers that the
% module raises: one call for each, made here, raises its identifier, and
% the identifiers so raised are the table's.
addpath(getenv("KAVRIMO_TEST_DIR"));
kavrimo_test_setup();

shown = evalc("help kavrimo");
for part = {"SA = kavrimo(RECORD, DT, PERIODS, ZETA)", "RECORD", "DT", "PERIODS", "ZETA", ...
            "[SA, SV, SD] = kavrimo(RECORD, DT, PERIODS, ZETA)", "SV ", "SD ", ...
            "Outputs:", "Short periods:", "Bad input:", "Example:"}
  kavrimo_case(["help shows " part{1}], ! isempty(strfind(shown, part{1})));
end

[text, format] = get_help_text("kavrimo");
kavrimo_case("help text is plain text", strcmp(format, "plain text"), format);

% The example runs and gives sa(1) = max(abs(record)).
try
  evalc(kavrimo_help_example(text));
  kavrimo_case("the help's example runs", sa(1) == max(abs(record)) && numel(sa) == numel(periods));
catch err
  kavrimo_case("the help's example runs", false, err.message);
end

% The error table against one call of the module for each error it raises
% (kavrimo_error_table).
function four_outputs(varargin)
  [a, b, c, d] = kavrimo(varargin{:});
end
r = sin((1:100)' * 0.1);
calls = {
  "kavrimo:inputCount",      @() kavrimo(r, 0.01, 1)
  "kavrimo:outputCount",     @() four_outputs(r, 0.01, 1, 0.05)
  "kavrimo:notDouble",       @() kavrimo(single(r), 0.01, 1, 0.05)
  "kavrimo:complex",         @() kavrimo(r, 0.01, complex(1, 1), 0.05)
  "kavrimo:sparse",          @() kavrimo(r, sparse(0.01), 1, 0.05)
  "kavrimo:empty",           @() kavrimo(r, [], 1, 0.05)
  "kavrimo:timeStep",        @() kavrimo(r, NaN, 1, 0.05)
  "kavrimo:damping",         @() kavrimo(r, 0.01, 1, -Inf)
  "kavrimo:nonFiniteSample", @() kavrimo([r; NaN], 0.01, 1, 0.05)
  "kavrimo:tooLarge",        @() kavrimo(zeros(3e9, 0), 0.01, 1, 0.05)
};
listed = kavrimo_error_table(text, calls);
kavrimo_case("help has an error table", numel(listed) >= 5, strjoin(listed, " "));

kavrimo_case("summary");
