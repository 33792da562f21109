% build_matlab.m, MATLAB's own build, run under Octave with a mex that records
% its calls (build_matlab_host/): every core source compiled once with its
% instruction set's flags, every module of the CMake build linked from its
% gateway and the whole core, the M-files laid out with their private side,
% byte for byte as the CMake build ships them beside kavrimo.mex (the version
% and date read from CMakeLists.txt's project() filled in).
addpath(getenv("KAVRIMO_TEST_DIR"));
addpath(fullfile(getenv("KAVRIMO_TEST_DIR"), "build_matlab_host"), "-begin");
kavrimo_case("reset");
source_root = fileparts(fileparts(getenv("KAVRIMO_TEST_DIR")));

% A copy of the tree, since build_matlab.m writes beside toolbox/.
root = tempname();
mkdir(root);
copyfile(fullfile(source_root, "CMakeLists.txt"), root);
for part = {"toolbox", "response", "gateway", "reading"}
  copyfile(fullfile(source_root, part{1}), fullfile(root, part{1}));
end
tree = root;
run(fullfile(tree, "toolbox", "build_matlab.m"));   % a script: it sets its own variables here
root = tree;
calls = mex("calls");
modules = strsplit(getenv("KAVRIMO_MEX_MODULES"), ",");

option = @(args, name) args{find(strcmp(args, name), 1) + 1};
compiled = {};
objects = {};
linked = struct();
for k = 1:numel(calls)
  args = calls{k};
  flags = args{find(strncmp(args, "CXXFLAGS=", 9), 1)};
  if (strcmp(args{1}, "-c"))
    source = args{end};
    compiled{end + 1} = source;
    [~, name] = fileparts(source);
    objects{end + 1} = fullfile(option(args, "-outdir"), [name ".o"]);
    % The instruction set a file's name promises, and nothing more.
    if (endsWith(source, "_avx512.cpp"))
      want = {"-mavx512f", "-mavx512dq"};
    elseif (endsWith(source, "_avx2fma.cpp"))
      want = {"-mavx2", "-mfma"};
    elseif (endsWith(source, "_avx2.cpp"))
      want = {"-mavx2", "-mno-fma"};
    elseif (endsWith(source, "_sse2.cpp"))
      want = {"-msse2"};
    else
      want = {};
    end
    words = strsplit(flags, " ");
    got = words(strncmp(words, "-m", 2));
    kavrimo_case(["flags of " strrep(source, root, "")], isempty(setxor(got, want)) ...
                  && ! isempty(strfind(flags, "-ffp-contract=off")), flags);
  else
    linked.(option(args, "-output")) = args;
  end
end

% Every .cpp under response/, subfolders included, once, to its own object.
[~, listing] = system(sprintf("find '%s' -name '*.cpp' | sort", fullfile(root, "response")));
sources = strsplit(strtrim(listing), "\n");
kavrimo_case("every core source compiled once", isequal(sort(compiled), sources), ...
              sprintf("%d compiled of %d", numel(compiled), numel(sources)));
kavrimo_case("no two core sources share an object", numel(unique(objects)) == numel(objects), "");

% Every module the CMake build makes, from its gateway and every core object.
names = fieldnames(linked);
kavrimo_case("the modules are the CMake build's", isempty(setxor(names, modules)), strjoin(names, ", "));
for k = 1:numel(modules)
  if (! isfield(linked, modules{k}))
    continue;
  end
  args = linked.(modules{k});
  dest = fullfile(root, "build-matlab");
  if (! strcmp(modules{k}, "kavrimo"))
    dest = fullfile(dest, "private");
  end
  kavrimo_case(["module " modules{k}], strcmp(option(args, "-outdir"), dest) ...
                && any(strcmp(args, fullfile(root, "gateway", [modules{k} ".cpp"]))) ...
                && all(ismember(objects, args)), strjoin(args, " "));
end

% kavrimo_read_mex also compiles the record reader of reading/, every
% format's parser included, with fast_float's headers.
if (isfield(linked, "kavrimo_read_mex"))
  args = linked.kavrimo_read_mex;
  readers = [glob(fullfile(root, "reading", "*.cpp")); glob(fullfile(root, "reading", "formats", "*.cpp"))];
  kavrimo_case("kavrimo_read_mex: every source of reading/ and its headers", ...
                numel(readers) > 3 && all(ismember(readers, args)) ...
                && any(strcmp(args, ["-I" fullfile(root, "reading")])), strjoin(args, " "));
else
  kavrimo_case("kavrimo_read_mex is built", false);
end

% The M-files: the same names and bytes as the build's folder beside
% kavrimo.mex, public ones at the top, private ones in private/, no build script.
out = fullfile(root, "build-matlab");
module_dir = getenv("KAVRIMO_MODULE_DIR");
for side = {"", "private"}
  expected = dir(fullfile(module_dir, side{1}, "*.m"));
  written = dir(fullfile(out, side{1}, "*.m"));
  kavrimo_case(["the build's M-files in ./" side{1}], isequal(sort({expected.name}), sort({written.name})), ...
                strjoin({written.name}, ", "));
  for k = 1:numel(expected)
    name = fullfile(side{1}, expected(k).name);
    same = exist(fullfile(out, name), "file") ...
           && strcmp(fileread(fullfile(out, name)), fileread(fullfile(module_dir, name)));
    kavrimo_case(["as the build ships it: " name], same);
  end
end
kavrimo_case("the build script is not shipped", exist(fullfile(out, "build_matlab.m"), "file") == 0, "");

confirm_recursive_rmdir(false);
rmdir(root, "s");
kavrimo_case("summary");
