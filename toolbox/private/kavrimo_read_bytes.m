function bytes = kavrimo_read_bytes(file, identifier, caller)
%KAVRIMO_READ_BYTES A regular file's content as a uint8 column, trailing Ctrl-Z removed.
%   bytes = kavrimo_read_bytes(file, identifier, caller) raises identifier
%   (the caller's kavrimo:...Open) when file names no regular file or
%   cannot be read: a directory, a FIFO or a device would fail or block.

  if isempty(file) || ~isfile(file)
    error(identifier, '%s: no regular file at ''%s''', caller, file);
  end
  [fid, message] = fopen(file, 'r');
  if fid < 0
    error(identifier, '%s: cannot open ''%s'': %s', caller, file, message);
  end
  bytes = fread(fid, Inf, '*uint8');
  fclose(fid);
  % Old files are padded at the end with Ctrl-Z (0x1A), which ends the text.
  if ~isempty(bytes) && bytes(end) == 26
    bytes = bytes(1:find(bytes ~= 26, 1, 'last'));
  end
end
