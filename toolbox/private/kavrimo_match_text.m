function [which, candidates] = kavrimo_match_text(text, choices)
%KAVRIMO_MATCH_TEXT The one entry of a list of names that a text names.
%   [which, candidates] = kavrimo_match_text(text, choices) is the index of
%   the entry of the cell array choices that text (a character row or a
%   MATLAB string scalar) names: in full or as a prefix, in any case, an exact
%   name winning over the longer names it begins. which is 0 when text is not
%   text, is empty, or names no entry or several; candidates then holds the
%   indices of the entries it begins (more than one: it is ambiguous).

  which = 0;
  candidates = [];
  if isa(text, 'string') && isscalar(text)
    text = char(text);
  end
  if ~ischar(text) || ~isrow(text) || isempty(text)
    return;
  end
  exact = find(strcmpi(text, choices));
  candidates = find(strncmpi(text, choices, numel(text)));
  if numel(exact) == 1
    which = exact;
  elseif numel(candidates) == 1
    which = candidates;
  end
end
