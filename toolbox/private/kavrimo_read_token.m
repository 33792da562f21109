function token = kavrimo_read_token(text, pattern)
%KAVRIMO_READ_TOKEN The first group of pattern's first match in text (case-insensitive), trimmed, or ''.
  token = regexpi(text, pattern, 'tokens', 'once');
  if isempty(token)
    token = '';
  else
    token = regexprep(token{1}, '^[\s\x00]+|[\s\x00]+$', '');   % kavrimo_read_trim, without its call
  end
end
