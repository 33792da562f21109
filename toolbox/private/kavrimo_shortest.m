function text = kavrimo_shortest(x)
%KAVRIMO_SHORTEST The shortest decimal that reads back to x, its whole part in full.
%   text = kavrimo_shortest(x) is how the flatfile's column names write a
%   percentile, a ductility or a period, and how its reader finds them again.

  for digits = max(1, floor(log10(abs(x))) + 1):17
    text = sprintf('%.*g', digits, x);
    if str2double(text) == x
      return;
    end
  end
end
