function kavrimo_read_fail(identifier, file, bytes, at, fmt, varargin)
%KAVRIMO_READ_FAIL Raise a reader's error naming the file and the line.
%   kavrimo_read_fail(identifier, file, bytes, at, fmt, ...) raises
%   identifier with 'kavrimo_read: line L of ''file'' ...', L the line that
%   holds byte at of bytes (the file's content); fmt and what follows are
%   sprintf's format and arguments for the rest of the message.

  line = 1 + nnz(bytes(1:min(at, numel(bytes) + 1) - 1) == 10);
  error(identifier, '%s', sprintf(['kavrimo_read: line %d of ''%s'' ', fmt], line, file, varargin{:}));
end
