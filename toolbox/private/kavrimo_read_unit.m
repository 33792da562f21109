function [unit, factor] = kavrimo_read_unit(text, file, bytes, at)
%KAVRIMO_READ_UNIT An acceleration unit as a header spells it, and its factor to g.
%   [unit, factor] = kavrimo_read_unit(text, file, bytes, at): unit is 'g',
%   'g/10', 'cm/s^2', 'm/s^2' or 'mm/s^2' (gal and cm/sec/sec are cm/s^2),
%   factor what a value in it is multiplied by to give g (1 g = 980.665
%   cm/s^2). Any other unit raises kavrimo:readUnit naming the line of byte at.

  spelled = lower(regexprep(text, '[\s.]+', ''));
  spelled = regexprep(spelled, '(sec|s)(\^?2|/(sec|s)|\*\*2)$', 's^2');
  names = {'g', 'g/10', 'cm/s^2', 'gal', 'm/s^2', 'mm/s^2'};
  units = {'g', 'g/10', 'cm/s^2', 'cm/s^2', 'm/s^2', 'mm/s^2'};
  factors = [1, 0.1, 1 / 980.665, 1 / 980.665, 1 / 9.80665, 1 / 9806.65];
  k = find(strcmp(spelled, names), 1);
  if isempty(k)
    kavrimo_read_fail('kavrimo:readUnit', file, bytes, at, ...
                      'gives the unit ''%s'', which is not an acceleration unit (g, cm/s^2, m/s^2, mm/s^2)', ...
                      kavrimo_read_trim(text));
  end
  unit = units{k};
  factor = factors(k);
end
