function y = kavrimo_integrate(x, dt)
%KAVRIMO_INTEGRATE The running trapezoidal integral of a record from rest.
%   y = kavrimo_integrate(x, dt): for each column of x (sample i at t = i*dt),
%   y(i) is the integral from t = 0, where the record is at rest (x = 0,
%   y = 0), to t = i*dt, by the trapezoidal rule: y(i) = y(i-1) +
%   dt/2 * (x(i-1) + x(i)). y(end, :) is the integral over the whole record.

  y = dt * (cumsum(x, 1) - x / 2);
end
