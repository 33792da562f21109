% build_matlab.m, the route without CMake, ships what the CMake build ships:
% run in a copy of the repository's CMakeLists.txt and toolbox/ with a
% stand-in for MATLAB's mex, it writes every M-file byte for byte as the
% build's module folder holds it (the version and date from CMakeLists.txt's
% project() included), and asks mex for every module of the build, each in
% its place (kavrimo at the top, the companions in private/).
addpath(fullfile(getenv("KAVRIMO_TEST_DIR"), "..", "octave"));   % kavrimo_check
kavrimo_check("reset");
source_root = fullfile(getenv("KAVRIMO_TEST_DIR"), "..", "..");
module_dir = getenv("KAVRIMO_MODULE_DIR");

root = tempname();
mkdir(root);
copyfile(fullfile(source_root, "CMakeLists.txt"), root);
copyfile(fullfile(source_root, "toolbox"), fullfile(root, "toolbox"));

% The stand-in mex: mex.getCompilerConfigurations(...) gives no compiler
% (so the GCC flags are taken); every build is recorded.
stub = fullfile(root, "stub");
mkdir(stub);
fid = fopen(fullfile(stub, "mex.m"), "w");
fputs(fid, ["function out = mex(varargin)\n" ...
            "  global kavrimo_mex_calls\n" ...
            "  if (nargin == 0)\n" ...
            "    out = struct('getCompilerConfigurations', @(varargin) []);\n" ...
            "  else\n" ...
            "    kavrimo_mex_calls{end + 1} = varargin;\n" ...
            "  end\n" ...
            "end\n"]);
fclose(fid);
addpath(stub, "-begin");
global kavrimo_mex_calls
kavrimo_mex_calls = {};
evalc("run(fullfile(root, 'toolbox', 'build_matlab.m'))");
built = fullfile(root, "build-matlab");

% The M-files: the same names and bytes as the build's.
for side = {"", "private"}
  expected = dir(fullfile(module_dir, side{1}, "*.m"));
  written = dir(fullfile(built, side{1}, "*.m"));
  kavrimo_check(["the same M-files in ./" side{1}], isequal(sort({expected.name}), sort({written.name})), ...
                strjoin({written.name}, ", "));
  for k = 1:numel(expected)
    name = fullfile(side{1}, expected(k).name);
    same = exist(fullfile(built, name), "file") ...
           && strcmp(fileread(fullfile(built, name)), fileread(fullfile(module_dir, name)));
    kavrimo_check(["as the build ships it: " name], same);
  end
end

% One mex call per module of the build, each into its place.
modules = strsplit(getenv("KAVRIMO_MEX_MODULES"), ",");
outputs = {};
for k = 1:numel(kavrimo_mex_calls)
  args = kavrimo_mex_calls{k};
  name = args{find(strcmp(args, "-output")) + 1};
  outdir = args{find(strcmp(args, "-outdir")) + 1};
  outputs{end + 1} = name;
  place = built;
  if (! strcmp(name, "kavrimo"))
    place = fullfile(built, "private");
  end
  kavrimo_check(["mex builds " name " in its place"], strcmp(outdir, place), outdir);
  flags = strjoin(args(cellfun(@ischar, args)), " ");
  kavrimo_check(["mex builds " name " with -std=c++20 -ffp-contract=off"], ...
                ! isempty(strfind(flags, "-std=c++20")) && ! isempty(strfind(flags, "-ffp-contract=off")));
end
kavrimo_check("mex builds every module of the build", isequal(sort(outputs), sort(modules)), strjoin(outputs, ", "));

confirm_recursive_rmdir(false);
rmdir(root, "s");
kavrimo_check("summary");
