% kavrimo_test_setup: puts the built module (directory $KAVRIMO_MODULE_DIR) on
% Octave's path ahead of everything else and checks that `kavrimo` is that
% module; resets the tally of kavrimo_case. kavrimo_test_setup("private")
% also puts the toolbox's private/ on the path, for the tests that call the
% companions' compiled entries directly (Octave allows it, MATLAB does not).
function kavrimo_test_setup(side)
  module_dir = getenv("KAVRIMO_MODULE_DIR");
  if (isempty(module_dir))
    error("kavrimo_test:setup", "KAVRIMO_MODULE_DIR is not set (run the tests through ctest)");
  end
  addpath(module_dir, "-begin");
  if (nargin > 0 && strcmp(side, "private"))
    addpath(fullfile(module_dir, "private"), "-begin");
  end
  found = which("kavrimo");
  expected = fullfile(module_dir, "kavrimo.mex");
  if (! strcmp(canonicalize_file_name(found), canonicalize_file_name(expected)))
    error("kavrimo_test:setup", "kavrimo resolves to '%s', not '%s'", found, expected);
  end
  printf("module: %s\n", found);
  kavrimo_case("reset");
end
