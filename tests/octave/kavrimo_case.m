% kavrimo_case(NAME, OK, DETAIL): records one case and prints its line.
% kavrimo_case("reset") starts a new tally; kavrimo_case("summary") prints
% "N passed, N failed" and exits Octave with status 1 when a case failed
% (0 otherwise).
% The function stays locked in memory, so that a test may clear functions
% (kavrimo_spectra's caches) without losing its tally.
function kavrimo_case(name, ok, detail)
  persistent passed failed
  mlock();
  if (isempty(passed))
    passed = 0;
    failed = 0;
  end
  switch (name)
    case "reset"
      passed = 0;
      failed = 0;
    case "summary"
      printf("%d passed, %d failed\n", passed, failed);
      exit(failed > 0 || passed == 0);
    otherwise
      if (ok)
        passed += 1;
        printf("ok    %s\n", name);
      else
        failed += 1;
        if (nargin < 3)
          detail = "";
        end
        printf("FAIL  %s  %s\n", name, detail);
      end
  end
end
