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

% The error table: the lines of the "Bad input:" section that start with an
% identifier.
section = text(strfind(text, "Bad input:")(1):strfind(text, "Example:")(1));
listed = unique(cellfun(@(t) t{1}, regexp(section, '(?m)^\s*(kavrimo:[A-Za-z]+)\s', "tokens"), ...
                        "UniformOutput", false));
kavrimo_case("help has an error table", numel(listed) >= 5, strjoin(listed, " "));

% One call of the module for each error it raises.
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
raised = {};
for i = 1:rows(calls)
  try
    calls{i, 2}();
    kavrimo_case(["a call raises " calls{i, 1}], false, "no error raised");
  catch err
    kavrimo_case(["a call raises " calls{i, 1}], strcmp(err.identifier, calls{i, 1}), err.identifier);
    raised{end + 1} = err.identifier;
  end
end
raised = unique(raised);
for id = setdiff(raised, listed)
  kavrimo_case(["help lists " id{1}], false, "raised but not in the error table");
end
for id = setdiff(listed, raised)
  kavrimo_case(["the module raises " id{1}], false, "in the error table but raised by no call");
end
kavrimo_case("the error table lists exactly the identifiers raised", isequal(raised, listed), ...
              sprintf("raised: %s; listed: %s", strjoin(raised, " "), strjoin(listed, " ")));

kavrimo_case("summary");
