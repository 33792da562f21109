% kavrimo_resident_kb(): resident memory (VmRSS) of this Octave process in kB.
function kb = kavrimo_resident_kb()
  status = fileread("/proc/self/status");
  kb = str2double(regexp(status, 'VmRSS:\s*(\d+)', "tokens", "once"){1});
end
