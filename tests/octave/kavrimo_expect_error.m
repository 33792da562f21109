% kavrimo_expect_error(NAME, ID, PART, F): F must raise the error ID with a
% message containing PART (a text, or a cell array of texts that must all
% appear); records the case with kavrimo_case.
function kavrimo_expect_error(name, id, part, f)
  try
    f();
    kavrimo_case(name, false, "no error raised");
  catch err
    ok = strcmp(err.identifier, id) && all(cellfun(@(p) ! isempty(strfind(err.message, p)), cellstr(part)));
    kavrimo_case(name, ok, sprintf("got '%s': %s", err.identifier, err.message));
  end
end
