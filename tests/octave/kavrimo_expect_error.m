% kavrimo_expect_error(NAME, ID, PART, F): F must raise the error ID with a
% message containing PART; records the case with kavrimo_check.
function kavrimo_expect_error(name, id, part, f)
  try
    f();
    kavrimo_check(name, false, "no error raised");
  catch err
    ok = strcmp(err.identifier, id) && ! isempty(strfind(err.message, part));
    kavrimo_check(name, ok, sprintf("got '%s': %s", err.identifier, err.message));
  end
end
