% `help kavrimo_spectra` documents the function: the calling syntax, every
% argument, option and field of the result, the accuracy and an example that
% runs; and every error identifier that kavrimo_spectra.m raises is listed.
% kavrimo's help points to it.
addpath(getenv("KAVRIMO_TEST_DIR"));
kavrimo_test_setup();

[text, format] = get_help_text("kavrimo_spectra");
kavrimo_case("help text is plain text", strcmp(format, "plain text"), format);
parts = {"S = kavrimo_spectra(RECORD, DT, PERIODS, ZETA)", "'Interpolation', 'none'", ...
         "RECORD", "DT", "PERIODS", "ZETA", "'fourier'", "periods", "damping", "pga", ...
         "psa", "sa ", "psv", "sv ", "sd ", "factors", "nT x nZ x c", "Accuracy:", ...
         "Example:", "See also kavrimo"};
for part = parts
  kavrimo_case(["help shows " part{1}], ! isempty(strfind(text, part{1})));
end

% The example runs and gives a struct of the documented sizes.
try
  evalc(kavrimo_help_example(text));
  kavrimo_case("the help's example runs", isequal(size(S.psa), [numel(periods) 3]) ...
                && S.psa(1, 2) == max(abs(record)) && all(peer.factors == 1));
catch err
  kavrimo_case("the help's example runs", false, err.message);
end

% Every identifier the M-file raises is documented.
source = fileread(fullfile(getenv("KAVRIMO_TEST_DIR"), "..", "..", "toolbox", "kavrimo_spectra.m"));
code = regexprep(source, '(^|\n)\s*%[^\n]*', "");   % comments dropped
for id = unique(regexp(code, 'kavrimo:[A-Za-z]+', "match"))
  kavrimo_case(["help lists " id{1}], ! isempty(strfind(text, id{1})));
end

kavrimo_case("kavrimo's help points to kavrimo_spectra", ...
              ! isempty(strfind(get_help_text("kavrimo"), "kavrimo_spectra")));
kavrimo_case("summary");
