function kavrimo_double_input(caller, x, name)
%KAVRIMO_DOUBLE_INPUT Checks that an argument of a public function is a real, full double array.
%   kavrimo_double_input(caller, x, name) raises, naming caller and the
%   argument (name, such as 'periods (argument 3)'):
%     kavrimo:notDouble  x is not of class double
%     kavrimo:complex    x is complex
%     kavrimo:sparse     x is sparse

  if ~isa(x, 'double')
    error('kavrimo:notDouble', '%s: %s must be a double array, not %s', caller, name, class(x));
  end
  if ~isreal(x)
    error('kavrimo:complex', '%s: %s must be real, not complex', caller, name);
  end
  if issparse(x)
    error('kavrimo:sparse', '%s: %s must be a full array, not sparse', caller, name);
  end
end
