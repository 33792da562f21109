% missing = kavrimo_undocumented_ids(TEXT, FILES): the error identifiers
% (kavrimo:...) that the code of the M-files FILES (a cell array of paths under
% toolbox/, comments dropped) raises and the help text TEXT does not name;
% kavrimo:internal, a fault of the toolbox itself, is left out.
function missing = kavrimo_undocumented_ids(text, files)
  toolbox = fullfile(getenv("KAVRIMO_TEST_DIR"), "..", "..", "toolbox");
  code = "";
  for k = 1:numel(files)
    code = [code, regexprep(fileread(fullfile(toolbox, files{k})), '(^|\n)\s*%[^\n]*', "")];
  end
  ids = setdiff(unique(regexp(code, 'kavrimo:[A-Za-z]+', "match")), {"kavrimo:internal"});
  missing = ids(cellfun(@(id) isempty(strfind(text, id)), ids));
end
