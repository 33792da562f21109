%BUILD_MATLAB Builds the kavrimo MEX modules with MATLAB's own mex command.
%   Run from MATLAB in the repository's toolbox/ directory: build_matlab.
%   The modules kavrimo, kavrimo_spectra_mex, kavrimo_rotd_mex, kavrimo_inelastic_mex and kavrimo_read_mex (.mexw64 on 64-bit Windows,
%   .mexa64 on Linux, .mexmaci64 / .mexmaca64 on macOS) and the M-files of toolbox/ (the help file
%   kavrimo.m and its companions) land in build-matlab/ at the repository's
%   root, the companions' entries and toolbox/private/ in its private/;
%   addpath that directory.
%
%   UNTESTED: the project builds and tests with GNU Octave (scripts/test.sh);
%   no MATLAB is available there. The gateway includes no MATLAB header: it
%   calls the names libmx and libmex export (mxGetDimensions_700,
%   mxCreateDoubleMatrix_700, mxGetPr, mexErrMsgIdAndTxt, ...), declared in
%   gateway/matrix_interface.h.
%
%   Results are bit-reproducible only without fused multiply-add, so the
%   sources are compiled with -ffp-contract=off (GCC, Clang) or /fp:precise
%   (MSVC, which then does not contract). Every .cpp under response/, its
%   subfolders included, is compiled on its own: with GCC or Clang on 64-bit
%   Linux and Intel macOS, the instruction-set files get their own flags by
%   their suffix (_sse2.cpp: -msse2; _avx2.cpp: -mavx2 -mno-fma;
%   _avx2fma.cpp: -mavx2 -mfma; _avx512.cpp: -mavx512f -mavx512dq) and the
%   core its SIMD lanes (KAVRIMO_LANES), chosen at run time from the CPU.
%   Elsewhere (MSVC, Windows, Arm) those files
%   compile empty and every engine runs scalar, with the same results, only
%   slower.
%
%   kavrimo_read_mex needs the header-only fast_float library (Debian:
%   libfast-float-dev): set the environment variable FAST_FLOAT_INCLUDE to the
%   directory holding fast_float/fast_float.h if it is not /usr/include.
here = fileparts(mfilename('fullpath'));   % toolbox/
root = fileparts(here);
outdir = fullfile(root, 'build-matlab');
if ~exist(outdir, 'dir')
  mkdir(outdir);
end
fastfloat = getenv('FAST_FLOAT_INCLUDE');
if isempty(fastfloat)
  fastfloat = '/usr/include';
end
include = {['-I' fullfile(root, 'gateway')], ['-I' fullfile(root, 'response')]};
% The record reader of kavrimo_read_mex, reading/ with its formats/, with fast_float.
reading = [dir(fullfile(root, 'reading', '*.cpp')); dir(fullfile(root, 'reading', 'formats', '*.cpp'))];
reading = arrayfun(@(f) fullfile(f.folder, f.name), reading', 'UniformOutput', false);
readingInclude = {['-I' fullfile(root, 'reading')], ['-I' fastfloat]};
cc = mex.getCompilerConfigurations('C++', 'Selected');
msvc = ~isempty(cc) && contains(cc.ShortName, 'MSVC');
if msvc
  base = 'COMPFLAGS=$COMPFLAGS /std:c++20 /fp:precise';
else
  base = 'CXXFLAGS=$CXXFLAGS -std=c++20 -ffp-contract=off -fno-fast-math';
end
lanes = ~msvc && any(strcmp(computer('arch'), {'glnxa64', 'maci64'}));
if lanes
  base = [base ' -DKAVRIMO_LANES=1'];
end
% The core, one object per source, each with its instruction set's flags.
objdir = fullfile(outdir, 'obj');
if ~exist(objdir, 'dir')
  mkdir(objdir);
end
if ispc
  objext = '.obj';
else
  objext = '.o';
end
isa = {'_sse2.cpp', ' -msse2'; '_avx2.cpp', ' -mavx2 -mno-fma'; '_avx2fma.cpp', ' -mavx2 -mfma'; ...
       '_avx512.cpp', ' -mavx512f -mavx512dq'};
sources = dir(fullfile(root, 'response', '**', '*.cpp'));
core = cell(1, numel(sources));
for k = 1:numel(sources)
  cxxflags = base;
  for j = 1:size(isa, 1)
    if lanes && endsWith(sources(k).name, isa{j, 1})
      cxxflags = [cxxflags isa{j, 2}];
    end
  end
  mex('-c', '-R2017b', include{:}, cxxflags, '-outdir', objdir, fullfile(sources(k).folder, sources(k).name));
  [~, name] = fileparts(sources(k).name);
  core{k} = fullfile(objdir, [name objext]);
end
% Each module: its gateway, the core's objects, and any sources (with their
% include directories) of its own.
modules = {'kavrimo', 'kavrimo.cpp', {}, {}; 'kavrimo_spectra_mex', 'kavrimo_spectra_mex.cpp', {}, {};
           'kavrimo_rotd_mex', 'kavrimo_rotd_mex.cpp', {}, {};
           'kavrimo_inelastic_mex', 'kavrimo_inelastic_mex.cpp', {}, {};
           'kavrimo_read_mex', 'kavrimo_read_mex.cpp', reading, readingInclude};
% kavrimo, the one users call, at the top; the companions' compiled entries
% in private/, beside the private M-files, off the user's path.
privdir = fullfile(outdir, 'private');
if ~exist(privdir, 'dir')
  mkdir(privdir);
end
for k = 1:size(modules, 1)
  dest = outdir;
  if ~strcmp(modules{k, 1}, 'kavrimo')
    dest = privdir;
  end
  mex('-R2017b', include{:}, modules{k, 4}{:}, base, '-outdir', dest, '-output', modules{k, 1}, ...
      fullfile(root, 'gateway', modules{k, 2}), core{:}, modules{k, 3}{:});
end
% Every M-file of toolbox/ but this script goes beside the module, and
% toolbox/private/*.m into private/; X.m.in (kavrimo_version, Contents)
% becomes X.m. Each gets the version and release date of CMakeLists.txt's
% project(), the one place that names them, in place of @KAVRIMO_VERSION@
% and @KAVRIMO_DATE@, as the CMake build ships them.
cmakelists = fileread(fullfile(root, 'CMakeLists.txt'));
release_version = regexp(cmakelists, 'project\(kavrimo\s+VERSION\s+([0-9.]+)', 'tokens', 'once');
release_date = regexp(cmakelists, 'set\(KAVRIMO_RELEASE_DATE\s+(\d{4})-(\d\d)-(\d\d)\)', 'tokens', 'once');
if isempty(release_version) || isempty(release_date)
  error('kavrimo:build', 'build_matlab: %s names no project(kavrimo VERSION ...) or KAVRIMO_RELEASE_DATE', ...
        fullfile(root, 'CMakeLists.txt'));
end
months = {'Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'};
release_date = sprintf('%s-%s-%s', release_date{3}, months{str2double(release_date{2})}, release_date{1});
for side = {'', 'private'}
  mfiles = [dir(fullfile(here, side{1}, '*.m')); dir(fullfile(here, side{1}, '*.m.in'))];
  for k = 1:numel(mfiles)
    if strcmp(mfiles(k).name, 'build_matlab.m')
      continue
    end
    fid = fopen(fullfile(here, side{1}, mfiles(k).name), 'r');
    mtext = char(fread(fid, Inf, '*uint8')');   % byte for byte
    fclose(fid);
    mtext = strrep(strrep(mtext, '@KAVRIMO_VERSION@', release_version{1}), '@KAVRIMO_DATE@', release_date);
    fid = fopen(fullfile(outdir, side{1}, regexprep(mfiles(k).name, '\.in$', '')), 'w');
    fwrite(fid, uint8(mtext));
    fclose(fid);
  end
end
fprintf('Built kavrimo %s in %s; addpath(''%s'') to use it.\n', release_version{1}, outdir, outdir);
