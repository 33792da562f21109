% CONTAINS  MATLAB's contains(text, pattern) for one char text, which Octave 7
% lacks.
function found = contains(text, pattern)
  found = ! isempty(strfind(text, pattern));
end
