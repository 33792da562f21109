function format = kavrimo_read_recognise(lines)
%KAVRIMO_READ_RECOGNISE Which record format the first lines of a file are.
%   format = kavrimo_read_recognise(lines): lines, the file's first lines
%   (a cell column), give 'peer', 'smc', 'cosmos', 'renadic',
%   'csmip', 'knet', 'esm', 'geonet' or 'cwb', or '' for none. Content only.

  line = @(k) line_or_empty(lines, k);
  first = line(1);
  format = '';
  if ~isempty(regexpi(first, '\(\s*Format\s+v\d+\.\d+\s+with\s+\d+\s+text\s+lines?\s*\)', 'once'))
    format = 'cosmos';
  elseif ~isempty(regexp(first, '^\d [A-Z]', 'once')) && strncmp(line(2), '*', 1)
    format = 'smc';
  elseif strncmp(first, 'Origin Time', 11) && strncmp(line(6), 'Station Code', 12) ...
      && strncmp(line(14), 'Scale Factor', 12)
    format = 'knet';
  elseif strncmp(first, 'EVENT_NAME:', 11) && strncmp(line(2), 'EVENT_ID:', 9)
    format = 'esm';
  elseif ~isempty(regexpi(first, 'accelerogram', 'once')) && ~isempty(strfind(first, 'GNS Science'))
    format = 'geonet';
  elseif strncmp(first, '#Earthquake Information', 23)
    format = 'cwb';
  elseif strncmp(strtrim(line(8)), 'UNIVERSIDAD DE CHILE - RENADIC', 30)
    format = 'renadic';
  elseif strncmpi(first, 'Uncorrected Accelerogram Data', 29) ...
      || (strncmpi(first, 'Corrected accelerogram', 22) ...
          && strncmpi(line(2), 'Uncorrected Accelerogram Data', 29))
    format = 'csmip';
  elseif ~isempty(regexpi(line(4), '\<NPTS\>', 'once')) && ~isempty(regexpi(line(4), '\<DT\>', 'once'))
    format = 'peer';                % PEER's title varies; its line 4 does not
  end
end

function text = line_or_empty(lines, k)
  if k <= numel(lines)
    text = lines{k};
  else
    text = '';
  end
end
