% `help kavrimo` shows the help file kavrimo.m that sits beside the module:
% the calling syntax, the arguments, short periods, bad input, an example
% that runs, and every error identifier that the gateway can raise.
addpath(getenv("KAVRIMO_TEST_DIR"));
kavrimo_test_setup();

shown = evalc("help kavrimo");
for part = {"SA = kavrimo(RECORD, DT, PERIODS, ZETA)", "RECORD", "DT", "PERIODS", "ZETA", ...
            "[SA, SV, SD] = kavrimo(RECORD, DT, PERIODS, ZETA)", "SV ", "SD ", ...
            "Outputs:", "Short periods:", "Bad input:", "Example:"}
  kavrimo_check(["help shows " part{1}], ! isempty(strfind(shown, part{1})));
end

[text, format] = get_help_text("kavrimo");
kavrimo_check("help text is plain text", strcmp(format, "plain text"), format);

% The example runs and gives sa(1) = max(abs(record)).
try
  evalc(kavrimo_help_example(text));
  kavrimo_check("the help's example runs", sa(1) == max(abs(record)) && numel(sa) == numel(periods));
catch err
  kavrimo_check("the help's example runs", false, err.message);
end

% Every identifier raised by the gateway and the Octave adapter is documented.
source_dir = fullfile(getenv("KAVRIMO_TEST_DIR"), "..", "..", "gateway");
sources = [fileread(fullfile(source_dir, "mex_gateway.cpp")), ...
           fileread(fullfile(source_dir, "octave", "octave_adapter.cpp"))];
ids = unique(regexp(sources, 'kavrimo:[A-Za-z]+', "match"));
ids = setdiff(ids, {"kavrimo:internal"});
for id = ids
  kavrimo_check(["help lists " id{1}], ! isempty(strfind(text, id{1})));
end

kavrimo_check("summary");
