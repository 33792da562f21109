% KAVRIMO_DEMO_SELECT  From an ASCE 7-22 target to a selected, scaled and checked suite.
%
%   kavrimo_demo_select()  builds the database of every real horizontal pair
%                   shipped in tests/data/records (ten stations: each
%                   three-channel file's two horizontal channels, the K-NET
%                   EW and NS files and the PEER El Centro pair RSN6), their
%                   5 % RotD50, RotD100 and GMRot50 spectra (each pair's
%                   mean removed and cut to its common length); selects and
%                   scales the pairs that fit the ASCE 7-22 design spectrum
%                   of SDS = 1.0 g, SD1 = 0.6 g, TL = 8 s best over 0.2 T1
%                   to 2 T1 for T1 = 1 s (kavrimo_select: six pairs, scale
%                   limits widened to 0.25 to 30 since most shipped records
%                   are of small earthquakes, at most 3 per event), and
%                   prints the target,
%                   each chosen pair with its factor and why it was chosen,
%                   and the code's check rule by rule
%   kavrimo_demo_select(FOLDER)  also writes the suite against its target
%                   (FOLDER/kavrimo_suite.png) and the tripartite plot of
%                   the best-fitting pair as scaled
%                   (FOLDER/kavrimo_tripartite.png)
%   [suite, report, R] = kavrimo_demo_select(...)  also returns them
%
%   What to check by eye: the mean (thick) of the scaled pairs sits on or
%   above the dashed 90 % line over the shaded range and touches it at one
%   period; the check names every rule of ASCE 7-22 §16.2 with its clause:
%   the count rule fails, the shipped database holding fewer than 11 pairs.
function varargout = kavrimo_demo_select(folder)
  if (nargin < 1)
    folder = '';
  end
  here = fileparts(mfilename('fullpath'));
  records = fullfile(here, '..', 'tests', 'data', 'records');
  files = {
    {'cosmos/CE23837.V1C'}
    {'dmg/CE89146.V1'}
    {'dmg/CE58667.V2'}
    {'dmg/ce36456p_CE36456.V2'}
    {'renadic/altohospicio0911131.v1'}
    {'renadic/huara0911131.v1'}
    {'geonet/20180212_211557_WPWS_20.V2A'}
    {'cwb/1-EAS.dat'}
    {'knet/CHB0021412312349.EW', 'knet/CHB0021412312349.NS'}
    {'elcentro/RSN6_IMPVALL.I_I-ELC180-hor1.AT2', 'elcentro/RSN6_IMPVALL.I_I-ELC270-hor2.AT2'}
  };
  periods = [0, logspace(-2, 1, 61)];            % s
  R = [];
  for k = 1:numel(files)
    [pair, dt, meta] = read_pair(records, files{k});
    P = kavrimo_process(pair, dt);                % each component's mean removed
    S = kavrimo_spectra(P.acc, dt, periods, 0.05, 'RotD', [50 100], 'GMRot', 50);
    S.file = strjoin(files{k}, ' + ');
    S.error = [];
    S.meta = meta;
    R = [R; S];
  end

  target = kavrimo_target('asce7-22', 'SDS', 1.0, 'SD1', 0.6, 'TL', 8);
  T1 = 1.0;
  fprintf('Target: %s\n', target.source);
  fprintf('  SDS = %g g, SD1 = %g g, TL = %g s: T0 = %g s, TS = %g s\n', target.parameters.SDS, ...
          target.parameters.SD1, target.parameters.TL, target.parameters.T0, target.parameters.TS);
  fprintf('Database: %d real pairs; the structure''s period T1 = %g s\n\n', numel(R), T1);

  % Most shipped records are of small earthquakes, their factors to this
  % target 10 to 500: the limits are widened from the default 0.25 to 4
  % to 0.25 to 30 so that a suite of six forms. A real selection keeps
  % limits near the default and a database of strong records.
  n = 6;
  limits = [0.25 30];
  fprintf('Scale limits %g to %g (the default is 0.25 to 4: the shipped records are mostly weak)\n', limits);
  [suite, report] = kavrimo_select(R, target, n, 'Code', 'asce7-22', 'T1', T1, 'ScaleLimits', limits);
  fprintf('%d of %d pairs passed the filters and the scale limits; left out:\n', report.candidates, numel(R));
  for e = report.excluded
    fprintf('  %s: %s\n', R(e.index).file, e.reason);
  end
  fprintf('\nThe %d chosen, scaled on %s over %g to %g s (%s factors):\n', n, suite.measure, ...
          suite.range(1), suite.range(2), suite.method);
  for j = 1:n
    c = report.chosen(j);
    fprintf('  %-58s factor %6.3f\n      %s\n', R(c.index).file, c.factor, c.reason);
  end
  C = report.check;
  fprintf('\nASCE 7-22 check (%s):\n', ternary(C.pass, 'passes', 'fails'));
  for r = C.rules
    fprintf('  %-4s %-62s %s: %s\n', ternary(r.pass, 'ok', 'FAIL'), r.name, r.clause, r.detail);
  end
  if (~isempty(folder))
    warning('off', 'Octave:gnuplot-graphics');
    graphics_toolkit('gnuplot');
    suitePng = fullfile(folder, 'kavrimo_suite.png');
    kavrimo_plot('suite', 'Suite', suite, 'Target', target, 'Check', C, 'File', suitePng);
    best = R(suite.index(1));
    best.psv = best.psv * suite.factor(1);
    best.file = sprintf('%s x %.3f', best.file, suite.factor(1));
    tripartitePng = fullfile(folder, 'kavrimo_tripartite.png');
    kavrimo_plot('tripartite', 'Spectra', best, 'File', tripartitePng, ...
                 'Title', 'Tripartite plot of the best-fitting pair as scaled (5 %)');
    fprintf('\nPlots: %s\n       %s\n', suitePng, tripartitePng);
  end
  if (nargout > 0)
    varargout = {suite, report, R};
  end
end

% A station's two horizontal components (g), cut to their common length:
% one file's two channels that are not vertical, or two files' first.
function [pair, dt, meta] = read_pair(records, names)
  if (numel(names) == 2)
    [a, dt, meta] = kavrimo_read(fullfile(records, names{1}));
    [b, dt2] = kavrimo_read(fullfile(records, names{2}));
    if (dt2 ~= dt)
      error('kavrimo:demoRecord', 'kavrimo_demo_select: %s and %s differ in dt', names{:});
    end
    channels = {a, b};
  else
    [channels, dts, all] = kavrimo_read(fullfile(records, names{1}), 'all');
    if (~iscell(channels))
      channels = num2cell(channels, 1);
    end
    vertical = cellfun(@(c) ~isempty(regexpi(strtrim(c), '^(up|u|ud|v|z)$', 'once')), {all.component});
    channels = channels(~vertical);
    channels = channels(1:2);
    dt = dts(1);
    meta = all(1);
  end
  n = min(numel(channels{1}), numel(channels{2}));
  pair = [channels{1}(1:n), channels{2}(1:n)];
end

function text = ternary(condition, yes, no)
  if (condition)
    text = yes;
  else
    text = no;
  end
end
