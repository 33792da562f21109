function text = kavrimo_batch_version()
%KAVRIMO_BATCH_VERSION The toolbox's version as a flatfile row states it.
%   text = kavrimo_batch_version() is kavrimo_version() where the toolbox
%   has it (an installed release), else 'unreleased' (a working copy of the
%   sources, whose results the version does not identify).

  text = 'unreleased';
  if any(exist('kavrimo_version') == [2 3])         %#ok<EXIST> a file or a module
    text = kavrimo_version();
  end
end
