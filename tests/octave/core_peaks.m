function [sa, sv, sd] = core_peaks(record, dt, periods, zeta)
%CORE_PEAKS The core's peaks for each period, from the core_peaks executable.
%   Columns, one element per period of periods(:); record(:) is the record.
%   The executable's path is in the environment variable KAVRIMO_CORE_PEAKS.
  helper = getenv('KAVRIMO_CORE_PEAKS');
  assert(~isempty(helper), 'KAVRIMO_CORE_PEAKS is not set');
  inFile = [tempname(), '.in'];
  outFile = [tempname(), '.out'];
  cleanup = onCleanup(@() delete_files(inFile, outFile));
  fid = fopen(inFile, 'wb');
  fwrite(fid, [numel(record), numel(periods)], 'int32');
  fwrite(fid, [dt, zeta, record(:)', periods(:)'], 'double');
  fclose(fid);
  [status, output] = system(sprintf('"%s" "%s" "%s"', helper, inFile, outFile));
  assert(status == 0, 'core_peaks failed: %s', output);
  fid = fopen(outFile, 'rb');
  peaks = fread(fid, [numel(periods), 3], 'double');
  fclose(fid);
  sa = peaks(:, 1);
  sv = peaks(:, 2);
  sd = peaks(:, 3);
end

function delete_files(varargin)
  for k = 1:numel(varargin)
    if exist(varargin{k}, 'file')
      delete(varargin{k});
    end
  end
end
