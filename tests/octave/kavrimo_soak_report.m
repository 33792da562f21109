% kavrimo_soak_report(COUNTS, RETURNED, BEFORE_KB, AFTER_KB, CALLS, TOLERANCE_KB):
% the end of a soak. Prints how often each error identifier (the
% containers.Map COUNTS) was raised and the resident memory after the warm-up
% (BEFORE_KB) and after CALLS more calls (AFTER_KB); checks that RETURNED
% calls returned and some raised, and that the memory grew by at most
% TOLERANCE_KB.
function kavrimo_soak_report(counts, returned, before_kb, after_kb, calls, tolerance_kb)
  ids = keys(counts);
  for k = 1:numel(ids)
    printf("  %-26s %6d\n", ids{k}, counts(ids{k}));
  end
  printf("VmRSS after warm-up: %d kB, after %d more calls: %d kB (growth %+d kB, tolerance %d kB)\n", ...
         before_kb, calls, after_kb, after_kb - before_kb, tolerance_kb);
  kavrimo_case("both returns and errors occurred", returned > 0 && counts.Count > 0);
  kavrimo_case("resident memory stays flat", after_kb - before_kb <= tolerance_kb, ...
                sprintf("grew by %d kB", after_kb - before_kb));
end
