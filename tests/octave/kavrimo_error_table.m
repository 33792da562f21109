% kavrimo_error_table(TEXT, CALLS): a help's error table against the errors
% raised. The table is the lines of TEXT's "Bad input:" section (up to
% "Example:") that start with an identifier; CALLS is {identifier, call}
% rows, one call for each error. Each call must raise its identifier, and
% the identifiers so raised must be exactly the table's (a case for each,
% through kavrimo_case). Returns the table's identifiers.
function listed = kavrimo_error_table(text, calls)
  section = text(strfind(text, "Bad input:")(1):strfind(text, "Example:")(1));
  listed = unique(cellfun(@(t) t{1}, regexp(section, '(?m)^\s*(kavrimo:[A-Za-z]+)\s', "tokens"), ...
                          "UniformOutput", false));
  raised = {};
  for i = 1:rows(calls)
    try
      calls{i, 2}();
      kavrimo_case(["a call raises " calls{i, 1}], false, "no error raised");
    catch err
      kavrimo_case(["a call raises " calls{i, 1}], strcmp(err.identifier, calls{i, 1}), err.identifier);
      raised{end + 1} = err.identifier;
    end
  end
  raised = unique(raised);
  for id = setdiff(raised, listed)
    kavrimo_case(["help lists " id{1}], false, "raised but not in the error table");
  end
  for id = setdiff(listed, raised)
    kavrimo_case(["a call raises " id{1}], false, "in the error table but raised by no call");
  end
  kavrimo_case("the error table lists exactly the identifiers raised", isequal(raised, listed), ...
               sprintf("raised: %s; listed: %s", strjoin(raised, " "), strjoin(listed, " ")));
end
