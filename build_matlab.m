% BUILD_MATLAB  Builds the kavrimo MEX module with MATLAB's own mex command.
%
%   Run from MATLAB in this directory: build_matlab. The module (kavrimo.mexw64
%   on 64-bit Windows, .mexa64 on Linux, .mexmaci64 / .mexmaca64 on macOS) and
%   the help file kavrimo.m land in build-matlab/; addpath that directory.
%
%   UNTESTED: the project builds and tests with GNU Octave (scripts/test.sh);
%   no MATLAB is available there. The gateway includes no MATLAB header: it
%   calls the names libmx and libmex export (mxGetDimensions_700,
%   mxCreateDoubleMatrix_700, mxGetPr, mexErrMsgIdAndTxt, ...), declared in
%   gateway/matrix_interface.h.
%
%   Results are bit-reproducible only without fused multiply-add, so the
%   sources are compiled with -ffp-contract=off (GCC, Clang) or /fp:precise
%   (MSVC, which then does not contract). The sweep's SIMD lanes need their own
%   per-file target flags, which one mex command cannot give: this build runs
%   every period on its own, with the same results, only slower.
here = fileparts(mfilename('fullpath'));
outdir = fullfile(here, 'build-matlab');
if ~exist(outdir, 'dir')
  mkdir(outdir);
end
sources = {fullfile(here, 'gateway', 'mex_gateway.cpp'), ...
           fullfile(here, 'response', 'oscillator.cpp'), ...
           fullfile(here, 'response', 'propagator.cpp'), ...
           fullfile(here, 'response', 'spectrum.cpp'), ...
           fullfile(here, 'response', 'sweep.cpp')};
flags = {'-R2017b', ['-I' fullfile(here, 'gateway')], ['-I' fullfile(here, 'response')], ...
         '-outdir', outdir, '-output', 'kavrimo'};
cc = mex.getCompilerConfigurations('C++', 'Selected');
if ~isempty(cc) && contains(cc.ShortName, 'MSVC')
  flags{end + 1} = 'COMPFLAGS=$COMPFLAGS /std:c++20 /fp:precise';
else
  flags{end + 1} = 'CXXFLAGS=$CXXFLAGS -std=c++20 -ffp-contract=off -fno-fast-math';
end
mex(flags{:}, sources{:});
copyfile(fullfile(here, 'gateway', 'octave', 'kavrimo.m'), fullfile(outdir, 'kavrimo.m'));
fprintf('Built %s; addpath(''%s'') to use kavrimo.\n', outdir, outdir);
