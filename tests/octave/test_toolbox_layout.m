% The toolbox's two sides as a user's path sees them: with only the module's
% folder on the path, the public functions resolve there and what only the
% toolbox calls (the companions' compiled entries, private/*.m) does not
% resolve at all, yet the public functions that call it work, in one process
% and on every core.
addpath(getenv("KAVRIMO_TEST_DIR"));
kavrimo_test_setup();
module_dir = canonicalize_file_name(getenv("KAVRIMO_MODULE_DIR"));

public = {"kavrimo", "kavrimo_spectra", "kavrimo_read", "kavrimo_read_at2", "kavrimo_batch", "kavrimo_process", ...
          "kavrimo_measures"};
for k = 1:numel(public)
  found = which(public{k});
  kavrimo_case(["public: " public{k}], ! isempty(found) && strcmp(fileparts(canonicalize_file_name(found)), module_dir), found);
end

hidden = dir(fullfile(module_dir, "private", "*"));
hidden = hidden(! [hidden.isdir]);
kavrimo_case("private/ holds the compiled entries and private M-files", numel(hidden) >= 3, sprintf("%d", numel(hidden)));
for k = 1:numel(hidden)
  [~, name] = fileparts(hidden(k).name);
  kavrimo_case(["hidden: " hidden(k).name], exist(name) == 0 && isempty(which(name)), which(name));
end

% The public side reaches the private one: a spectrum, and a batch of two
% records on every core (its workers call the private record runner).
t = (0:999)' * 0.01;
record = sin(2 * pi * t) .* exp(-t);
S = kavrimo_spectra(record, 0.01, [0.1 0.5 1], 0.05);
kavrimo_case("kavrimo_spectra through its private entry", all(S.psa > 0), mat2str(S.psa));
folder = tempname();
mkdir(folder);
names = {fullfile(folder, "a.AT2"), fullfile(folder, "b.AT2")};
for k = 1:2
  kavrimo_write_record(names{k}, "AT2", k * record, 0.01);
end
R = kavrimo_batch(names, [0.1 1], 0.05, "Parallel", true, "Progress", false);
kavrimo_case("kavrimo_batch on every core through its private record runner", ...
              numel(R) == 2 && all(cellfun(@isempty, {R.error})), ...
              "a record failed");
confirm_recursive_rmdir(false);
rmdir(folder, "s");

kavrimo_case("summary");
