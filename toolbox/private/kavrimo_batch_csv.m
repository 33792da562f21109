function kavrimo_batch_csv(path, R, quantity)
%KAVRIMO_BATCH_CSV kavrimo_batch's CSV file: a flatfile, one row per record and damping ratio.
%   kavrimo_batch_csv(path, R, quantity) writes the records of R (the
%   batch's struct array) that did not fail to the file path: a header row
%   naming each column and its unit ('name [unit]'; no unit for a count or
%   a text), then one row per record (or pair) and damping ratio. quantity
%   is the spectrum written: 'psa', 'sa', 'psv', 'sv' or 'sd'. The columns,
%   c = 1 ... C (the most components a record has) and p each RotD
%   percentile of the spectra's S.rotd:
%     record, file (file2: a pair's second file), format, station, event,
%     magnitude, dt [s], npts, components, processing, version, damping,
%     network, station_name, event_time, magnitude_type, start,
%     station_lat [deg], station_lon [deg], station_elevation [m],
%     event_lat [deg], event_lon [deg], event_depth [km], repi [km],
%     rhypo [km];
%     for each c: component_c, channel_code_c, azimuth_c [deg], vertical_c
%       (1 or 0),
%       pga_c [g], and with the measures pgv_c,
%       pgd_c, tpga_c, tpgv_c, tpgd_c (times in the record as read, the
%       processing's padding left out), arias_c, d5_75_c, d5_95_c, cav_c,
%       cav5_c, bracketed_c;
%     for each p: pga_rotdp [g], pgv_rotdp [cm/s], pgd_rotdp [cm];
%     for each c and period T: quantity_c(T=T) [unit], T in s to the
%       fewest significant digits (3 at least) that keep the names
%       distinct; unit g for psa and sa, cm/s for psv and sv, cm for sd;
%     for each p and period T: quantity_rotdp(T=T) [unit] (not for 'sv',
%       which RotD does not give; psv and sd are RotD's psa over omega and
%       omega^2);
%     for pairs, for each period T: angle_rotd100(T=T) [deg], the maximum
%       direction of PSA (S.rotd.angle);
%     for each GMRot percentile q of S.gmrot and period T (not for 'sa' nor
%       'sv': GMRot is of PSA): quantity_gmrotdq(T=T) [unit] and
%       quantity_gmrotiq(T=T) [unit] (psv and sd their psa over omega and
%       omega^2), then angle_gmrotiq [deg], GMRotI's angle;
%     with kavrimo_batch's 'Ductility', for each c, target mu and period T > 0:
%       cy_c(mu=mu T=T) [g], the constant-ductility yield strength Cy (T to
%       as few digits as keep the names distinct, as above).
%   The measures' units are the NGA-West2 flatfile's: pgv_c [cm/s], pgd_c
%   [cm], cav_c and cav5_c [g*s], arias_c [m/s] (980.665 cm/s^2 in 1 g).
%   Numbers have 17 significant digits (each reads back to the same double);
%   a number the record does not have (a magnitude the header does not give,
%   a component a record with fewer components lacks) is NaN. Texts are in
%   double quotes, a quote in them doubled, control characters as blanks.

  [fid, message] = fopen(path, 'w');
  if fid < 0
    error('kavrimo:batchCsvFile', 'kavrimo_batch: cannot write the CsvFile ''%s'': %s', path, message);
  end
  closer = onCleanup(@() fclose(fid));
  good = find(cellfun(@isempty, {R.error}));
  layout = struct('components', 0, 'pair', false, 'measures', false, 'percentiles', zeros(1, 0), ...
                  'gmrot', zeros(1, 0), 'periods', zeros(0, 1), 'quantity', quantity, 'version', kavrimo_batch_version(), ...
                  'ductility', zeros(1, 0), 'inelasticPeriods', zeros(0, 1));
  for k = good(:)'
    layout.components = max(layout.components, numel(R(k).pga));
    layout.pair = layout.pair || iscell(R(k).file);
    layout.measures = layout.measures || ~isempty(R(k).measures);
    if isfield(R(k), 'rotd') && ~isempty(R(k).rotd)
      layout.percentiles = R(k).rotd.percentiles;
    end
    if isfield(R(k), 'gmrot') && ~isempty(R(k).gmrot)
      layout.gmrot = R(k).gmrot.percentiles;
    end
    layout.periods = R(k).periods;
    if ~isempty(R(k).inelastic)
      layout.ductility = R(k).inelastic(1).targets;
      layout.inelasticPeriods = R(k).inelastic(1).periods;
    end
  end
  template = row_pieces([], 0, 1, layout);
  names = cellfun(@(piece) strjoin(piece{1}, ','), template, 'UniformOutput', false);
  fprintf(fid, '%s\n', strjoin(names, ','));
  for k = good(:)'
    for z = 1:numel(R(k).damping)
      pieces = row_pieces(R(k), k, z, layout);
      fprintf(fid, '%s\n', strjoin(cellfun(@piece_text, pieces, 'UniformOutput', false), ','));
    end
  end
end

% The row of record r (index k) at damping ratio z as pieces {names, value}:
% value a text (one column) or a double vector (one column per element).
% With r = [] the values are placeholders: the pieces give the header.
function pieces = row_pieces(r, k, z, layout)
  C = layout.components;
  P = layout.percentiles;
  nT = numel(layout.periods);
  empty = isempty(r);
  if empty
    % A placeholder with every field that a row reads.
    r = struct('file', '', 'meta', struct('format', '', 'station', '', 'event', '', 'magnitude', NaN, ...
                                          'component', {{}}, 'channel_code', {{}}, 'azimuth', [], ...
                                          'vertical', []), ...
               'dt', NaN, 'npts', NaN, 'pga', zeros(1, 0), 'processing', [], 'damping', NaN, ...
               'measures', [], 'rotd', [], 'gmrot', [], 'inelastic', []);
    k = NaN;
    z = 1;
  end
  files = cellstr(r.file);
  pieces = {{{'record'}, k}, {{'file'}, files{1}}};
  if layout.pair
    pieces{end + 1} = {{'file2'}, files{end}};
  end
  pieces = [pieces, {{{'format'}, r.meta.format}, {{'station'}, r.meta.station}, ...
                     {{'event'}, r.meta.event}, {{'magnitude'}, r.meta.magnitude}, ...
                     {{'dt [s]'}, r.dt}, {{'npts'}, max(r.npts)}, {{'components'}, numel(r.pga)}, ...
                     {{'processing'}, summary(r.processing)}, {{'version'}, layout.version}, ...
                     {{'damping'}, r.damping(z)}}];
  if empty
    pieces{end}{2} = NaN;
  end
  pieces = [pieces, record_pieces(r.meta)];

  shift = 0;
  if ~isempty(r.processing)
    shift = r.processing.padding(1) * r.dt;
  end
  % {name, unit, a time (the padding taken off), factor from the record's
  % units}: PGV and PGD in cm/s and cm, CAV and CAV5 in g*s, as the
  % NGA-West2 flatfile gives them.
  measures = {'pgv', 'cm/s', 0, cm_per_g; 'pgd', 'cm', 0, cm_per_g; 'tpga', 's', 1, 1; 'tpgv', 's', 1, 1
              'tpgd', 's', 1, 1; 'arias', 'm/s', 0, 1; 'd5_75', 's', 0, 1; 'd5_95', 's', 0, 1
              'cav', 'g*s', 0, 1; 'cav5', 'g*s', 0, 1; 'bracketed', 's', 0, 1};
  for c = 1:C
    component = '';
    if c <= numel(r.meta.component)
      component = r.meta.component{c};
    end
    pieces{end + 1} = {{sprintf('component_%d', c)}, component};
    code = field_or(r.meta, 'channel_code', {});
    if c <= numel(code)
      code = code{c};
    else
      code = '';
    end
    pieces{end + 1} = {{sprintf('channel_code_%d', c)}, code};
    pieces{end + 1} = {{sprintf('azimuth_%d [deg]', c), sprintf('vertical_%d', c)}, ...
                       [element(field_or(r.meta, 'azimuth', []), c), ...
                        element(double(field_or(r.meta, 'vertical', [])), c)]};
    pieces{end + 1} = {{sprintf('pga_%d [g]', c)}, element(r.pga, c)};
    if layout.measures
      for j = 1:size(measures, 1)
        [name, unit, isTime, factor] = measures{j, :};
        value = NaN;
        if ~isempty(r.measures)
          value = element(r.measures.(name), c);
          if isTime
            value = value - shift;
          elseif factor ~= 1
            value = value * factor;
          end
        end
        pieces{end + 1} = {{sprintf('%s_%d [%s]', name, c, unit)}, value};
      end
    end
  end
  hasRotd = isfield(r, 'rotd') && ~isempty(r.rotd);
  for j = 1:numel(P)
    p = kavrimo_shortest(P(j));
    value = NaN(1, 3);
    if hasRotd
      value = [r.rotd.pga(j), r.rotd.pgv(j) * cm_per_g, r.rotd.pgd(j) * cm_per_g];
    end
    pieces{end + 1} = {{sprintf('pga_rotd%s [g]', p), sprintf('pgv_rotd%s [cm/s]', p), ...
                        sprintf('pgd_rotd%s [cm]', p)}, value};
  end

  [unit, omegaPower, factor] = spectrum_unit(layout.quantity);
  labels = period_labels(layout.periods);
  for c = 1:C
    value = NaN(1, nT);
    if ~empty && c <= size(r.(layout.quantity), 3)
      value = r.(layout.quantity)(:, z, c)';
      if factor ~= 1
        value = value * factor;
      end
    end
    pieces{end + 1} = {around(sprintf('%s_%d', layout.quantity, c), labels, [' [' unit ']']), value};
  end
  if ~isempty(omegaPower)
    for j = 1:numel(P)
      value = NaN(1, nT);
      if hasRotd
        value = rotd_spectrum(r, layout.quantity, omegaPower, z, j);
        if factor ~= 1
          value = value * factor;
        end
      end
      pieces{end + 1} = {around(sprintf('%s_rotd%s', layout.quantity, kavrimo_shortest(P(j))), labels, ...
                                [' [' unit ']']), value};
    end
  end
  if ~isempty(P)
    value = NaN(1, nT);
    if hasRotd
      value = r.rotd.angle(:, z)';
    end
    pieces{end + 1} = {around('angle_rotd100', labels, ' [deg]'), value};
  end
  hasGmrot = isfield(r, 'gmrot') && ~isempty(r.gmrot);
  if ~isempty(omegaPower) && ~strcmp(layout.quantity, 'sa')
    omega = 2 * pi ./ layout.periods(:)';
    for j = 1:numel(layout.gmrot)
      q = kavrimo_shortest(layout.gmrot(j));
      values = NaN(2, nT);
      angle = NaN;
      if hasGmrot
        values = [r.gmrot.d(:, z, j)'; r.gmrot.i(:, z, j)'];
        if omegaPower > 0
          values = values ./ omega.^omegaPower;
          values(:, layout.periods(:)' == 0) = 0;
        end
        if factor ~= 1
          values = values * factor;
        end
        angle = r.gmrot.angle(z, j);
      end
      pieces{end + 1} = {around(sprintf('%s_gmrotd%s', layout.quantity, q), labels, [' [' unit ']']), values(1, :)};
      pieces{end + 1} = {around(sprintf('%s_gmroti%s', layout.quantity, q), labels, [' [' unit ']']), values(2, :)};
      pieces{end + 1} = {{sprintf('angle_gmroti%s [deg]', q)}, angle};
    end
  end
  inelasticLabels = period_labels(layout.inelasticPeriods);
  for c = 1:C
    for j = 1:numel(layout.ductility)
      value = NaN(1, numel(inelasticLabels));
      if ~empty && c <= numel(r.inelastic)
        value = r.inelastic(c).cy(:, z, j)';
      end
      labels = strrep(inelasticLabels, '(T=', sprintf('(mu=%s T=', kavrimo_shortest(layout.ductility(j))));
      pieces{end + 1} = {around(sprintf('cy_%d', c), labels, ' [g]'), value};
    end
  end
end

% Each text of labels between before and after.
function texts = around(before, labels, after)
  texts = cellfun(@(label) [before label after], labels, 'UniformOutput', false);
end

% x(c), NaN past x's end.
function value = element(x, c)
  value = NaN;
  if c <= numel(x)
    value = x(c);
  end
end

function text = summary(processing)
  text = 'none';
  if ~isempty(processing)
    text = processing.summary;
  end
end

% RotD's psa (or sa) for psa and sa; for psv and sd, psa / omega^power.
function values = rotd_spectrum(r, quantity, power, z, j)
  if strcmp(quantity, 'sa')
    values = r.rotd.sa(:, z, j)';
    return;
  end
  values = r.rotd.psa(:, z, j)';
  if power > 0
    omega = 2 * pi ./ r.periods(:)';
    values = values ./ omega.^power;
    values(r.periods(:)' == 0) = 0;           % the rigid oscillator moves with the ground
  end
end

% The unit a spectrum of records in g is written in, the power of omega that
% turns RotD's psa into it ([] for sv, which RotD does not give), and the
% factor from the record's units: velocities in cm/s, displacements in cm.
function [unit, power, factor] = spectrum_unit(quantity)
  switch quantity
    case {'psa', 'sa'}
      unit = 'g';
      power = 0;
      factor = 1;
    case 'psv'
      unit = 'cm/s';
      power = 1;
      factor = cm_per_g;
    case 'sv'
      unit = 'cm/s';
      power = [];
      factor = cm_per_g;
    otherwise
      unit = 'cm';
      power = 2;
      factor = cm_per_g;
  end
end

% cm/s^2 in 1 g: velocities in g*s times it are in cm/s, displacements in cm.
function value = cm_per_g()
  value = 980.665;
end

% Each period's label, '(T=0.0115)': the periods to the fewest significant
% digits (3 at least) that keep every label distinct; 17 digits always do.
function labels = period_labels(periods)
  periods = periods(:)';
  labels = {};
  for digits = 3:17
    labels = arrayfun(@(T) sprintf('(T=%.*g)', digits, T), periods, 'UniformOutput', false);
    if numel(unique(labels)) == numel(labels)
      return;
    end
  end
end

function text = piece_text(piece)
  value = piece{2};
  if ischar(value)
    value(value < 32 | value == 127) = ' ';
    text = ['"' strrep(value, '"', '""') '"'];
  else
    text = sprintf('%.17g,', value);
    text = text(1:end - 1);
  end
end

% The record's station, event, start and distances, each where the header
% (or the 'Event' catalogue) gives it: '' and NaN otherwise.
function pieces = record_pieces(meta)
  texts = {'network', 'station_name', 'event_time', 'magnitude_type', 'start'};
  numbers = {'station_lat', 'deg'; 'station_lon', 'deg'; 'station_elevation', 'm'; 'event_lat', 'deg'
             'event_lon', 'deg'; 'event_depth', 'km'; 'repi', 'km'; 'rhypo', 'km'};
  pieces = {};
  for k = 1:numel(texts)
    pieces{end + 1} = {texts(k), field_or(meta, texts{k}, '')}; %#ok<AGROW>
  end
  for k = 1:size(numbers, 1)
    pieces{end + 1} = {{sprintf('%s [%s]', numbers{k, :})}, field_or(meta, numbers{k, 1}, NaN)}; %#ok<AGROW>
  end
end

function value = field_or(s, name, default)
  value = default;
  if isfield(s, name)
    value = s.(name);
  end
end
