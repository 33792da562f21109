function known = kavrimo_spectra_options()
%KAVRIMO_SPECTRA_OPTIONS kavrimo_spectra's options, as rows of kavrimo_options' table.
%   known = kavrimo_spectra_options() is {Name, default, kind, detail} for
%   each option of kavrimo_spectra; kavrimo_batch takes the same rows beside
%   its own and passes them on.

  known = {
    'Interpolation', 'fourier', 'choice', {'fourier', 'none'}
    'RotD',          [],        'vector', [0 100]
  };
end
