function format = kavrimo_read_recognise(lines)
%KAVRIMO_READ_RECOGNISE Which record format the first lines of a file are.
%   format = kavrimo_read_recognise(lines): lines, the file's first lines
%   (a cell column), give 'peer', 'smc', 'cosmos', 'renadic',
%   'csmip', 'knet', 'esm', 'geonet' or 'cwb', or '' for none. Content only.

  % The lines looked at, '' past the end of a short file.
  lines(end + 1:14) = {''};
  first = lines{1};
  format = '';
  % Each regular expression runs only where a plain test it needs passes.
  if any(first == '(') && ~isempty(regexpi(first, '\(\s*Format\s+v\d+\.\d+\s+with\s+\d+\s+text\s+lines?\s*\)', 'once'))
    format = 'cosmos';
  elseif strncmp(lines{2}, '*', 1) && ~isempty(regexp(first, '^\d [A-Z]', 'once'))
    format = 'smc';
  elseif strncmp(first, 'Origin Time', 11) && strncmp(lines{6}, 'Station Code', 12) ...
      && strncmp(lines{14}, 'Scale Factor', 12)
    format = 'knet';
  elseif strncmp(first, 'EVENT_NAME:', 11) && strncmp(lines{2}, 'EVENT_ID:', 9)
    format = 'esm';
  elseif ~isempty(strfind(first, 'GNS Science')) && ~isempty(regexpi(first, 'accelerogram', 'once'))
    format = 'geonet';
  elseif strncmp(first, '#Earthquake Information', 23)
    format = 'cwb';
  elseif ~isempty(strfind(lines{8}, 'UNIVERSIDAD DE CHILE - RENADIC')) ...
      && strncmp(kavrimo_read_trim(lines{8}), 'UNIVERSIDAD DE CHILE - RENADIC', 30)
    format = 'renadic';
  elseif strncmpi(first, 'Uncorrected Accelerogram Data', 29) ...
      || (strncmpi(first, 'Corrected accelerogram', 22) ...
          && strncmpi(lines{2}, 'Uncorrected Accelerogram Data', 29))
    format = 'csmip';
  elseif ~isempty(regexpi(lines{4}, '\<NPTS\>', 'once')) && ~isempty(regexpi(lines{4}, '\<DT\>', 'once'))
    format = 'peer';                % PEER's title varies; its line 4 does not
  end
end
