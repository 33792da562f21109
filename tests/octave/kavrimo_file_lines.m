% kavrimo_file_lines(PATH): a text file's lines as a column cell array,
% without their ends (CR LF or LF) and without a trailing run of DOS
% end-of-file marks (0x1A), as the readers' header checks look at them.
function lines = kavrimo_file_lines(path)
  text = fileread(path);
  text = strrep(text, "\r\n", "\n");
  text = regexprep(text, "\x1A+$", "");
  lines = strsplit(text, "\n", "CollapseDelimiters", false)';
end
