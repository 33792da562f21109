% MEX  Stand-in for MATLAB's mex command while build_matlab.m runs under Octave:
% each call is recorded, nothing is compiled. mex() with no argument returns
% the struct whose getCompilerConfigurations field answers build_matlab.m's
% mex.getCompilerConfigurations(...) with a GCC configuration.
% mex("calls") returns the recorded calls, a cell array of argument lists.
function out = mex(varargin)
  persistent calls
  if (isempty(calls))
    calls = {};
  end
  if (nargin == 0)
    out = struct("getCompilerConfigurations", @(varargin) struct("ShortName", "g++"));
  elseif (nargin == 1 && strcmp(varargin{1}, "calls"))
    out = calls;
  else
    calls{end + 1} = varargin;
  end
end
