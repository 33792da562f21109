% COMPUTER  Stand-in answering computer("arch") as MATLAB does on 64-bit Linux,
% so build_matlab.m takes its route with SIMD lanes.
function arch = computer(varargin)
  arch = "glnxa64";
end
