function varargout = kavrimo_fine_records(job, varargin)
%KAVRIMO_FINE_RECORDS kavrimo_spectra's Fourier interpolation: records refined by FFT.
%   spectrum = kavrimo_fine_records('spectrum', record) is the FFT of each
%   column of record (n x c), preceded by the rest sample and padded with
%   zeros (padded_spectrum below).
%   z = kavrimo_fine_records('transform', spectrum, m, forward) is the
%   complex transform whose real and imaginary parts hold every component's
%   record interpolated to dt/m (fine_transform below), which
%   kavrimo_spectra_mex reads in place.
%   fine = kavrimo_fine_records('samples', z, total) lays the first total
%   fine samples of each component out from z (fine_samples below).
%   order = kavrimo_fine_records('order', count) is the order, 1:count or
%   count:-1:1, in which a call of kavrimo_spectra takes its count factors
%   (factor_order below).
%
%   The method: docs/methods.md#fourier-interpolation. To save time
%   on the records of one length that usually follow one another, this
%   function keeps, between calls: the last padded length, the weights and
%   input arrays of the transforms of the last 8 sizes (up to 16 MB), the
%   fine-sample arrays of the last 4 sizes, and the order of the last call.
%   None of them changes a result (octave.test_spectra); clear functions
%   frees them.

  switch job
    case 'spectrum'
      varargout{1} = padded_spectrum(varargin{:});
    case 'transform'
      varargout{1} = fine_transform(varargin{:});
    case 'samples'
      varargout{1} = fine_samples(varargin{:});
    case 'order'
      varargout{1} = factor_order(varargin{:});
  end
end

% The host's FFT keeps one plan per direction and transform kind: the
% factors, largest first, alternate between a forward transform (the
% faster) and an inverse one, so that two factors (the usual case) reuse
% their plans call after call. With three or more factors a direction
% serves two sizes, and its plan is made again for each size in turn; the
% factors then go in the opposite order from one call to the next, so
% that each direction starts with the size whose plan it kept (one new
% plan per call instead of two, 0.3 ms each at 16,000 samples). The plans
% change the time a transform takes, not its result.
function order = factor_order(count)
  persistent flipped;
  if (isempty(flipped))
    flipped = false;
  end
  order = 1:count;
  if (count > 2)
    flipped = ~flipped;
    if (flipped)
      order = order(end:-1:1);
    end
  end
end

% The FFT of each component preceded by the rest sample 0 and followed by
% zeros: at least a sixteenth of the record's length (and 64 samples), so
% that the end of the record does not wrap around onto its start, up to an
% even length whose only prime factors are 2, 3 and 5.
function spectrum = padded_spectrum(record)
  [n, c] = size(record);
  % fft pads each column with zeros to the length asked for (along the
  % columns even for a single row: the rest sample alone when n is 0).
  spectrum = fft([zeros(1, c); record], padded_length(n), 1);
end

% The length to which a record of n samples is padded: the smallest even
% 2^a 3^b 5^c (a >= 1) >= n + 1 + max(64, ceil(n / 16)). The last one is
% kept, for the records of one length that follow.
function total = padded_length(n)
  persistent lastN lastTotal;
  if (~isempty(lastN) && lastN == n)
    total = lastTotal;
    return;
  end
  least = n + 1 + max(64, ceil(n / 16));
  base = 5.^(0:ceil(log(least) / log(5))).' * 3.^(0:ceil(log(least) / log(3)));
  total = min(base(:) .* 2.^max(1, nextpow2(least ./ base(:))));
  lastN = n;
  lastTotal = total;
end

% The transform that interpolates the record to h = DT/m, from its padded
% spectrum (N x c, N even, one column per component; m >= 2): an R x c
% complex z whose real and imaginary parts hold, in turn, the fine samples
% at 0, h, 2 h, ... of each component (fine_samples takes them out). The
% fine spectrum X is the record's extended with zeros to M = m*N terms (the
% Nyquist term split between its two images, so the result is real and, up
% to the pre-emphasis, passes through the samples), each frequency f
% divided by the attenuation sinc(f*h)^2 that a load linear between the
% fine samples gives. Being real, the fine record comes from one complex
% transform of R = M/2 terms: Z(k) = E(k) + i O(k), with
%   E(k) = (X(k) + X(k + R)) / 2,  O(k) = (X(k) - X(k + R)) w^k / 2,
% w = exp(2 pi i / M), has the even fine samples as the real part of its
% inverse transform z and the odd ones as the imaginary part. A term X(j)
% of frequency index 0 <= j <= N/2 adds X(j) (1 + i w^j) / 2 to Z(j), its
% image X(M - j) adds X(M - j) (1 + i conj(w^j)) / 2 to Z(R - j). With
% forward true z is fft(Zr / R) instead, Zr(k) = Z(-k mod R): the same
% terms with their places mirrored.
function z = fine_transform(spectrum, m, forward)
  [N, c] = size(spectrum);
  half = N / 2;
  rows = m * N / 2;                        % R >= N
  % The weights and the transform's input are kept for the next call of the
  % same sizes: the weights cost about 0.3 ms to compute at 16,000 samples,
  % and fresh memory of the input's size costs more to touch than to fill.
  % Up to 8 sizes (so that one component's and a pair's three factors fit),
  % each of up to 4 MB (a pair of 16,000 samples at m = 4), 16 MB together,
  % the oldest dropped first. Every call writes the same entries of Z, and
  % the rest stays zero, but for Z(half + 1), to which terms are added.
  persistent codes counts kept sizes next;
  if (isempty(kept))
    codes = zeros(1, 8);                   % N, m and the direction per slot; 0: empty
    counts = zeros(1, 8);                  % components per slot
    kept = cell(1, 8);                     % {weights, Z}
    sizes = zeros(1, 8);                   % doubles held per slot
    next = 1;
  end
  code = (N * 32 + m) * 2 + forward;       % exact: m <= 16, N < 2^40
  k = find(codes == code & counts == c, 1);
  if (isempty(k))
    weights = fine_weights(N, m, forward);
    Z = complex(zeros(rows, c));
    k = next;                              % the oldest slot, emptied
    next = mod(next, 8) + 1;
    kept{k} = [];
    sizes(k) = 0;
  else
    weights = kept{k}{1};
    Z = kept{k}{2};
    kept{k} = [];                          % so that Z is written in place
    if (isempty(Z))                        % the weights alone were kept
      Z = complex(zeros(rows, c));
    else
      Z(half + 1, :) = 0;
    end
  end
  codes(k) = 0;
  % Forward, the terms and images trade places.
  if (forward)
    terms = spectrum(N:-1:half + 1, :) .* weights{3};      % X(M - j), j = 1 ... half
    images = spectrum(2:half + 1, :) .* weights{2};        % X(j)
  else
    terms = spectrum(2:half + 1, :) .* weights{2};
    images = spectrum(N:-1:half + 1, :) .* weights{3};
  end
  % The Nyquist term (j = half) and its image meet at Z(half) when m = 2.
  Z(rows:-1:rows - half + 1, :) = images;
  Z(1, :) = spectrum(1, :) * (weights{1} * (1 + 1i));
  Z(2:half, :) = terms(1:half - 1, :);
  Z(half + 1, :) = Z(half + 1, :) + terms(half, :);
  if (forward)
    z = fft(Z);
  else
    z = ifft(Z);
  end
  % Z and the weights, or where Z is larger than 4 MB the weights alone
  % (up to 4 MB: records of up to about 250,000 samples).
  held = 2 * rows * c + 2 * N;
  if (held > 2^19)
    Z = [];
    held = 2 * N;
  end
  if (held <= 2^19)
    codes(k) = code;
    counts(k) = c;
    kept{k} = {weights, Z};
    sizes(k) = held;
    j = next;
    while (sum(sizes) > 2^21)
      if (j ~= k)
        codes(j) = 0;
        kept{j} = [];
        sizes(j) = 0;
      end
      j = mod(j, 8) + 1;
    end
  else
    sizes(k) = 0;
  end
end

% The first total fine samples (at h, 2 h, ..., total h) of each component
% from their transform z (fine_transform): sample k is imag(z(k/2 + 1/2))
% for odd k and real(z(k/2 + 1)) for even k. As for the transform's input,
% the arrays of the last 4 sizes of up to 4 MB each are kept and written in
% place (every call writes each element).
function fine = fine_samples(z, total)
  c = size(z, 2);
  persistent keys spare next;
  if (isempty(spare))
    keys = zeros(4, 2);                    % one row per slot; 0: empty
    spare = cell(1, 4);
    next = 1;
  end
  k = find(keys(:, 1) == total & keys(:, 2) == c, 1);
  if (isempty(k))
    fine = zeros(total, c);
    k = next;
    next = mod(next, 4) + 1;
  else
    fine = spare{k};
  end
  keys(k, :) = 0;
  spare{k} = [];                           % so that fine is written in place
  fine(1:2:total, :) = imag(z(1:ceil(total / 2), :));
  fine(2:2:total, :) = real(z(2:floor(total / 2) + 1, :));
  if (total * c <= 2^19)
    keys(k, :) = [total, c];
    spare{k} = fine;
  end
end

% The weights of fine_transform for a padded length N, a factor m and a
% direction, {unit, termWeight, imageWeight}: the weight of a term left as
% it is and those of the terms X(j) and their images X(M - j),
% j = 1 ... N/2. They depend on nothing else (fine_transform keeps them).
function weights = fine_weights(N, m, forward)
  half = N / 2;
  rows = m * N / 2;
  x = (pi / (N * m)) * (1:half).';         % pi f h for f = j / (N DT), j = 1 ... half
  s = sin(x);
  s2 = s.^2;
  unit = m / 2;                            % the weight of a term left as it is
  if (forward)
    unit = unit / rows;
  end
  gain = unit * x.^2 ./ s2;                % over the attenuation
  gain(half) = gain(half) / 2;             % the Nyquist term, split
  % w^j = cos(2 x) + i sin(2 x); 1 + i w^j and 1 + i conj(w^j) times the gain
  across = gain .* (1 - 2 * s2);
  along = gain .* (2 * s .* sqrt(1 - s2));
  weights = {unit, complex(gain - along, across), complex(gain + along, across)};
end
