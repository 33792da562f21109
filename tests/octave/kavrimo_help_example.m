% example = kavrimo_help_example(TEXT): the lines of the help text TEXT that
% follow its "Example:" line, up to the first blank line, as one text to run.
function example = kavrimo_help_example(text)
  lines = strsplit(text, "\n", "CollapseDelimiters", false);
  first = find(! cellfun(@isempty, strfind(lines, "Example:")), 1) + 1;
  last = first;
  while (last <= numel(lines) && ! isempty(strtrim(lines{last})))
    last += 1;
  end
  example = strjoin(lines(first:last - 1), "\n");
end
