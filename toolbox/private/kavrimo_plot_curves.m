function [T, Y, labels] = kavrimo_plot_curves(o)
%KAVRIMO_PLOT_CURVES The periods, curves and their names that kavrimo_plot's options give.
%   From 'Spectra' (a kavrimo_spectra result or a kavrimo_batch struct
%   array: each record's o.Quantity, every component and damping ratio
%   unless 'Component' and 'Damping' pick indices) or from 'Periods' and
%   'Values' (nT x m) with 'Labels'.
  if (~isempty(o.Spectra))
    S = o.Spectra(:);
    if (~isstruct(S) || ~isfield(S, 'periods') || ~isfield(S, o.Quantity))
      error('kavrimo:optionValue', 'kavrimo_plot: the value of option ''Spectra'' must be what kavrimo_spectra or kavrimo_batch returns');
    end
    T = [];
    Y = [];
    labels = {};
    for k = 1:numel(S)
      if ((isfield(S(k), 'error') && ~isempty(S(k).error)) || isempty(S(k).periods))
        continue;
      end
      if (isempty(T))
        T = S(k).periods(:);
      end
      values = S(k).(o.Quantity);
      zs = pick(o.Damping, size(values, 2), 'Damping');
      cs = pick(o.Component, size(values, 3), 'Component');
      name = '';
      if (numel(S) > 1)
        name = sprintf('record %d, ', k);
      end
      if (isfield(S(k), 'file') && ischar(S(k).file) && ~isempty(S(k).file))
        name = [regexprep(S(k).file, '[^ ]*[/\\]', '') ', '];   % each path without its folders
      end
      for c = cs
        for z = zs
          Y(:, end + 1) = values(:, z, c);
          labels{end + 1} = sprintf('%scomponent %d, %g %%', name, c, 100 * S(k).damping(z));
        end
      end
    end
    if (isempty(T))
      error('kavrimo:optionValue', 'kavrimo_plot: the value of option ''Spectra'' holds no record with spectra');
    end
  else
    T = o.Periods(:);
    Y = o.Values;
    if (isempty(T) || ~isnumeric(Y) || size(Y, 1) ~= numel(T) || ~any(T > 0))
      error('kavrimo:optionValue', 'kavrimo_plot: give ''Spectra'', or ''Periods'' (nT periods, s) and ''Values'' (nT x m)');
    end
    labels = o.Labels;
    if (numel(labels) ~= size(Y, 2))
      labels = arrayfun(@(k) sprintf('%d', k), 1:size(Y, 2), 'UniformOutput', false);
    end
  end
end

function list = pick(given, count, name)
  list = 1:count;
  if (~isempty(given))
    if (~isnumeric(given) || any(given(:) < 1 | given(:) > count | given(:) ~= round(given(:))))
      error('kavrimo:optionValue', 'kavrimo_plot: the value of option ''%s'' must hold indices from 1 to %d', name, count);
    end
    list = reshape(given, 1, []);
  end
end
