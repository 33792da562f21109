// The vector operations on one lane, plain double arithmetic: the scalar
// instantiation of the engines' loops. Not a self-contained header: included
// inside an anonymous namespace after <bit>, <cmath> and <cstdint>.

struct ScalarOps {
  using V = double;
  using Mask = bool;
  static constexpr int kWidth = 1;
  static V load(const double* p) { return *p; }
  static void store(double* p, V x) { *p = x; }
  static V broadcast(const double* p) { return *p; }
  static V set1(double x) { return x; }
  static V add(V a, V b) { return a + b; }
  static V sub(V a, V b) { return a - b; }
  static V mul(V a, V b) { return a * b; }
  static V div(V a, V b) { return a / b; }
  static V sqrt(V a) { return std::sqrt(a); }
  static V bitAndNot(V a, V b) {
    return std::bit_cast<double>(~std::bit_cast<std::uint64_t>(a) & std::bit_cast<std::uint64_t>(b));
  }
  static V abs(V a) { return std::fabs(a); }
  static V negate(V a) { return -a; }
  static V copySign(V a, V b) { return std::copysign(a, b); }
  static V maxFirst(V a, V b) { return a > b ? a : b; }
  static V minFirst(V a, V b) { return a < b ? a : b; }
  static Mask greater(V a, V b) { return a > b; }
  static Mask either(Mask a, Mask b) { return a || b; }
  static Mask bitAnd(Mask a, Mask b) { return a && b; }
  static bool any(Mask m) { return m; }
  static bool allSet(Mask m) { return m; }
  static V select(Mask m, V a) { return m ? a : 0.0; }
};
