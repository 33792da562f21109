function [values, table, text, pieces] = kavrimo_read_entry(file, varargin)
%KAVRIMO_READ_ENTRY The compiled reader, kavrimo_read_mex, on the file named file.
%   [values, table, text, pieces] = kavrimo_read_entry(file) and
%   kavrimo_read_entry(file, format) pass the name as its UTF-8 bytes
%   (Octave's characters are those bytes) and, in format, the format to read
%   it as (uint8('AT2')); a reading's error is raised as kavrimo_read_mex
%   raised it, its message without the module's name that Octave puts first.

  persistent octave
  if isempty(octave)
    octave = exist('OCTAVE_VERSION', 'builtin') ~= 0;
  end
  if octave
    path = uint8(file);
  else
    path = unicode2native(file, 'UTF-8');
  end
  try
    [values, table, text, pieces] = kavrimo_read_mex(path, varargin{:});
  catch err
    error(struct('message', regexprep(err.message, '^kavrimo_read_mex: ', ''), ...
                 'identifier', err.identifier));
  end
end
