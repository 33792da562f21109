% `help kavrimo_spectra` documents the function: the calling syntax, every
% argument, option and field of the result, the accuracy and an example that
% runs; and an error table that lists exactly the identifiers that
% kavrimo_spectra raises, one call for each made here.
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

% The error table: the lines of the "Bad input:" section that start with an
% identifier; one call for each error kavrimo_spectra raises, made here,
% raises its identifier, and the identifiers so raised are the table's.
r = sin((1:100)' * 0.1);
calls = {
  "kavrimo:inputCount",      @() kavrimo_spectra(r, 0.01, 1)
  "kavrimo:notDouble",       @() kavrimo_spectra(r, 0.01, single(1), 0.05)
  "kavrimo:complex",         @() kavrimo_spectra(r, 0.01, 1, complex(0.05, 1))
  "kavrimo:sparse",          @() kavrimo_spectra(sparse(r), 0.01, 1, 0.05)
  "kavrimo:record",          @() kavrimo_spectra(r, 0.01, 1, 0.05, "RotD", 50)
  "kavrimo:nonFiniteSample", @() kavrimo_spectra([r; Inf], 0.01, 1, 0.05)
  "kavrimo:timeStep",        @() kavrimo_spectra(r, 0, 1, 0.05)
  "kavrimo:period",          @() kavrimo_spectra(r, 0.01, -1, 0.05)
  "kavrimo:damping",         @() kavrimo_spectra(r, 0.01, 1, 1)
  "kavrimo:option",          @() kavrimo_spectra(r, 0.01, 1, 0.05, "Smoothing", 1)
  "kavrimo:optionValue",     @() kavrimo_spectra(r, 0.01, 1, 0.05, "RotD", 101)
};
kavrimo_error_table(text, calls);

kavrimo_case("kavrimo's help points to kavrimo_spectra", ...
              ! isempty(strfind(get_help_text("kavrimo"), "kavrimo_spectra")));
kavrimo_case("summary");
