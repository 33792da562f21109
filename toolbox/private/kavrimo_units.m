function units = kavrimo_units(unit)
%KAVRIMO_UNITS The units of a record's acceleration and of what derives from it.
%   units = kavrimo_units(unit), unit 'g', 'm/s^2' or 'cm/s^2', is a struct
%   naming the units of acceleration (acc), velocity (vel, acc x s) and
%   displacement (disp, acc x s^2), with toSI, what a value of acc is
%   multiplied by to give m/s^2 (g = 9.80665 m/s^2).

  switch unit
    case 'g'
      units = struct('acc', 'g', 'vel', 'g*s', 'disp', 'g*s^2', 'toSI', 9.80665);
    case 'm/s^2'
      units = struct('acc', 'm/s^2', 'vel', 'm/s', 'disp', 'm', 'toSI', 1);
    case 'cm/s^2'
      units = struct('acc', 'cm/s^2', 'vel', 'cm/s', 'disp', 'cm', 'toSI', 0.01);
    otherwise
      error('kavrimo:internal', 'kavrimo_units: unknown unit ''%s''', unit);
  end
end
