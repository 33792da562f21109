% kavrimo_plot: each kind writes a PNG and draws what it says (the suite's
% thin records, their mean, the target and its fraction, the shaded range;
% the tripartite plot's PSV in cm/s and its SD and PSA diagonals; RotD and
% GMRot of the real El Centro pair; a matched record against its target),
% draws into the axes given, leaves the user's figures open and none of its
% own, and refuses bad options.
addpath(getenv("KAVRIMO_TEST_DIR"));
kavrimo_test_setup();
warning("off", "Octave:gnuplot-graphics");
graphics_toolkit("gnuplot");
work = getenv("KAVRIMO_WORK_DIR");
records = fullfile(getenv("KAVRIMO_TEST_DIR"), "..", "data", "records", "elcentro");
is_png = @(path) exist(path, "file") && isequal(fread(fopen(path), 8, "uint8=>double")', [137 80 78 71 13 10 26 10]);
near = @(a, b) all(abs(a(:) - b(:)) <= 1e-12 * max(abs(b(:))));

[a, dt] = kavrimo_read(fullfile(records, "RSN6_IMPVALL.I_I-ELC180-hor1.AT2"));
b = kavrimo_read(fullfile(records, "RSN6_IMPVALL.I_I-ELC270-hor2.AT2"));
n = min(numel(a), numel(b));
T = logspace(-2, 1, 40).';
S = kavrimo_spectra([a(1:n) b(1:n)], dt, T, 0.05, "RotD", [50 100], "GMRot", 50, "Interpolation", "none");
target = kavrimo_target("asce7-22", "SDS", 1.0, "SD1", 0.6, "TL", 8);
R = repmat(struct("file", "", "error", [], "periods", T, "damping", 0.05, "pga", S.pga, "psa", S.psa, "rotd", S.rotd), 3, 1);
for k = 1:3
  R(k).file = sprintf("record%d.AT2", k);
  R(k).rotd.psa = S.rotd.psa .* (1 + 0.2 * k * sin(k * log(T)));
end
F = kavrimo_scale(R, target, "Periods", [0.2 2], "Method", "suite");
C = kavrimo_check(F, target, "asce7-22", "Tmin", 1, "Tmax", 1.5);

% --- The suite against its target.
png = fullfile(work, "plot_suite.png");
kavrimo_plot("suite", "Suite", F, "Target", target, "Check", C, "File", png);
kavrimo_case("suite: a PNG written", is_png(png));
kavrimo_case("no figure left open by a File plot", isempty(get(0, "children")));
% What it draws, in a figure of the test's (handles of a figure made for
% 'File' end with it).
mine = figure("visible", "off");
h = kavrimo_plot("suite", "Suite", F, "Target", target, "Check", C);
mean_y = get(h.mean, "ydata");
kavrimo_case("suite: one thin curve per record, the mean thick", numel(h.records) == 3 ...
             && get(h.mean, "linewidth") > get(h.records(1), "linewidth") && near(mean_y, mean(F.sa, 2)));
kavrimo_case("suite: the target and 90 % of it dashed", near(get(h.target, "ydata"), target.sa(T)) ...
             && near(get(h.fraction, "ydata"), 0.9 * target.sa(T)) && strcmp(get(h.fraction, "linestyle"), "--"));
x = get(h.range, "xdata");
kavrimo_case("suite: the check's range shaded", isequal([min(x) max(x)], C.range) && isequal(C.range, [0.2 3]));
kavrimo_case("suite: log axes", strcmp(get(gca(), "xscale"), "log") && strcmp(get(gca(), "yscale"), "log"));
clf(mine);

% --- Tripartite: PSV in cm/s; SD diagonals PSV T = 2 pi SD, PSA ones PSV / T = PSA g / (2 pi).
png = fullfile(work, "plot_tripartite.png");
h = kavrimo_plot("tripartite", "Spectra", S, "File", png);
kavrimo_case("tripartite: a PNG written from the open figure", is_png(png) && isequal(get(0, "children"), mine));
kavrimo_case("tripartite: PSV in cm/s", numel(h.curves) == 2 && near(get(h.curves(1), "ydata"), 980.665 * S.psv(:, 1, 1)));
sdx = get(h.sd(1), "xdata");
sdy = get(h.sd(1), "ydata");
pax = get(h.psa(1), "xdata");
pay = get(h.psa(1), "ydata");
sd = sdx .* sdy / (2 * pi);
pa = 2 * pi * pay ./ pax / 980.665;
kavrimo_case("tripartite: constant SD and PSA diagonals at whole decades", numel(h.sd) >= 3 && numel(h.psa) >= 3 ...
             && near(sd, sd(1) * [1 1]) && near(pa, pa(1) * [1 1]) && abs(log10(sd(1)) - round(log10(sd(1)))) < 1e-12 ...
             && abs(log10(pa(1)) - round(log10(pa(1)))) < 1e-12 && ! isempty(h.labels));

close(mine);
% --- RotD and GMRot of the pair, into axes the caller made; the figure stays.
user = figure("visible", "off");
ax = subplot(1, 2, 2);
png = fullfile(work, "plot_rotd.png");
h = kavrimo_plot(ax, "rotd", "Spectra", S, "File", png, "Title", "El Centro RSN6");
kavrimo_case("rotd: a PNG written from the caller's figure", is_png(png));
kavrimo_case("rotd: drawn into the axes given", all(cell2mat(get([h.components h.rotd h.gmrotd h.gmroti], "parent")) == ax) ...
             && strcmp(get(get(ax, "title"), "string"), "El Centro RSN6"));
kavrimo_case("rotd: components, RotD50 and 100, GMRotD50 and GMRotI50", numel(h.components) == 2 && numel(h.rotd) == 2 ...
             && near(get(h.gmroti, "ydata"), S.gmrot.i(:, 1, 1)) && near(get(h.rotd(2), "ydata"), S.rotd.psa(:, 1, 2)));
kavrimo_case("the caller's figure is still open", ishghandle(user) && isequal(get(0, "children"), user));
% --- Spectra, semi-log, into the current axes of that figure.
h = kavrimo_plot("spectra", "Periods", T, "Values", [S.psa(:, 1, 1) S.psa(:, 1, 2)], "Labels", {"180", "270"}, ...
                 "Scale", "semilogx");
kavrimo_case("spectra: two curves on semi-log axes", numel(h.curves) == 2 && strcmp(get(gca(), "yscale"), "linear") ...
             && strcmp(get(gca(), "xscale"), "log"));
close(user);

% --- A matched record: its spectra against the target, and its velocity
% over the original's.
M = kavrimo_match(a, dt, target, "Periods", logspace(log10(0.1), log10(2), 12), "MaxIterations", 3);
png = fullfile(work, "plot_match.png");
h = kavrimo_plot("match", "Match", M, "File", png);
kavrimo_case("match: a PNG of the spectra", is_png(png) && isempty(get(0, "children")));
mine = figure("visible", "off");
h = kavrimo_plot("match", "Match", M, "Show", "spectra");
kavrimo_case("match: the target, the original and the matched spectra", near(get(h.target, "ydata"), M.target) ...
             && near(get(h.original, "ydata"), M.original) && near(get(h.matched, "ydata"), M.spectrum));
cla(gca());
h = kavrimo_plot("match", "Match", M, "Record", a, "Show", "velocity");
v = 980.665 * dt * cumsum(([0; M.record(1:end - 1)] + M.record) / 2);
kavrimo_case("match: the matched velocity in cm/s over the original's", near(get(h.matched, "ydata"), v) ...
             && numel(get(h.original, "ydata")) == numel(a));
close(mine);

% --- Bad input.
bad = {
  "match not a match",   "kavrimo:optionValue", "Match",    @() kavrimo_plot("match", "Match", S)
  "record of another length", "kavrimo:optionValue", "Record", @() kavrimo_plot("match", "Match", M, "Record", a(1:10), "Show", "velocity")
  "unknown kind",        "kavrimo:plot",        "what",     @() kavrimo_plot("histogram")
  "no kind",             "kavrimo:plot",        "what",     @() kavrimo_plot()
  "suite missing",       "kavrimo:optionValue", "Suite",    @() kavrimo_plot("suite", "Target", target)
  "target not a target", "kavrimo:optionValue", "Target",   @() kavrimo_plot("suite", "Suite", F, "Target", 1)
  "rotd of one record",  "kavrimo:optionValue", "Spectra",  @() kavrimo_plot("rotd", "Spectra", rmfield(R(1), "rotd"))
  "an unknown option",   "kavrimo:option",      "Colour",   @() kavrimo_plot("spectra", "Colour", "red")
};
for k = 1:rows(bad)
  kavrimo_expect_error(bad{k, 1}, bad{k, 2}, bad{k, 3}, bad{k, 4});
end
kavrimo_case("no figure left by the errors", isempty(get(0, "children")));
kavrimo_case("summary");
