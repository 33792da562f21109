function record = kavrimo_record_input(caller, record, dt, kind)
%KAVRIMO_RECORD_INPUT The record and time step that a public function received, checked.
%   record = kavrimo_record_input(caller, record, dt) returns record (argument
%   1 of caller) as an n x c matrix, one component per column (a row vector
%   becomes a column), after checking that it is a real, full, non-empty
%   double vector or matrix of finite samples and that dt (argument 2) is a
%   positive, finite double scalar. kavrimo_record_input(..., 'empty') also
%   takes a record without samples (0 x c); kavrimo_record_input(..., 'one')
%   takes only one component (a vector). The errors name caller and the
%   argument:
%     kavrimo:notDouble, kavrimo:complex, kavrimo:sparse  the class
%     kavrimo:record           more than two dimensions, no samples, or
%                              with 'one' more than one column
%     kavrimo:nonFiniteSample  a NaN or infinite sample (row and column given)
%     kavrimo:timeStep         dt not a positive, finite scalar

  allowEmpty = nargin >= 4 && strcmp(kind, 'empty');
  oneComponent = nargin >= 4 && strcmp(kind, 'one');
  kavrimo_double_input(caller, record, 'record (argument 1)');
  kavrimo_double_input(caller, dt, 'dt (argument 2)');
  if ndims(record) > 2 || (isempty(record) && ~allowEmpty)
    error('kavrimo:record', ...
          '%s: record (argument 1) must be a non-empty vector or an n x c matrix, one component per column, not %s', ...
          caller, strjoin(cellfun(@num2str, num2cell(size(record)), 'UniformOutput', false), 'x'));
  end
  if size(record, 1) == 1
    record = record.';
  end
  if oneComponent && size(record, 2) ~= 1
    error('kavrimo:record', '%s: record (argument 1) must be one component (a vector), not %d columns', ...
          caller, size(record, 2));
  end
  % A sum over each component is finite when every sample is (and may be
  % infinite when they all are, from overflow): only then is the record
  % searched for the sample. An empty record has none to look at, and its
  % sums would be an array as wide as its columns, however many.
  if ~isempty(record) && ~all(isfinite(sum(record, 1)))
    bad = find(~isfinite(record), 1);
    if ~isempty(bad)
      [row, column] = ind2sub(size(record), bad);
      error('kavrimo:nonFiniteSample', ...
            '%s: record (argument 1) sample %d of component %d is %s; every sample must be finite', ...
            caller, row, column, num2str(record(bad)));
    end
  end
  if numel(dt) ~= 1 || ~(dt > 0) || ~isfinite(dt)
    error('kavrimo:timeStep', '%s: dt (argument 2) must be a positive, finite scalar, in seconds', caller);
  end
end
