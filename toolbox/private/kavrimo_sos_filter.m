function x = kavrimo_sos_filter(sos, x, causal)
%KAVRIMO_SOS_FILTER A cascade of second-order sections run over every column.
%   x = kavrimo_sos_filter(sos, x, causal) runs the sections of sos (rows
%   [b0 b1 b2 1 a1 a2], as kavrimo_butterworth makes them) over each column
%   of x from rest, one after the other. With causal false the cascade is
%   run forward and then backward over the result: zero phase, the
%   magnitude squared. Whatever the filter rings after the record's end is
%   lost, so the caller pads the record with enough zeros to hold it.

  x = cascade(sos, x);
  if ~causal
    x = flipud(cascade(sos, flipud(x)));
  end
end

function x = cascade(sos, x)
  for k = 1:size(sos, 1)
    x = filter(sos(k, 1:3), sos(k, 4:6), x, [], 1);
  end
end
