function token = kavrimo_read_token(text, pattern)
%KAVRIMO_READ_TOKEN The first group of pattern's first match in text (case-insensitive), trimmed, or ''.
  token = regexpi(text, pattern, 'tokens', 'once');
  if isempty(token)
    token = '';
  else
    token = kavrimo_read_trim(token{1});
  end
end
