function h = kavrimo_plot(varargin)
%KAVRIMO_PLOT Plots engineers read: spectra, the tripartite plot, a suite against its target, RotD, a matched record.
%   h = kavrimo_plot(what, Name, Value, ...)
%   h = kavrimo_plot(ax, what, Name, Value, ...)
%
%   Draws into the current axes, or into the axes ax, as MATLAB's plot
%   does, and returns the graphics handles of what it drew (a struct, one
%   field per kind of element). It never closes or clears a figure of the
%   user's; with 'File' and no figure open it draws into a new invisible
%   figure, writes the PNG and closes that figure (headless, as the demo).
%   Periods are in s, accelerations in g (what kavrimo_batch and
%   kavrimo_read give; kavrimo_spectra keeps the record's unit).
%
%   what:
%     'spectra'     spectra against period on log-log (or semi-log) axes.
%                   'Spectra', S: a kavrimo_spectra result or a
%                   kavrimo_batch struct array (every component and damping
%                   ratio, or 'Damping' and 'Component' indices); or
%                   'Periods', T and 'Values', Y (nT x m), with 'Labels'.
%                   'Quantity' 'psa' (default), 'sa', 'psv', 'sv' or 'sd';
%                   'Scale' 'loglog' (default) or 'semilogx'
%     'tripartite'  the four-way logarithmic plot: PSV (cm/s) against
%                   period, with the diagonals of constant SD (cm, rising)
%                   and of constant PSA (g, falling), since PSV = 2 pi SD/T
%                   = PSA T/(2 pi). 'Spectra', S (in g and s), 'Damping'
%                   and 'Component' as for 'spectra'
%     'suite'       a scaled suite against its target: each scaled
%                   spectrum thin, their mean thick, the target, 'Fraction'
%                   of it dashed (default the suite's fraction, 0.9), and
%                   the period range shaded (the suite's range, or the
%                   check's with 'Check', C from kavrimo_check). 'Suite':
%                   kavrimo_scale's or kavrimo_select's result; 'Target':
%                   kavrimo_target's
%     'rotd'        RotD and GMRot of a pair: both components' psa, each
%                   RotD percentile (S.rotd) and GMRotD and GMRotI (S.gmrot)
%                   of a kavrimo_spectra result S of a pair ('Spectra'),
%                   damping ratio 'Damping' (an index, default 1)
%     'match'       a matched record ('Match', kavrimo_match's result):
%                   with 'Show', 'spectra' (default) the target, the
%                   original's spectrum and the matched one at the matched
%                   periods on log-log axes; with 'Show', 'acceleration',
%                   'velocity' or 'displacement' the matched record's
%                   history (g, cm/s, cm) over the original's ('Record',
%                   the record given to kavrimo_match)
%
%   Common options: 'File', a PNG path to write; 'Title', the title
%   (default one saying what is drawn); 'Size', [width height] in inches of
%   a figure made for 'File' (default [9 5.5]); 'Resolution', dots per
%   inch (default 110). Names and text values in any case, any unique
%   prefix.
%
%   Errors: kavrimo:plot (what not one of the above), kavrimo:option,
%   kavrimo:optionValue (a required option missing or of the wrong kind,
%   naming it).
%
%   Example:
%     target = kavrimo_target('asce7-22', 'SDS', 1.0, 'SD1', 0.6, 'TL', 8);
%     % [suite, report] = kavrimo_select(R, target, 11, 'Code', 'asce7-22', 'T1', 1);
%     % kavrimo_plot('suite', 'Suite', suite, 'Target', target, 'Check', report.check, ...
%     %              'File', 'suite.png');
%     % kavrimo_plot('tripartite', 'Spectra', R(suite.index(1)), 'File', 'tripartite.png');
%
%   See also kavrimo_select, kavrimo_scale, kavrimo_check, kavrimo_spectra, kavrimo_match.

  % One drawing function per what, each in private/ with its own options:
  % kavrimo_draw_<what>() gives its rows of kavrimo_options' table,
  % kavrimo_draw_<what>(ax, o) draws and returns its handles.
  kinds = {
    'spectra',    @kavrimo_draw_spectra
    'tripartite', @kavrimo_draw_tripartite
    'suite',      @kavrimo_draw_suite
    'rotd',       @kavrimo_draw_rotd
    'match',      @kavrimo_draw_match
  };
  args = varargin;
  ax = [];
  if (~isempty(args) && isscalar(args{1}) && ~ischar(args{1}) && ~isa(args{1}, 'string') && ishghandle(args{1}) ...
      && strcmp(get(args{1}, 'type'), 'axes'))
    ax = args{1};
    args = args(2:end);
  end
  first = 1 + ~isempty(ax);
  if (isempty(args))
    error('kavrimo:plot', 'kavrimo_plot: what (argument %d) must be one of: %s', first, strjoin(kinds(:, 1)', ', '));
  end
  which = kavrimo_match_text(args{1}, kinds(:, 1));
  if (which == 0)
    error('kavrimo:plot', 'kavrimo_plot: what (argument %d) must be one of: %s', first, strjoin(kinds(:, 1)', ', '));
  end
  draw = kinds{which, 2};
  common = {
    'File',       '',       'text',   []
    'Title',      '',       'text',   []
    'Size',       [9 5.5],  'vector', [0.5 100]
    'Resolution', 110,      'number', [10 2400]
  };
  o = kavrimo_options('kavrimo_plot', args(2:end), first + 1, [common; draw()]);

  made = [];
  opened = [];
  if (isempty(ax))
    if (isempty(get(0, 'children')))
      if (~isempty(o.File))
        made = figure('visible', 'off', 'paperunits', 'inches', 'paperposition', [0 0 o.Size(1) o.Size(2)]);
      else
        opened = figure();
      end
    end
    ax = gca();
  end
  try
    held = ishold(ax);
    h = draw(ax, o);
    if (~held)
      hold(ax, 'off');
    end
    if (~isempty(o.Title))
      title(ax, o.Title, 'interpreter', 'none');
    end
    if (~isempty(o.File))
      print(ancestor(ax, 'figure'), o.File, '-dpng', sprintf('-r%d', round(o.Resolution)));
    end
  catch err
    % A figure opened for this call goes with its error.
    if (~isempty(made) || ~isempty(opened))
      close([made opened]);
    end
    rethrow(err);
  end
  if (~isempty(made))
    close(made);
  end
end
