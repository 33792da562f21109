% The demonstration demo/kavrimo_demo.m runs and its spectrum looks as it
% tells the reader it does: SA(0) = PGA = 0.3 g, a peak of 2 to 3 times the
% PGA at a short period, a decay well below the PGA at 4 s.
addpath(getenv("KAVRIMO_TEST_DIR"));
kavrimo_test_setup();
addpath(fullfile(getenv("KAVRIMO_TEST_DIR"), "..", "..", "demo"));

[shown, periods, sa, record, dt] = evalc("kavrimo_demo()");
printf("%s", shown);
pga = max(abs(record));
[peak, at] = max(sa);
kavrimo_check("record is 20 to 40 s at dt = 0.01 s", dt == 0.01 && numel(record) * dt >= 20 && numel(record) * dt <= 40);
kavrimo_check("PGA is 0.3 g in m/s^2", abs(pga - 0.3 * 9.80665) < 1e-9, sprintf("%g", pga));
kavrimo_check("periods run from 0 to 4 s", periods(1) == 0 && periods(end) == 4 && all(diff(periods) > 0));
kavrimo_check("SA(0) = PGA", sa(1) == pga);
kavrimo_check("peak amplification 2 to 3 at a short period", peak / pga >= 2 && peak / pga <= 3 && periods(at) <= 0.6, ...
              sprintf("%.2f at %.2f s", peak / pga, periods(at)));
kavrimo_check("SA(4 s) well below the PGA", sa(end) < 0.5 * pga, sprintf("%.2f", sa(end) / pga));
kavrimo_check("table printed", ! isempty(strfind(shown, "period [s]")) && ! isempty(strfind(shown, "SA(0) = PGA: yes")));

kavrimo_check("summary");
