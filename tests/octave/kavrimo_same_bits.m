% kavrimo_same_bits(A, B): the same doubles, bit for bit, anywhere in two
% values (structs, cells, arrays), with the same structure and sizes.
function same = kavrimo_same_bits(a, b)
  if (isstruct(a))
    same = isstruct(b) && isequal(size(a), size(b)) && isequal(fieldnames(a), fieldnames(b));
    names = fieldnames(a);
    for k = 1:numel(a)
      for j = 1:numel(names)
        same = same && kavrimo_same_bits(a(k).(names{j}), b(k).(names{j}));
      end
    end
  elseif (iscell(a))
    same = iscell(b) && isequal(size(a), size(b)) && all(cellfun(@kavrimo_same_bits, a(:), b(:)));
  elseif (isfloat(a))
    same = isfloat(b) && strcmp(class(a), class(b)) && isequal(size(a), size(b)) ...
           && isequal(typecast(a(:), "uint64"), typecast(b(:), "uint64"));
  else
    same = isequal(a, b);
  end
end
