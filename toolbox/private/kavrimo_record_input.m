function record = kavrimo_record_input(caller, record, dt)
%KAVRIMO_RECORD_INPUT The record and time step that a public function received, checked.
%   record = kavrimo_record_input(caller, record, dt) returns record (argument
%   1 of caller) as an n x c matrix, one component per column (a row vector
%   becomes a column), after checking that it is a real, full, non-empty
%   double vector or matrix of finite samples and that dt (argument 2) is a
%   positive, finite double scalar. The errors name caller and the argument:
%     kavrimo:notDouble, kavrimo:complex, kavrimo:sparse  the class
%     kavrimo:record           more than two dimensions, or no samples
%     kavrimo:nonFiniteSample  a NaN or infinite sample (row and column given)
%     kavrimo:timeStep         dt not a positive, finite scalar

  names = {'record (argument 1)', 'dt (argument 2)'};
  values = {record, dt};
  for k = 1:2
    x = values{k};
    if ~isa(x, 'double')
      error('kavrimo:notDouble', '%s: %s must be a double array, not %s', caller, names{k}, class(x));
    end
    if ~isreal(x)
      error('kavrimo:complex', '%s: %s must be real, not complex', caller, names{k});
    end
    if issparse(x)
      error('kavrimo:sparse', '%s: %s must be a full array, not sparse', caller, names{k});
    end
  end
  if ndims(record) > 2 || isempty(record)
    error('kavrimo:record', ...
          '%s: record (argument 1) must be a non-empty vector or an n x c matrix, one component per column, not %s', ...
          caller, strjoin(cellfun(@num2str, num2cell(size(record)), 'UniformOutput', false), 'x'));
  end
  if size(record, 1) == 1
    record = record.';
  end
  bad = find(~isfinite(record), 1);
  if ~isempty(bad)
    [row, column] = ind2sub(size(record), bad);
    error('kavrimo:nonFiniteSample', ...
          '%s: record (argument 1) sample %d of component %d is %s; every sample must be finite', ...
          caller, row, column, num2str(record(bad)));
  end
  if numel(dt) ~= 1 || ~(dt > 0) || ~isfinite(dt)
    error('kavrimo:timeStep', '%s: dt (argument 2) must be a positive, finite scalar, in seconds', caller);
  end
end
