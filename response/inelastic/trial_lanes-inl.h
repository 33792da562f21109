// The trial strengths' loop, written once for every instruction set: each
// substep every lane takes its branch's exact map and its bound on an event
// inside, as runBilinear does, and the lanes whose bound cannot rule one out
// take eventfulSubstep one by one. Not a self-contained header: included
// inside an anonymous namespace after an Ops type (simd/) and
// inelastic/lanes.h.
//
// Ops provides: type V (kWidth lanes), Mask; load, store, set1, add, sub,
// mul, abs, maxFirst, minFirst, greater, bitAnd, any, allSet, select.

// Lane k's state as the scalar run keeps it.
inline BilinearState laneState(const TrialLanes& L, std::int32_t k, const double w[], const double y2[]) {
  BilinearState s;
  s.w = w[k];
  s.y2 = y2[k];
  s.shift = L.shift[k];
  s.fc = L.fc[k];
  s.wHi = L.wHi[k];
  s.wLo = L.wLo[k];
  s.branch = L.dir[k] == 0.0 ? Branch::elastic : (L.dir[k] > 0.0 ? Branch::yieldUp : Branch::yieldDown);
  return s;
}

// Puts branch map b in lane k (its energy integrals only with energies).
inline void setLaneMap(const BranchMap& b, TrialLanes& L, std::int32_t k, bool energies) {
  L.p11[k] = b.p11;
  L.p12[k] = b.p12;
  L.p21[k] = b.p21;
  L.p22[k] = b.p22;
  L.qa1[k] = b.qa1;
  L.qa2[k] = b.qa2;
  L.qb1[k] = b.qb1;
  L.qb2[k] = b.qb2;
  L.kappa[k] = b.kappa;
  if (!energies) return;
  for (int r = 0; r < 4; ++r) {
    L.iw[r][k] = b.iw[r];
    for (int c = 0; c < 4; ++c) L.q[r][c][k] = b.q[r][c];
  }
}

// Stores in lane k the state that eventfulSubstep left, and where its branch
// changed the branch's map (its energy integrals only with energies: the
// trials never read them).
inline void updateLaneState(const BilinearOscillator& osc, TrialLanes& L, std::int32_t k, const BilinearState& s,
                            bool energies) {
  L.w[k] = s.w;
  L.y2[k] = s.y2;
  L.shift[k] = s.shift;
  L.fc[k] = s.fc;
  L.wHi[k] = s.wHi;
  L.wLo[k] = s.wLo;
  const double dir = s.branch == Branch::elastic ? 0.0 : (s.branch == Branch::yieldUp ? 1.0 : -1.0);
  if (dir == L.dir[k]) return;
  L.dir[k] = dir;
  setLaneMap(s.branch == Branch::elastic ? osc.elastic : osc.yielding, L, k, energies);
}

// Stores the state, its oscillator and its branch's map in lane k.
inline void setLaneState(const BilinearOscillator& osc, TrialLanes& L, std::int32_t k, const BilinearState& s) {
  L.osc[k] = &osc;
  L.dir[k] = 2.0;  // no branch's: the map is written
  updateLaneState(osc, L, k, s, true);
}

// Each lane's oscillator constants that the loop reads, one array per
// constant, for blocks whose lanes hold oscillators of several periods.
struct LaneOscillators {
  double L[kMaxTrialLanes], invL[kMaxTrialLanes], halfL2[kMaxTrialLanes], twoZeta[kMaxTrialLanes];
  double onePlus2Zeta[kMaxTrialLanes], alpha[kMaxTrialLanes], sqrtAlpha[kMaxTrialLanes];
  double e11[kMaxTrialLanes], e12[kMaxTrialLanes], e21[kMaxTrialLanes], e22[kMaxTrialLanes];
  double eqa1[kMaxTrialLanes], eqb1[kMaxTrialLanes], eqa2[kMaxTrialLanes], eqb2[kMaxTrialLanes];
};

// The block of G vectors, its state held in registers from one substep to
// the next and written to the lanes only where a lane's event needs it.
// With kEnergies, each lane also accumulates its energy integrals as
// runBilinear does, the quiet substeps here and the eventful ones in
// eventfulSubstep. Every lane's oscillator has the same substeps a sample
// (m); with kMixed the lanes' oscillators differ and each lane's constants
// come from its own, otherwise every lane's is lane 0's. Either way each
// lane does its own oscillator's operations, the bits of a run alone.
template <class Ops, int G, bool kEnergies, bool kMixed>
void trialGroups(const double record[], std::int32_t n, std::int32_t from, std::int32_t count, TrialLanes& L) {
  using V = typename Ops::V;
  constexpr int W = Ops::kWidth;
  const BilinearOscillator& osc = *L.osc[0];
  const V zero = Ops::set1(0.0), one = Ops::set1(1.0), half = Ops::set1(0.5);
  const BranchMap& e = osc.elastic;
  // The run constants in locals: the stores to the lanes might alias osc
  // for all the compiler knows, which would have it reload them (and
  // divide) at every substep.
  const double sL = osc.L, sInvL = 1.0 / osc.L, sInvM = osc.invM;
  const double eqa1 = e.qa1, eqb1 = e.qb1, eqa2 = e.qa2, eqb2 = e.qb2;
  const std::int32_t m = osc.m;
  const V sharedL = Ops::set1(osc.L), sharedInvL = Ops::set1(1.0 / osc.L), sharedHalfL2 = Ops::set1(osc.halfL2);
  const V sharedTwoZeta = Ops::set1(osc.twoZeta), sharedOnePlus2Zeta = Ops::set1(1.0 + osc.twoZeta);
  const V sharedAlpha = Ops::set1(osc.alpha), sharedSqrtAlpha = Ops::set1(osc.sqrtAlpha);
  const V sharedE11 = Ops::set1(e.p11), sharedE12 = Ops::set1(e.p12), sharedE21 = Ops::set1(e.p21),
          sharedE22 = Ops::set1(e.p22);
  LaneOscillators M;
  if constexpr (kMixed) {
    for (std::int32_t k = 0; k < G * W; ++k) {
      const BilinearOscillator& o = *L.osc[k];
      M.L[k] = o.L;
      M.invL[k] = 1.0 / o.L;
      M.halfL2[k] = o.halfL2;
      M.twoZeta[k] = o.twoZeta;
      M.onePlus2Zeta[k] = 1.0 + o.twoZeta;
      M.alpha[k] = o.alpha;
      M.sqrtAlpha[k] = o.sqrtAlpha;
      M.e11[k] = o.elastic.p11;
      M.e12[k] = o.elastic.p12;
      M.e21[k] = o.elastic.p21;
      M.e22[k] = o.elastic.p22;
      M.eqa1[k] = o.elastic.qa1;
      M.eqb1[k] = o.elastic.qb1;
      M.eqa2[k] = o.elastic.qa2;
      M.eqb2[k] = o.elastic.qb2;
    }
  }
  // The lanes' constant c of vector g: its own lanes' with kMixed, else the shared one.
  const auto lanes = [&](const double* c, std::int32_t g, const V& shared) {
    if constexpr (kMixed) return Ops::load(c + g * W);
    else return shared;
  };
  double wOld[kMaxTrialLanes], yOld[kMaxTrialLanes], wNew[kMaxTrialLanes], yNew[kMaxTrialLanes],
      eventful[kMaxTrialLanes];
  constexpr std::size_t kVectors = static_cast<std::size_t>(G);
  V w[kVectors], y[kVectors], shift[kVectors], wHi[kVectors], wLo[kVectors], peak[kVectors], stop[kVectors];
  V input[kVectors], damping[kVectors], work[kVectors], live[kVectors];
  typename Ops::Mask alive[kVectors], dead[kVectors];
  bool elastic[kVectors];
  const auto reloadGroup = [&](int g) {
    {
      const std::int32_t o = g * W;
      w[g] = Ops::load(L.w + o);
      y[g] = Ops::load(L.y2 + o);
      shift[g] = Ops::load(L.shift + o);
      double hi[kMaxTrialLanes];
      for (int k = 0; k < W; ++k) hi[k] = L.dir[o + k] != 0.0 ? -HUGE_VAL : L.wHi[o + k];
      wHi[g] = Ops::load(hi);
      wLo[g] = Ops::load(L.wLo + o);
      peak[g] = Ops::load(L.peak + o);
      stop[g] = Ops::load(L.stopPeak + o);
      live[g] = Ops::load(L.live + o);
      alive[g] = Ops::greater(live[g], half);
      dead[g] = Ops::greater(half, live[g]);
      elastic[g] = !Ops::any(Ops::greater(Ops::mul(Ops::abs(Ops::load(L.dir + o)), live[g]), zero));
      if constexpr (kEnergies) {
        input[g] = Ops::load(L.input + o);
        damping[g] = Ops::load(L.damping + o);
        work[g] = Ops::load(L.work + o);
      }
    }
  };
  const auto reload = [&]() {
    for (int g = 0; g < G; ++g) reloadGroup(g);
  };
  const auto saveGroup = [&](int g) {
    {
      Ops::store(L.w + g * W, w[g]);
      Ops::store(L.y2 + g * W, y[g]);
      Ops::store(L.peak + g * W, peak[g]);
      if constexpr (kEnergies) {
        Ops::store(L.input + g * W, input[g]);
        Ops::store(L.damping + g * W, damping[g]);
        Ops::store(L.work + g * W, work[g]);
      }
    }
  };
  const auto save = [&]() {
    for (int g = 0; g < G; ++g) saveGroup(g);
  };
  // The energy integrals of a quiet substep from (w0, y0) to the end w1, as
  // runBilinear adds them (the interval's integrals from the branch map),
  // into the lanes of mask.
  const auto addEnergies = [&](int g, V w0, V y0, V w1, V PA, V PB, V RP, auto mask) {
    const std::int32_t o = g * W;
    const V Lv = lanes(M.L, g, sharedL), twoZeta = lanes(M.twoZeta, g, sharedTwoZeta);
    const V fc = Ops::load(L.fc + o);
    const V z[4] = {w0, y0, Ops::sub(PA, fc), Ops::sub(PB, fc)};
    V intW = zero, intY2 = zero;
    for (int r = 0; r < 4; ++r) {
      intW = Ops::add(intW, Ops::mul(Ops::load(L.iw[r] + o), z[r]));
      V row = zero;
      for (int c = 0; c < 4; ++c) row = Ops::add(row, Ops::mul(Ops::load(L.q[r][c] + o), z[c]));
      intY2 = Ops::add(intY2, Ops::mul(z[r], row));
    }
    const V dw = Ops::sub(w1, w0);
    const V kappa = Ops::load(L.kappa + o);
    const V fsA = Ops::add(Ops::mul(kappa, w0), fc), fsB = Ops::add(Ops::mul(kappa, w1), fc);
    const V dIn = Ops::add(Ops::mul(PA, dw), Ops::mul(RP, Ops::sub(Ops::mul(w1, Lv), intW)));
    const V dDa = Ops::mul(twoZeta, intY2);
    const V dWo = Ops::mul(Ops::mul(Ops::add(fsA, fsB), half), dw);
    // A masked-off lane adds +0, which leaves a sum that started at +0 as it is.
    input[g] = Ops::add(input[g], Ops::select(mask, dIn));
    damping[g] = Ops::add(damping[g], Ops::select(mask, dDa));
    work[g] = Ops::add(work[g], Ops::select(mask, dWo));
  };
  reload();
  std::int32_t liveCount = 0;
  for (std::int32_t k = 0; k < count; ++k) liveCount += L.live[k] != 0.0 ? 1 : 0;
  double pPrev = from > 0 ? -record[from - 1] : 0.0;
  for (std::int32_t i = from; i < n && liveCount > 0; ++i) {
    const double p = -record[i];
    const double dpSample = p - pPrev;
    for (std::int32_t j = 0; j < m; ++j) {
      const double pA = j == 0 ? pPrev : pPrev + dpSample * (static_cast<double>(j) * sInvM);
      const double pB = j + 1 == m ? p : pPrev + dpSample * (static_cast<double>(j + 1) * sInvM);
      const V PA = Ops::set1(pA), PB = Ops::set1(pB);
      // What every elastic lane shares: its map's load terms (fc = 0, so
      // g = p), max |g|, and the load at the substep's end as
      // eventfulSubstep's series takes it, each the same bits as the
      // general form.
      // With kMixed, each vector's own from its lanes' oscillators.
      const double magA = pA < 0.0 ? -pA : pA, magB = pB < 0.0 ? -pB : pB;
      const double gMax = magA > magB ? magA : magB;
      const V Gp = Ops::set1(gMax);
      V loadW = zero, loadY = zero, LGp = zero, RP = zero, RPL = zero, PL = zero;
      if constexpr (!kMixed) {
        loadW = Ops::set1(eqa1 * pA + eqb1 * pB);
        loadY = Ops::set1(eqa2 * pA + eqb2 * pB);
        LGp = Ops::set1(sL * gMax);
        const double rp = (pB - pA) * sInvL;
        RP = Ops::set1(rp);
        RPL = Ops::set1(rp * sL);
        PL = Ops::set1(pA + rp * sL);
      }
      unsigned loudGroups = 0;  // bit g: vector g has a loud lane
      for (int g = 0; g < G; ++g) {
        const std::int32_t o = g * W;
        const V Lv = lanes(M.L, g, sharedL), invL = lanes(M.invL, g, sharedInvL);
        const V halfL2 = lanes(M.halfL2, g, sharedHalfL2), twoZeta = lanes(M.twoZeta, g, sharedTwoZeta);
        const V onePlus2Zeta = lanes(M.onePlus2Zeta, g, sharedOnePlus2Zeta);
        const V alpha = lanes(M.alpha, g, sharedAlpha), sqrtAlpha = lanes(M.sqrtAlpha, g, sharedSqrtAlpha);
        const V e11 = lanes(M.e11, g, sharedE11), e12 = lanes(M.e12, g, sharedE12);
        const V e21 = lanes(M.e21, g, sharedE21), e22 = lanes(M.e22, g, sharedE22);
        if constexpr (kMixed) {
          loadW = Ops::add(Ops::mul(Ops::load(M.eqa1 + o), PA), Ops::mul(Ops::load(M.eqb1 + o), PB));
          loadY = Ops::add(Ops::mul(Ops::load(M.eqa2 + o), PA), Ops::mul(Ops::load(M.eqb2 + o), PB));
          LGp = Ops::mul(Lv, Gp);
          RP = Ops::mul(Ops::set1(pB - pA), invL);
          RPL = Ops::mul(RP, Lv);
          PL = Ops::add(PA, RPL);
        }
        // A lane is quiet where eventfulSubstep would find nothing: the
        // acceleration (a0 at the start, a1 at the end, as its series and
        // its search take them) of one sign, so that the velocity is
        // monotone, the velocity of one sign at both ends, so that it has
        // no zero, and then no yield force crossed (an elastic lane's end
        // inside them) or no unloading (a yielding lane moving its way).
        // Else the bounds on the motion may still rule an event out. A
        // stopped lane's state no longer matters. Quiet and loud lanes end
        // on the same bits where nothing happens: the map's end.
        V wB, yB;
        typename Ops::Mask quiet;
        if (elastic[g]) {
          // Every live lane elastic: the shared load terms, the same bits
          // as the general form; the chord's reach (the motion's departure
          // from its chord, at most L^2 / 8 times a bound on |w''|) inside
          // the yield forces and below the peak rules out both where the
          // velocity turns. Both tests every substep: a branch between them
          // would be mispredicted at every turn of some lane.
          wB = Ops::add(Ops::add(Ops::mul(e11, w[g]), Ops::mul(e12, y[g])), loadW);
          yB = Ops::add(Ops::add(Ops::mul(e21, w[g]), Ops::mul(e22, y[g])), loadY);
          const V a0 = Ops::sub(Ops::sub(PA, w[g]), Ops::mul(twoZeta, y[g]));
          const V a1 = Ops::sub(Ops::sub(PL, wB), Ops::mul(twoZeta, yB));
          const auto monotone = Ops::bitAnd(Ops::greater(Ops::mul(y[g], yB), zero), Ops::greater(Ops::mul(a0, a1), zero));
          const auto inside = Ops::bitAnd(Ops::greater(wHi[g], wB), Ops::greater(wB, wLo[g]));
          const V Re = Ops::add(Ops::add(Ops::abs(w[g]), Ops::abs(y[g])), LGp);
          const V reach = Ops::mul(halfL2, Ops::add(Ops::mul(Re, onePlus2Zeta), Gp));
          const V hi = Ops::add(Ops::maxFirst(w[g], wB), reach), lo = Ops::sub(Ops::minFirst(w[g], wB), reach);
          const V reachPeak = Ops::maxFirst(Ops::abs(Ops::add(hi, shift[g])), Ops::abs(Ops::add(lo, shift[g])));
          const auto reachInside = Ops::bitAnd(Ops::bitAnd(Ops::greater(wHi[g], hi), Ops::greater(lo, wLo[g])),
                                               Ops::greater(peak[g], reachPeak));
          quiet = Ops::either(Ops::either(Ops::bitAnd(monotone, inside), reachInside), dead[g]);
        } else {
          const V fc = Ops::load(L.fc + o), kappa = Ops::load(L.kappa + o), dir = Ops::load(L.dir + o);
          const V gA = Ops::sub(PA, fc), gB = Ops::sub(PB, fc);
          wB = Ops::add(Ops::add(Ops::mul(Ops::load(L.p11 + o), w[g]), Ops::mul(Ops::load(L.p12 + o), y[g])),
                        Ops::add(Ops::mul(Ops::load(L.qa1 + o), gA), Ops::mul(Ops::load(L.qb1 + o), gB)));
          yB = Ops::add(Ops::add(Ops::mul(Ops::load(L.p21 + o), w[g]), Ops::mul(Ops::load(L.p22 + o), y[g])),
                        Ops::add(Ops::mul(Ops::load(L.qa2 + o), gA), Ops::mul(Ops::load(L.qb2 + o), gB)));
          const V a0 = Ops::sub(Ops::sub(gA, Ops::mul(kappa, w[g])), Ops::mul(twoZeta, y[g]));
          const V a1 = Ops::sub(Ops::sub(Ops::add(gA, RPL), Ops::mul(kappa, wB)), Ops::mul(twoZeta, yB));
          // A yielding lane's wHi here is -infinity (reload): its own test
          // is its direction of motion.
          quiet = Ops::either(
              Ops::bitAnd(Ops::bitAnd(Ops::greater(Ops::mul(y[g], yB), zero), Ops::greater(Ops::mul(a0, a1), zero)),
                          Ops::either(Ops::greater(Ops::mul(dir, y[g]), zero),
                                      Ops::bitAnd(Ops::greater(wHi[g], wB), Ops::greater(wB, wLo[g])))),
              dead[g]);
          if (!Ops::allSet(quiet)) {
            const V G2 = Ops::maxFirst(Ops::abs(gA), Ops::abs(gB));
            const V dG = Ops::mul(Ops::abs(Ops::sub(gB, gA)), invL);
            const V absW = Ops::abs(w[g]), absY = Ops::abs(y[g]);
            const V Re = Ops::add(Ops::add(absW, absY), Ops::mul(Lv, G2));
            const V slope = Ops::add(Ops::mul(Re, onePlus2Zeta), G2);
            const V yReach = Ops::mul(halfL2, Ops::add(Ops::add(Re, Ops::mul(twoZeta, slope)), dG));
            const V noTurn = Ops::select(Ops::bitAnd(Ops::greater(Ops::mul(y[g], yB), zero),
                                                     Ops::greater(Ops::minFirst(absY, Ops::abs(yB)), yReach)),
                                         one);
            const V quietEnd = Ops::select(Ops::bitAnd(Ops::greater(wHi[g], wB), Ops::greater(wB, wLo[g])), one);
            const V reach = Ops::mul(halfL2, slope);
            const V hi = Ops::add(Ops::maxFirst(w[g], wB), reach), lo = Ops::sub(Ops::minFirst(w[g], wB), reach);
            const V reachPeak = Ops::maxFirst(Ops::abs(Ops::add(hi, shift[g])), Ops::abs(Ops::add(lo, shift[g])));
            const V quietReach = Ops::select(Ops::bitAnd(Ops::bitAnd(Ops::greater(wHi[g], hi), Ops::greater(lo, wLo[g])),
                                                         Ops::greater(peak[g], reachPeak)),
                                             one);
            const V quietElastic = Ops::add(Ops::mul(noTurn, quietEnd), Ops::mul(Ops::sub(one, noTurn), quietReach));
            const V Ry = Ops::add(Ops::add(Ops::mul(sqrtAlpha, absW), absY), Ops::mul(Lv, G2));
            const V Wy = Ops::add(absW, Ops::mul(Lv, Ry));
            const V A1 = Ops::add(Ops::add(Ops::mul(alpha, Wy), Ops::mul(twoZeta, Ry)), G2);
            const V M2 = Ops::add(Ops::add(Ops::mul(alpha, Ry), Ops::mul(twoZeta, A1)), dG);
            const V quietYield = Ops::select(
                Ops::greater(Ops::sub(Ops::minFirst(Ops::mul(dir, y[g]), Ops::mul(dir, yB)), Ops::mul(halfL2, M2)),
                             zero),
                one);
            const V yielding = Ops::select(Ops::greater(Ops::abs(dir), zero), one);
            const V bounded = Ops::add(Ops::mul(yielding, quietYield), Ops::mul(Ops::sub(one, yielding), quietElastic));
            quiet = Ops::either(quiet, Ops::greater(bounded, half));
          }
        }
        if constexpr (kEnergies) addEnergies(g, w[g], y[g], wB, PA, PB, RP, quiet);
        if (!Ops::allSet(quiet)) {
          Ops::store(wOld + o, w[g]);
          Ops::store(yOld + o, y[g]);
          Ops::store(wNew + o, wB);
          Ops::store(yNew + o, yB);
          Ops::store(eventful + o, Ops::select(Ops::greater(live[g], Ops::select(quiet, one)), one));
          loudGroups |= 1u << g;
        }
        w[g] = wB;
        y[g] = yB;
      }
      // The loud lanes one by one, through the lanes' memory of their vectors only.
      for (int g = 0; loudGroups != 0 && g < G; ++g) {
        if ((loudGroups & (1u << g)) == 0) continue;
        saveGroup(g);
        const std::int32_t end = (g + 1) * W < count ? (g + 1) * W : count;
        for (std::int32_t k = g * W; k < end; ++k) {
          if (eventful[k] == 0.0) continue;
          BilinearState s = laneState(L, k, wOld, yOld);
          double pk = L.peak[k];
          EnergySums sums{L.input[k], L.damping[k], L.work[k]};
          eventfulSubstep(*L.osc[k], L.fy[k], s, pA, pB, wNew[k], yNew[k], pk, i, j, nullptr, kEnergies ? &sums : nullptr);
          L.peak[k] = pk;
          L.input[k] = sums.input;
          L.damping[k] = sums.damping;
          L.work[k] = sums.work;
          updateLaneState(*L.osc[k], L, k, s, kEnergies);
        }
        reloadGroup(g);
      }
    }
    pPrev = p;
    bool anyStops = false;
    for (int g = 0; g < G; ++g) {
      peak[g] = Ops::maxFirst(peak[g], Ops::abs(Ops::add(w[g], shift[g])));
      anyStops = anyStops || Ops::any(Ops::bitAnd(Ops::greater(peak[g], stop[g]), alive[g]));
    }
    if (L.recW != nullptr) {
      const std::size_t at = static_cast<std::size_t>(i) * static_cast<std::size_t>(L.recStride);
      for (int g = 0; g < G; ++g) {
        Ops::store(L.recW + at + g * W, w[g]);
        Ops::store(L.recY2 + at + g * W, y[g]);
        Ops::store(L.recPeak + at + g * W, peak[g]);
      }
    }
    const std::int32_t liveBefore = liveCount;
    if (L.supply != nullptr && (i + 1) % kBoundCheck == 0) {
      // A lane stops below where no bound lies between its mu now and the
      // bound on its mu at the end.
      save();
      for (std::int32_t k = 0; k < count; ++k) {
        if (L.live[k] == 0.0 || L.peak[k] > L.stopPeak[k]) continue;  // left to the stop above
        const double mu = L.peak[k] / L.fy[k];
        const double top = peakBound(*L.osc[k], laneState(L, k, L.w, L.y2), L.fy[k], L.supply[i]) / L.fy[k];
        bool settled = L.nBounds > 0 || (L.bandLo[k] > 0.0 && mu >= L.bandLo[k] && top < L.bandHi[k]);
        for (std::int32_t b = 0; b < L.nBounds && settled; ++b) settled = mu > L.bounds[b] || top < L.bounds[b];
        if (settled) {
          L.live[k] = 0.0;
          L.result[k] = L.peak[k];
          L.partial[k] = 1.0;
          --liveCount;
        }
      }
    }
    if (anyStops) {
      save();
      for (std::int32_t k = 0; k < count; ++k) {
        if (L.live[k] != 0.0 && L.peak[k] > L.stopPeak[k]) {
          L.live[k] = 0.0;
          L.result[k] = L.peak[k];
          --liveCount;
        }
      }
    }
    if (L.shrink && G > 1 && liveCount > 0 && liveCount <= (G - 1) * W && i + 1 < n) {
      // The live lanes fit in fewer vectors: the caller packs them and goes on.
      save();
      L.next = i + 1;
      return;
    }
    if (liveCount != liveBefore) reload();  // the stopped lanes leave the paths' tests
  }
  save();
  L.next = n;
  for (std::int32_t k = 0; k < count; ++k)
    if (L.live[k] != 0.0) L.result[k] = L.peak[k];
}

// The block at its number of vectors, up to kGroups.
template <class Ops, int kGroups, bool kEnergies, bool kMixed>
void trialVectors(const double record[], std::int32_t n, std::int32_t from, std::int32_t count, TrialLanes& L) {
  constexpr int W = Ops::kWidth;
  const std::int32_t groups = (count + W - 1) / W;
  if constexpr (kGroups >= 4) {
    if (groups == 4) return trialGroups<Ops, 4, kEnergies, kMixed>(record, n, from, count, L);
  }
  if constexpr (kGroups >= 3) {
    if (groups == 3) return trialGroups<Ops, 3, kEnergies, kMixed>(record, n, from, count, L);
  }
  if constexpr (kGroups >= 2) {
    if (groups == 2) return trialGroups<Ops, 2, kEnergies, kMixed>(record, n, from, count, L);
  }
  trialGroups<Ops, 1, kEnergies, kMixed>(record, n, from, count, L);
}

// The block, its lanes' constants shared where every lane has lane 0's oscillator.
template <class Ops, int kGroups, bool kEnergies>
void trialBlock(const double record[], std::int32_t n, std::int32_t from, std::int32_t count, TrialLanes& L) {
  constexpr int W = Ops::kWidth;
  const std::int32_t padded = ((count + W - 1) / W) * W;
  bool mixed = false;
  for (std::int32_t k = 1; k < padded; ++k) mixed = mixed || L.osc[k] != L.osc[0];
  if (mixed) return trialVectors<Ops, kGroups, kEnergies, true>(record, n, from, count, L);
  trialVectors<Ops, kGroups, kEnergies, false>(record, n, from, count, L);
}
