// The exact recurrence of the scaled oscillator over one step, written once
// for every instruction set: the exact kernels' and RotD's history loops
// both step it. Not a self-contained header: included inside an anonymous
// namespace after an Ops type (simd/) and common/history.h.
//
// It uses the Ops (simd/scalar_ops-inl.h): load, set1, add, mul.

// The step constants of one vector of lanes: y <- P y + qa pPrev + qb p, and
// 2 zeta for the absolute acceleration.
template <class Ops>
struct StepVector {
  using V = typename Ops::V;
  V p11, p12, p21, p22, qa1, qa2, qb1, qb2, twoZeta;
};

// Lane j holding oscillator j / lanesEach's constants.
template <class Ops>
inline StepVector<Ops> stepVector(const StepConstants oscillators[], std::int32_t lanesEach) {
  const auto field = [&](double StepConstants::*member) {
    double lanes[Ops::kWidth];
    for (std::int32_t j = 0; j < Ops::kWidth; ++j) lanes[j] = oscillators[j / lanesEach].*member;
    return Ops::load(lanes);
  };
  return {field(&StepConstants::p11), field(&StepConstants::p12), field(&StepConstants::p21),
          field(&StepConstants::p22), field(&StepConstants::qa1), field(&StepConstants::qa2),
          field(&StepConstants::qb1), field(&StepConstants::qb2), field(&StepConstants::twoZeta)};
}

// One step of the exact recurrence: y <- P y + qa pPrev + qb p.
template <class Ops>
inline void exactStep(const StepVector<Ops>& c, typename Ops::V pPrev, typename Ops::V p, typename Ops::V& y1,
                      typename Ops::V& y2) {
  const auto n1 = Ops::add(Ops::add(Ops::mul(c.p11, y1), Ops::mul(c.p12, y2)),
                           Ops::add(Ops::mul(c.qa1, pPrev), Ops::mul(c.qb1, p)));
  const auto n2 = Ops::add(Ops::add(Ops::mul(c.p21, y1), Ops::mul(c.p22, y2)),
                           Ops::add(Ops::mul(c.qa2, pPrev), Ops::mul(c.qb2, p)));
  y1 = n1;
  y2 = n2;
}

// y1 + 2 zeta y2 = -(absolute acceleration).
template <class Ops>
inline typename Ops::V negAbsAcceleration(const StepVector<Ops>& c, typename Ops::V y1, typename Ops::V y2) {
  return Ops::add(y1, Ops::mul(c.twoZeta, y2));
}
