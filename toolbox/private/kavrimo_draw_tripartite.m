function h = kavrimo_draw_tripartite(ax, o)
%KAVRIMO_DRAW_TRIPARTITE kavrimo_plot('tripartite'): PSV with SD and PSA diagonals.
%   PSV (cm/s) against T (s) on log-log axes. PSV = 2 pi SD / T, so a
%   constant SD is a line of slope -1 in (log T, log PSV), and
%   PSV = PSA T / (2 pi), so a constant PSA is a line of slope +1: one
%   decade of each, labelled where it meets the frame.
  if (nargin == 0)
    h = {
      'Spectra',   [],  'any', []
      'Damping',   [],  'any', []
      'Component', [],  'any', []
    };
    return;
  end
  g = 980.665;                          % cm/s^2 per g
  o.Quantity = 'psv';
  o.Periods = [];
  o.Values = [];
  o.Labels = {};
  [T, Y, labels] = kavrimo_plot_curves(o);
  shown = T > 0;
  T = T(shown);
  V = g * Y(shown, :);                  % g*s to cm/s
  positive = V(V > 0);
  if (isempty(positive))
    error('kavrimo:optionValue', 'kavrimo_plot: the value of option ''Spectra'' has no positive PSV to draw');
  end
  xr = [min(T) max(T)];
  yr = [10^floor(log10(min(positive))) 10^ceil(log10(max(positive)))];
  if (yr(2) / yr(1) < 100)
    yr = yr .* [0.1 10];
  end
  hold(ax, 'on');
  grey = [0.6 0.6 0.6];
  t = logspace(log10(xr(1)), log10(xr(2)), 2);
  h.sd = [];
  h.psa = [];
  h.labels = [];
  % Constant SD (cm): PSV = 2 pi SD / T, falling to the right.
  for sd = 10.^(floor(log10(yr(1) * xr(1) / (2 * pi))):ceil(log10(yr(2) * xr(2) / (2 * pi))))
    h.sd(end + 1) = plot(ax, t, 2 * pi * sd ./ t, '-', 'color', grey, 'linewidth', 0.5);
    at = label_point(@(T) 2 * pi * sd ./ T, xr, yr);
    if (~isempty(at))
      h.labels(end + 1) = text(at(1), at(2), sprintf('%g cm', sd), 'parent', ax, 'color', [0.35 0.35 0.35], ...
                               'fontsize', 8, 'horizontalalignment', 'right', 'verticalalignment', 'bottom');
    end
  end
  % Constant PSA (g): PSV = PSA g T / (2 pi), rising to the right.
  for pa = 10.^(floor(log10(2 * pi * yr(1) / (g * xr(2)))):ceil(log10(2 * pi * yr(2) / (g * xr(1)))))
    h.psa(end + 1) = plot(ax, t, pa * g * t / (2 * pi), '--', 'color', grey, 'linewidth', 0.5);
    at = label_point(@(T) pa * g * T / (2 * pi), xr, yr);
    if (~isempty(at))
      h.labels(end + 1) = text(at(1), at(2), sprintf('%g g', pa), 'parent', ax, 'color', [0.35 0.35 0.35], ...
                               'fontsize', 8, 'horizontalalignment', 'right', 'verticalalignment', 'bottom');
    end
  end
  h.curves = plot(ax, T, Y(shown, :) * g, 'linewidth', 1.8);
  set(ax, 'xscale', 'log', 'yscale', 'log');
  xlim(ax, xr);
  ylim(ax, yr);
  grid(ax, 'on');
  box(ax, 'on');
  xlabel(ax, 'Period T (s)');
  ylabel(ax, 'PSV (cm/s)');
  title(ax, 'Tripartite spectrum: PSV, SD (cm, solid diagonals), PSA (g, dashed diagonals)', 'interpreter', 'none');
  h.legend = [];
  if (numel(h.curves) <= 12)
    h.legend = legend(ax, h.curves, labels, 'location', 'southoutside', 'interpreter', 'none');
  end
end

% Where a diagonal's label goes: a little inside the point where it leaves
% the frame to the right, which for a falling SD line is on the right or
% bottom edge and for a rising PSA line on the right or top edge, so that
% the two kinds meet only on the right edge, at different heights.
function at = label_point(line, xr, yr)
  at = [];
  T = logspace(log10(xr(1)), log10(xr(2)), 400);
  y = line(T);
  inside = find(y >= yr(1) * 1.15 & y <= yr(2) / 1.6);
  if (numel(inside) < 30)
    return;
  end
  k = inside(end - 8);
  at = [T(k), y(k)];
end
