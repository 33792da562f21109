function [sa, pga, problem] = kavrimo_suite_measure(S, measure, component, z)
%KAVRIMO_SUITE_MEASURE One record's spectrum on the measure a code scales.
%   [sa, pga, problem] = kavrimo_suite_measure(S, measure, component, z) is
%   the psa at S.periods (nT x 1) and the zero-period value (the peak ground
%   acceleration on the same measure; NaN where S cannot say) of the
%   kavrimo_spectra or kavrimo_batch result S, damping column z, on measure:
%     'RotD100', 'RotD50'  S.rotd.psa at that percentile (S.rotd.pga)
%     'GMRotI50'           S.gmrot.i at 50 (its period-0 value, if any)
%     'geomean'            sqrt(psa1 psa2) of the two components
%     'mean'               (psa1 + psa2) / 2, the components' mean
%     'component'          the psa of component number component
%   problem is '' or why S has no such spectrum (sa and pga then empty).

  sa = [];
  pga = NaN;
  problem = '';
  if (isfield(S, 'error') && ~isempty(S.error))
    problem = sprintf('it failed: %s', S.error.message);
    return;
  end
  if (~isfield(S, 'psa') || isempty(S.psa) && ~isempty(S.periods))
    problem = 'it has no spectra';
    return;
  end
  c = size(S.psa, 3);
  switch (measure)
    case {'RotD100', 'RotD50'}
      p = str2double(measure(5:end));
      if (~isfield(S, 'rotd') || isempty(S.rotd) || ~any(S.rotd.percentiles == p))
        problem = sprintf('it has no %s (kavrimo_spectra''s ''RotD'' option with %d)', measure, p);
        return;
      end
      k = find(S.rotd.percentiles == p, 1);
      sa = S.rotd.psa(:, z, k);
      pga = S.rotd.pga(k);
    case 'GMRotI50'
      if (~isfield(S, 'gmrot') || isempty(S.gmrot) || ~any(S.gmrot.percentiles == 50))
        problem = 'it has no GMRotI50 (kavrimo_spectra''s ''GMRot'' option with 50)';
        return;
      end
      sa = S.gmrot.i(:, z, find(S.gmrot.percentiles == 50, 1));
      if (any(S.periods == 0))
        pga = sa(find(S.periods == 0, 1));
      end
    case {'geomean', 'mean'}
      if (c ~= 2)
        problem = sprintf('the %s needs two components; it has %d', measure, c);
        return;
      end
      if (strcmp(measure, 'geomean'))
        sa = sqrt(S.psa(:, z, 1) .* S.psa(:, z, 2));
        pga = sqrt(S.pga(1) * S.pga(2));
      else
        sa = (S.psa(:, z, 1) + S.psa(:, z, 2)) / 2;
        pga = (S.pga(1) + S.pga(2)) / 2;
      end
    otherwise
      if (component > c)
        problem = sprintf('it has no component %d', component);
        return;
      end
      sa = S.psa(:, z, component);
      pga = S.pga(component);
  end
  sa = sa(:);
end
