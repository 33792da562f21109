% One stage of the Octave package's test, each in a fresh Octave process
% (test_octave_package.sh runs them in turn), $KAVRIMO_STAGE naming it:
%   reference  the build tree's results (kavrimo.mex of the build, on the path)
%   install    pkg install of the package into the temporary prefix
%   use        pkg load; the public side on the path, the private side hidden;
%              the same results, bit for bit, as the build tree's
%   uninstall  pkg uninstall
% pkg's prefix and both package lists point into $KAVRIMO_PKG_ROOT, so that
% nothing touches the user's packages.
1;

function use_temporary_prefix(root)
  pkg("prefix", fullfile(root, "share"), fullfile(root, "arch"));
  pkg("local_list", fullfile(root, "local_list"));
  pkg("global_list", fullfile(root, "global_list"));
end

% The results compared: a read of a real record, kavrimo's spectrum, and
% kavrimo_spectra's exact and RotD spectra of a pair made of its samples.
function R = results(record_file)
  [R.record, R.dt] = kavrimo_read(record_file);
  periods = [0 0.01 0.02 0.05 0.1 0.2 0.5 1 2 5];
  [R.sa, R.sv, R.sd] = kavrimo(R.record, R.dt, periods, 0.05);
  pair = [R.record, flipud(R.record)];
  R.spectra = kavrimo_spectra(pair, R.dt, periods, 0.05, 'RotD', [50 100]);
end

root = getenv("KAVRIMO_PKG_ROOT");
record_file = getenv("KAVRIMO_RECORD");
version = getenv("KAVRIMO_VERSION");
reference_file = fullfile(root, "reference.mat");
addpath(fullfile(getenv("KAVRIMO_TEST_DIR"), "..", "octave"));   % kavrimo_case, kavrimo_same_bits, kavrimo_read_flatfile
kavrimo_case("reset");

switch (getenv("KAVRIMO_STAGE"))
  case "reference"
    addpath(getenv("KAVRIMO_MODULE_DIR"), "-begin");
    R = results(record_file);
    save("-binary", reference_file, "R");
    kavrimo_case("the build tree's results", numel(R.record) > 0 && all(R.sa > 0));

  case "install"
    use_temporary_prefix(root);
    pkg("install", getenv("KAVRIMO_PACKAGE"));
    installed = pkg("list");
    names = cellfun(@(p) p.name, installed, "UniformOutput", false);
    kavrimo_case("pkg install lists kavrimo", any(strcmp(names, "kavrimo")), strjoin(names, ", "));

  case "use"
    use_temporary_prefix(root);
    pkg("load", "kavrimo");
    [~, info] = pkg("list", "kavrimo");
    info = info{1};
    kavrimo_case("installed under the temporary prefix", strncmp(info.dir, root, numel(root)), info.dir);
    kavrimo_case("DESCRIPTION's version", strcmp(info.version, version), info.version);
    kavrimo_case("kavrimo_version()", strcmp(kavrimo_version(), version), kavrimo_version());
    kavrimo_case("help kavrimo names the version", ...
                  ! isempty(strfind(evalc("help kavrimo"), ["Version " version])));

    % The public side on the path, in the package's folders; kavrimo is the
    % compiled module, not its help file.
    public = dir(fullfile(info.dir, "*.m"));
    public = setdiff(regexprep({public.name}, '\.m$', ''), {"Contents", "kavrimo"});
    kavrimo_case("the public M-files installed", numel(public) >= 5, strjoin(public, ", "));
    for k = 1:numel(public)
      found = which(public{k});
      kavrimo_case(["public: " public{k}], strncmp(found, info.dir, numel(info.dir)), found);
    end
    [~, ~, extension] = fileparts(which("kavrimo"));
    kavrimo_case("kavrimo is the installed module kavrimo.mex", strcmp(extension, ".mex") ...
                  && strncmp(which("kavrimo"), root, numel(root)), which("kavrimo"));
    % The private side: every file of the installed private/ is unreachable
    % by name, the companions' modules among them.
    hidden = dir(fullfile(info.dir, "private"));
    hidden = {hidden(! [hidden.isdir]).name};
    modules = hidden(! cellfun(@isempty, regexp(hidden, '_mex\.mex$')));
    kavrimo_case("private/ holds the companions' modules", numel(modules) >= 2, strjoin(hidden, ", "));
    for k = 1:numel(hidden)
      [~, name] = fileparts(hidden{k});
      kavrimo_case(["hidden: " hidden{k}], exist(name) == 0 && isempty(which(name)), which(name));
    end

    reference = load(reference_file);
    R = results(record_file);
    kavrimo_case("the record read through the package", kavrimo_same_bits(R.record, reference.R.record) ...
                  && kavrimo_same_bits(R.dt, reference.R.dt));
    kavrimo_case("kavrimo's SA, SV, SD bit for bit", kavrimo_same_bits(R.sa, reference.R.sa) ...
                  && kavrimo_same_bits(R.sv, reference.R.sv) && kavrimo_same_bits(R.sd, reference.R.sd));
    kavrimo_case("kavrimo_spectra with RotD bit for bit", kavrimo_same_bits(R.spectra, reference.R.spectra));
    kavrimo_case("RotD50 and RotD100 computed", isfield(R.spectra, "rotd"));
    % The flatfile names the version that computed it.
    csv = fullfile(root, "flatfile.csv");
    kavrimo_batch({record_file}, [0 1], 0.05, "CsvFile", csv, "Progress", false);
    [names, columns] = kavrimo_read_flatfile(csv);
    column = columns(strcmp(names, "version"));
    kavrimo_case("the flatfile's version column", numel(column) == 1 && isequal(column{1}, {version}), ...
                  strjoin(names, ","));

  case "uninstall"
    use_temporary_prefix(root);
    pkg("uninstall", "kavrimo");
    installed = pkg("list");
    kavrimo_case("pkg uninstall", isempty(installed));

  otherwise
    error("kavrimo_test:stage", "unknown stage '%s'", getenv("KAVRIMO_STAGE"));
end
kavrimo_case("summary");
