% The version and the table of contents of the build's toolbox folder:
% kavrimo_version() gives the project's version; Contents.m's second line is
% MATLAB's "% Version x.y.z dd-mmm-yyyy" with it (what ver reads); `help
% kavrimo` names it; Contents.m lists every public function once, and
% nothing else.
addpath(fullfile(getenv("KAVRIMO_TEST_DIR"), "..", "octave"));   % kavrimo_case
kavrimo_case("reset");
module_dir = getenv("KAVRIMO_MODULE_DIR");
version = getenv("KAVRIMO_VERSION");
addpath(module_dir, "-begin");

kavrimo_case("kavrimo_version()", strcmp(kavrimo_version(), version), kavrimo_version());
lines = strsplit(fileread(fullfile(module_dir, "Contents.m")), "\n");
kavrimo_case("Contents.m: the toolbox's line", ! isempty(regexp(lines{1}, '^% kavrimo  \S', "once")), lines{1});
kavrimo_case("Contents.m: the version line", ! isempty(regexp(lines{2}, ...
              ['^% Version ' regexptranslate("escape", version) ' \d\d-(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)-\d{4}$'], "once")), lines{2});
kavrimo_case("help kavrimo names the version", ! isempty(strfind(evalc("help kavrimo"), ["Version " version])));

listed = {};
for k = 3:numel(lines)
  name = regexp(lines{k}, '^%\s+(\w+)\s+- \S', "tokens", "once");
  if (! isempty(name))
    listed{end + 1} = name{1};
  end
end
public = dir(fullfile(module_dir, "*.m"));
public = setdiff(regexprep({public.name}, '\.m$', ''), {"Contents"});
kavrimo_case("Contents.m lists each public function once", ...
              isequal(sort(listed), sort(public)), ["listed: " strjoin(listed, ", ")]);
kavrimo_case("summary");
