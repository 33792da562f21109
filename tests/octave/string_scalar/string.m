% A stand-in for MATLAB's string scalar, which Octave lacks: isa(s, 'string'),
% isscalar(s) and char(s) answer as MATLAB's do, and s is no char. Tests put
% this folder on the path to send string options through the toolbox.
classdef string
  properties (Access = private)
    text = '';
  end
  methods
    function s = string(text)
      if (nargin > 0)
        s.text = text;
      end
    end
    function c = char(s)
      c = s.text;
    end
  end
end
