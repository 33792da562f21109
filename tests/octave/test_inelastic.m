% kavrimo_inelastic and kavrimo_response in a real host: Chopra's El Centro
% figures through the M-file, the outputs' shapes and definitions (Dy, um,
% R, the energies' balance), the history against the spectra, the elastic
% history's peak at the samples against kavrimo_spectra's 'none', and every
% bad input refused with its kavrimo: error naming the argument.
addpath(getenv("KAVRIMO_TEST_DIR"));
kavrimo_test_setup();

table = dlmread(fullfile(getenv("KAVRIMO_TEST_DIR"), "..", "data", "records", "elcentro", "elcentro_chopra.csv"), ...
                ",", 1, 0);
acc = table(2:end, 2);
dt = 0.02;

% Chopra, Dynamics of Structures, ch. 7: f0/w = 0.919; mu = 2, 4, 8 need
% fy/f0 = 0.37, 0.195, 0.12.
I = kavrimo_inelastic(acc, dt, 0.5, 0.05, "Ductility", [1 2 4 8]);
ratios = squeeze(I.cy)' / I.cy(1);
kavrimo_case("Chopra's El Centro: f0/w and fy/f0 for mu = 2, 4, 8 within 3 %", ...
              abs(I.cy(1) / 0.919 - 1) < 0.03 && all(abs(ratios(2:4) ./ [0.37 0.195 0.12] - 1) < 0.03), ...
              mat2str([I.cy(1) ratios], 4));

periods = [0.1; 0.3; 1; 2];
zetas = [0.02 0.05];
J = kavrimo_inelastic(acc, dt, periods, zetas, "Ductility", [1.5 3 6], "Hardening", 0.05);
k = (2 * pi ./ periods).^2;
shapes = isequal(size(J.cy), [4 2 3]) && isequal(size(J.energy.hysteretic), [4 2 3]) && ...
         isequal(J.periods, periods) && isequal(J.zetas, zetas) && strcmp(J.kind, "ductility");
kavrimo_case("shapes: nT x nZ x nV for every field and energy", shapes);
targets = repmat(reshape([1.5 3 6], 1, 1, 3), 4, 2);
defs = max(abs(J.dy(:) ./ (J.cy(:) ./ repmat(k, 6, 1)) - 1)) < 1e-15 && ...
       max(abs(J.um(:) ./ J.dy(:) ./ J.mu(:) - 1)) < 1e-12 && all(J.flag(:) == 0) && ...
       all(abs(J.mu(:) ./ targets(:) - 1) <= 1e-4);
kavrimo_case("definitions: Dy = Cy / k, um = mu Dy, mu within the tolerance", defs);
e = J.energy;
balance = max(abs(e.input(:) - (e.kinetic(:) + e.damping(:) + e.strain(:) + e.hysteretic(:))) ./ e.input(:));
kavrimo_case("energies: input = kinetic + damping + strain + hysteretic", balance < 1e-9, sprintf("%g", balance));

% Constant strength: 'Strength' gives Cy itself, 'ReductionFactor' R = f0 / fy.
S = kavrimo_inelastic(acc, dt, periods, 0.05, "Strength", 0.1);
R = kavrimo_inelastic(acc, dt, periods, 0.05, "ReductionFactor", [2 4]);
f0 = kavrimo_inelastic(acc, dt, periods, 0.05, "Ductility", 1).cy;
kavrimo_case("constant strength: Cy as given, R = f0 / Cy; R as given, Cy = f0 / R", ...
              all(S.cy == 0.1) && max(abs(S.r - f0 / 0.1)) < 1e-12 && ...
              max(abs(R.cy(:) - [f0 / 2; f0 / 4])) < 1e-15 && all(R.flag(:) == 0));

% The history: its peak is the spectrum's um, its energies at the end the
% spectrum's, its events alternate yielding and unloading.
H = kavrimo_response(acc, dt, 0.5, 0.05, "Strength", I.cy(3));
endEnergy = [H.energy.input(end) H.energy.damping(end) H.energy.hysteretic(end)];
spectrumEnergy = [I.energy.input(3) I.energy.damping(3) I.energy.hysteretic(3)];
kavrimo_case("history: its energies at the end are the spectrum's, fs within +-fy", ...
              max(abs(endEnergy ./ spectrumEnergy - 1)) < 1e-12 && max(abs(H.fs)) <= H.fy * (1 + 1e-12) && ...
              max(abs(H.u)) <= I.um(3) && max(abs(H.u)) > 0.99 * I.um(3));
kinds = H.events.kind';
kavrimo_case("history: yielding and unloading alternate", ...
              numel(kinds) > 2 && all(kinds(1:2:end) ~= 0) && all(kinds(2:2:end) == 0) && ...
              all(diff(H.events.time) >= 0));
HR = kavrimo_response(acc, dt, 0.5, 0.05, "ReductionFactor", 4);
kavrimo_case("history: 'ReductionFactor' gives fy = f0 / R", abs(HR.fy - I.cy(1) / 4) < 1e-15);
E = kavrimo_response(acc, dt, 0.5, 0.05);
Snone = kavrimo_spectra(acc, dt, 0.5, 0.05, "Interpolation", "none");
kavrimo_case("elastic history: its peak at the samples is kavrimo_spectra's 'none' SD", ...
              isinf(E.fy) && isempty(E.events.time) && abs(max(abs(E.u)) / Snone.sd - 1) < 1e-12, ...
              sprintf("%.17g vs %.17g", max(abs(E.u)), Snone.sd));

% Bad input.
bad = {"ductility below 1", "kavrimo:ductility", {"kavrimo_inelastic:", "'Ductility'"}, ...
         @() kavrimo_inelastic(acc, dt, 0.5, 0.05, "Ductility", [2 0.5])
       "zero strength", "kavrimo:strength", {"kavrimo_inelastic:", "'Strength'"}, ...
         @() kavrimo_inelastic(acc, dt, 0.5, 0.05, "Strength", 0)
       "negative reduction factor", "kavrimo:reductionFactor", {"'ReductionFactor'"}, ...
         @() kavrimo_inelastic(acc, dt, 0.5, 0.05, "ReductionFactor", -1)
       "hardening 1", "kavrimo:hardening", {"'Hardening'"}, ...
         @() kavrimo_inelastic(acc, dt, 0.5, 0.05, "Ductility", 2, "Hardening", 1)
       "negative hardening", "kavrimo:hardening", {"'Hardening'"}, ...
         @() kavrimo_response(acc, dt, 0.5, 0.05, "Strength", 0.1, "Hardening", -0.1)
       "zero period", "kavrimo:period", {"kavrimo_inelastic:", "periods (argument 3) element 2"}, ...
         @() kavrimo_inelastic(acc, dt, [0.5 0], 0.05, "Ductility", 2)
       "negative period of a history", "kavrimo:period", {"kavrimo_response:", "periods (argument 3)"}, ...
         @() kavrimo_response(acc, dt, -0.5, 0.05, "Strength", 0.1)
       "no kind of target", "kavrimo:option", {"exactly one"}, @() kavrimo_inelastic(acc, dt, 0.5, 0.05)
       "two kinds of target", "kavrimo:option", {"exactly one"}, ...
         @() kavrimo_inelastic(acc, dt, 0.5, 0.05, "Ductility", 2, "Strength", 0.1)
       "a history of two strengths", "kavrimo:option", {"scalar"}, ...
         @() kavrimo_response(acc, dt, 0.5, 0.05, "Strength", [0.1 0.2])
       "unknown option", "kavrimo:option", {"kavrimo_inelastic:", "Ductility"}, ...
         @() kavrimo_inelastic(acc, dt, 0.5, 0.05, "Ductilty", 2)
       "zero tolerance", "kavrimo:tolerance", {"'Tolerance'"}, ...
         @() kavrimo_inelastic(acc, dt, 0.5, 0.05, "Ductility", 2, "Tolerance", 0)
       "damping ratio 1", "kavrimo:damping", {"zetas (argument 4)"}, ...
         @() kavrimo_inelastic(acc, dt, 0.5, 1, "Ductility", 2)
       "two components", "kavrimo:record", {"one component"}, ...
         @() kavrimo_inelastic([acc acc], dt, 0.5, 0.05, "Ductility", 2)};
for j = 1:rows(bad)
  kavrimo_expect_error(["bad input: " bad{j, 1}], bad{j, 2}, bad{j, 3}, bad{j, 4});
end

kavrimo_case("summary");
