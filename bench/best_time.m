% best_time(F, RUNS): the shortest of RUNS timed calls of F, in seconds, after
% one warm-up call (which loads the modules and fills the caches).
function best = best_time(f, runs)
  f();
  best = Inf;
  for k = 1:runs
    start = tic();
    f();
    best = min(best, toc(start));
  end
end
