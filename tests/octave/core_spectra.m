% [SA, SV, SD] = core_spectra(RECORD, DT, PERIODS, ZETA): the core's peaks for
% the first n samples and nT periods, as the gateway counts them, from the tool
% kavrimo_core_spectrum ($KAVRIMO_CORE_TOOL), as rows of nT values. SV and SD
% are computed only when asked for.
function [sa, sv, sd] = core_spectra(rec, dt, periods, zeta)
  tool = getenv("KAVRIMO_CORE_TOOL");
  work = getenv("KAVRIMO_WORK_DIR");
  if (isempty(work))
    work = tempdir();
  end
  n = max(size(rec, 1), size(rec, 2));
  nT = max(size(periods, 1), size(periods, 2));
  % Names of this call's own, so that tests running side by side never share one.
  stem = tempname(work, "core_");
  in = [stem, "_in.bin"];
  outs = strcat(stem, {"_sa.bin", "_sv.bin", "_sd.bin"});
  outs = outs(1:(1 + 2 * (nargout > 1)));
  f = fopen(in, "w");
  fwrite(f, [n; nT; dt(1); zeta(1); rec(1:n)(:); periods(1:nT)(:)], "double");
  fclose(f);
  [status, text] = system(sprintf("\"%s\" \"%s\"%s", tool, in, sprintf(" \"%s\"", outs{:})));
  if (status != 0)
    error("kavrimo_test:tool", "%s failed: %s", tool, text);
  end
  values = cell(1, 3);
  for k = 1:numel(outs)
    f = fopen(outs{k}, "r");
    values{k} = fread(f, Inf, "double")';
    fclose(f);
  end
  delete(in, outs{:});
  [sa, sv, sd] = values{:};
end
