% The M-files shipped beside the modules run in MATLAB as well as in Octave,
% so they must not use Octave's own syntax, which MATLAB refuses to parse: !
% for negation, != , # comments, ++ and +=, endif and its kin, printf, or
% unwind_protect. Each line is checked with its comment and its string
% literals removed.
addpath(getenv("KAVRIMO_TEST_DIR"));
kavrimo_test_setup();

% The code of one line: string literals and the comment dropped. A quote
% opens a string where a value can start (after an operator, a bracket, a
% comma or a space), and is a transpose otherwise.
function code = code_of(line)
  code = "";
  k = 1;
  while (k <= numel(line))
    ch = line(k);
    before = strtrim(code);
    starts_value = isempty(before) || any(before(end) == "=([{,;&|~<>+-*/^:");
    if (ch == "%")
      return;
    elseif (ch == "\"" || (ch == "'" && (starts_value || (k > 1 && line(k - 1) == " "))))
      close = k + 1;
      while (close <= numel(line))
        if (line(close) == ch && close < numel(line) && line(close + 1) == ch)
          close += 2;          % a doubled quote inside the string
        elseif (line(close) == ch)
          break;
        else
          close += 1;
        end
      end
      code = [code, "S"];
      k = close + 1;
    else
      code = [code, ch];
      k += 1;
    end
  end
end

patterns = {"!(?!=)", "negation with !"; "!=", "!="; "#", "# comment"; ...
            "\\+\\+|--(?!-)|[-+*/]=", "++, --, += and kin"; ...
            "\\<end(if|for|while|function|switch|_try_catch|_unwind_protect)\\>", "endif and kin"; ...
            "(^|[^f])\\<printf\\s*\\(", "printf"; "\\<unwind_protect\\>", "unwind_protect"};

module_dir = getenv("KAVRIMO_MODULE_DIR");
files = [dir(fullfile(module_dir, "*.m")); dir(fullfile(module_dir, "private", "*.m"))];
kavrimo_case("the module's folder holds M-files", numel(files) >= 5, sprintf("%d", numel(files)));
for f = files'
  lines = strsplit(fileread(fullfile(f.folder, f.name)), "\n");
  found = {};
  for i = 1:numel(lines)
    code = code_of(lines{i});
    for p = 1:rows(patterns)
      if (! isempty(regexp(code, patterns{p, 1}, "once")))
        found{end + 1} = sprintf("line %d: %s: %s", i, patterns{p, 2}, strtrim(lines{i}));
      end
    end
  end
  kavrimo_case([f.name ": MATLAB syntax only"], isempty(found), strjoin(found, "; "));
end

% The checker itself finds what it looks for, and passes over strings,
% comments and transposes.
kavrimo_case("checker: finds ! negation", ! isempty(regexp(code_of("if (! ok)"), patterns{1, 1}, "once")));
kavrimo_case("checker: passes over strings and comments", ...
              isempty(regexp(code_of("x = 'a ! # b'; % !done #"), "!|#", "once")));
kavrimo_case("checker: a transpose is no string", strcmp(code_of("y = x' + z'; % c"), "y = x' + z'; "));

kavrimo_case("summary");
