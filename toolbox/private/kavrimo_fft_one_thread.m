function guard = kavrimo_fft_one_thread(wanted)
%KAVRIMO_FFT_ONE_THREAD Runs the host's FFTs on one thread until the guard is cleared.
%   guard = kavrimo_fft_one_thread(wanted) sets Octave's FFTW to one thread
%   when wanted is true and returns an onCleanup object that puts the
%   session's own thread count back when it is cleared or goes out of scope
%   (also when an error ends the caller). Nothing changes in MATLAB, or in
%   an Octave whose FFTW has no threads.
%
%   Octave's FFTW runs each transform on every core by default: for the few
%   transforms of a record's length that kavrimo_spectra makes, that costs
%   more than it saves (three times as long on a loaded machine, and each
%   new plan takes milliseconds), and it overloads the cores when
%   kavrimo_batch runs one record per core.

  threads = 0;
  if (wanted && exist('OCTAVE_VERSION', 'builtin') ~= 0)
    try
      threads = fftw('threads');
      if (threads ~= 1)
        fftw('threads', 1);
      end
    catch
      threads = 0;                  % an FFTW without threads
    end
  end
  guard = onCleanup(@() restore(threads));
end

function restore(threads)
  if (threads > 1)
    fftw('threads', threads);
  end
end
