% kavrimo_soak_tally(COUNTS, ID): counts one more error ID in the
% containers.Map COUNTS (a handle, changed in place).
function kavrimo_soak_tally(counts, id)
  if (isKey(counts, id))
    counts(id) = counts(id) + 1;
  else
    counts(id) = 1;
  end
end
