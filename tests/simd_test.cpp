// The vector layer against a scalar model of each operation, written once for both vector
// types, and the MMX state that every 8-pixel converter must leave empty for the
// floating-point code of its caller.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "orvelin/orvelin.h"
#include "simd/simd.h"

namespace {

namespace simd = orvelin::simd;
using simd::v128;
using simd::v64;

// ---- lanes and the model's vectors ------------------------------------------------------
enum class Lane { u8, i8, u16, i16, i32 };
int lane_bytes(Lane k) { return k == Lane::u8 || k == Lane::i8 ? 1 : k == Lane::i32 ? 4 : 2; }
bool lane_signed(Lane k) { return k == Lane::i8 || k == Lane::i16 || k == Lane::i32; }

// The n bytes of one vector, lane 0 first, with little-endian lane access; set keeps the
// low bits of the value, so a model that wraps needs no masking of its own.
struct Bytes {
  int n = 0;
  uint8_t b[16] = {};
  int lanes(Lane k) const { return n / lane_bytes(k); }
  int64_t get(Lane k, int i) const {
    const int w = lane_bytes(k);
    uint64_t u = 0;
    for (int j = w - 1; j >= 0; --j) u = u << 8 | b[i * w + j];
    const uint64_t top = uint64_t{1} << (8 * w - 1);
    if (lane_signed(k) && (u & top)) return static_cast<int64_t>(u) - static_cast<int64_t>(2 * top);
    return static_cast<int64_t>(u);
  }
  void set(Lane k, int i, int64_t v) {
    const int w = lane_bytes(k);
    for (int j = 0; j < w; ++j) b[i * w + j] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * j));
  }
  bool operator==(const Bytes& o) const { return n == o.n && std::memcmp(b, o.b, n) == 0; }
};

std::string hex(const Bytes& x) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < x.n; ++i) s += std::string(i ? " " : "") + digits[x.b[i] >> 4] + digits[x.b[i] & 15];
  return s;
}

template <class V> Bytes bytes_of(V v) {
  Bytes x;
  x.n = V::bytes;
  simd::store(x.b, v);
  return x;
}
template <class V> V vec(const Bytes& x) { return simd::load<V>(x.b); }
Bytes blank(int n) {
  Bytes x;
  x.n = n;
  return x;
}

int64_t clamp(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }
int64_t asr(int64_t v, int n) { return v >= 0 ? v >> n : ~(~v >> n); }  // floor(v / 2^n)
int64_t shl(int64_t v, int n) { return static_cast<int64_t>(static_cast<uint64_t>(v) << n); }
int64_t mask(bool t) { return t ? -1 : 0; }

// ---- inputs -------------------------------------------------------------------------------
// The values where saturation, sign and carries turn; every byte value for byte lanes.
std::vector<int64_t> edge_values(Lane k) {
  switch (lane_bytes(k)) {
    case 1: {
      std::vector<int64_t> all(256);
      for (int i = 0; i < 256; ++i) all[i] = i;
      return all;
    }
    case 2:
      return {0, 1, 2, 0x7f, 0x80, 0xff, 0x100, 0x7ffe, 0x7fff, 0x8000, 0x8001, 0xfffe, 0xffff};
    default:
      return {0, 1, 0xffff, 0x10000, 0x7fffffff, 0x80000000, 0x80000001, 0xfffffffe, 0xffffffff};
  }
}

// Pairs of inputs for one lane kind: every ordered pair of edge values (each lane of a
// takes edge values in turn, b one edge value in all lanes), then random vectors whose
// lanes are edge values a quarter of the time.
class Inputs {
 public:
  Inputs(int n, Lane k) : n_(n), k_(k), edges_(edge_values(k)) {}
  bool next(Bytes& a, Bytes& b) {
    const int lanes = n_ / lane_bytes(k_), ne = static_cast<int>(edges_.size());
    a = blank(n_), b = blank(n_);
    if (i_ < ne && j_ < ne) {
      for (int l = 0; l < lanes; ++l) a.set(k_, l, edges_[(i_ + l) % ne]), b.set(k_, l, edges_[j_]);
      if (++j_ == ne) j_ = 0, i_ += lanes;
      return true;
    }
    if (random_ == kRandom) return false;
    ++random_;
    for (int l = 0; l < lanes; ++l) a.set(k_, l, lane(ne)), b.set(k_, l, lane(ne));
    return true;
  }

 private:
  static constexpr int kRandom = 2000;
  int64_t lane(int ne) {
    const uint64_t r = rng_();
    return r % 4 == 0 ? edges_[(r >> 8) % ne] : static_cast<int64_t>(r >> 16);
  }
  int n_;
  Lane k_;
  std::vector<int64_t> edges_;
  int i_ = 0, j_ = 0, random_ = 0;
  std::mt19937_64 rng_{0x5eed};
};

Bytes random_bytes(std::mt19937_64& rng, int n) {
  Bytes x = blank(n);
  for (int i = 0; i < n; ++i) x.b[i] = static_cast<uint8_t>(rng());
  return x;
}

// ---- the operations and their models ------------------------------------------------
// Lane by lane: result lane i = model(a lane i, b lane i), in the same lane kind.
template <class V> struct LaneOp {
  std::string name;
  V (*op)(V, V);
  Lane lane;
  int64_t (*model)(int64_t, int64_t);
};
// Whole vectors: a model of the result bytes; `lane` says which values the inputs favour.
template <class V> struct VectorOp {
  std::string name;
  V (*op)(V, V);
  Lane lane;
  Bytes (*model)(const Bytes&, const Bytes&);
};

template <class V> std::vector<LaneOp<V>> lane_ops() {
#define OP(fn, lane, expr)                                                                   \
  LaneOp<V> {                                                                                \
    #fn, [](V a, V b) { return simd::fn(a, b); }, Lane::lane,                                \
        [](int64_t a, int64_t b) -> int64_t { return expr; }                                 \
  }
  return {
      OP(add8, u8, a + b),
      OP(sub8, u8, a - b),
      OP(adds_u8, u8, clamp(a + b, 0, 255)),
      OP(subs_u8, u8, clamp(a - b, 0, 255)),
      OP(adds_i8, i8, clamp(a + b, -128, 127)),
      OP(subs_i8, i8, clamp(a - b, -128, 127)),
      OP(avg_u8, u8, (a + b + 1) >> 1),
      OP(and_, u8, a & b),
      OP(andnot, u8, ~a & b),
      OP(or_, u8, a | b),
      OP(xor_, u8, a ^ b),
      OP(add16, u16, a + b),
      OP(sub16, u16, a - b),
      OP(adds_i16, i16, clamp(a + b, -32768, 32767)),
      OP(subs_u16, u16, clamp(a - b, 0, 65535)),
      OP(mullo16, u16, a * b),
      OP(mulhi_i16, i16, asr(a * b, 16)),
      OP(mulhi_u16, u16, (a * b) >> 16),
      OP(min_i16, i16, a < b ? a : b),
      OP(max_i16, i16, a > b ? a : b),
      OP(avg_u16, u16, (a + b + 1) >> 1),
      OP(cmpeq16, u16, mask(a == b)),
      OP(cmpgt_i16, i16, mask(a > b)),
      OP(add32, i32, a + b),
  };
#undef OP
}

// Shifts by every count inside the lane; the model sees the lane and ignores b.
template <class V, int n> void add_lane_shifts(std::vector<LaneOp<V>>& t) {
  const std::string c = "<" + std::to_string(n) + ">";
  if constexpr (n < 16) {
    t.push_back({"srai16" + c, [](V a, V) { return simd::srai16<n>(a); }, Lane::i16,
                 [](int64_t a, int64_t) { return asr(a, n); }});
    t.push_back({"srli16" + c, [](V a, V) { return simd::srli16<n>(a); }, Lane::u16,
                 [](int64_t a, int64_t) { return a >> n; }});
    t.push_back({"slli16" + c, [](V a, V) { return simd::slli16<n>(a); }, Lane::u16,
                 [](int64_t a, int64_t) { return shl(a, n); }});
  }
  t.push_back({"srai32" + c, [](V a, V) { return simd::srai32<n>(a); }, Lane::i32,
               [](int64_t a, int64_t) { return asr(a, n); }});
  t.push_back({"srli32" + c, [](V a, V) { return simd::srli32<n>(a); }, Lane::i32,
               [](int64_t a, int64_t) { return (a & 0xffffffff) >> n; }});
  t.push_back({"slli32" + c, [](V a, V) { return simd::slli32<n>(a); }, Lane::i32,
               [](int64_t a, int64_t) { return shl(a, n); }});
}
template <class V, int... n>
void add_lane_shifts(std::vector<LaneOp<V>>& t, std::integer_sequence<int, n...>) {
  (add_lane_shifts<V, n>(t), ...);
}

// ---- whole-vector models ----
// Lanes of kind k of a in the low half of the result and of b in the high half, taken
// from lane `first` on in steps of `step`.
Bytes gather(const Bytes& a, const Bytes& b, Lane k, int first, int step) {
  Bytes r = blank(a.n);
  const int half = a.lanes(k) / 2;
  for (int i = 0; i < 2 * half; ++i) r.set(k, i, (i < half ? a : b).get(k, first + step * (i % half)));
  return r;
}
// a0 b0 a1 b1 ... from the low (hi = 0) or high half.
Bytes interleave(const Bytes& a, const Bytes& b, Lane k, bool hi) {
  Bytes r = blank(a.n);
  const int half = a.lanes(k) / 2;
  for (int i = 0; i < half; ++i)
    r.set(k, 2 * i, a.get(k, i + hi * half)), r.set(k, 2 * i + 1, b.get(k, i + hi * half));
  return r;
}
// Words (or double words) of a then b narrowed with saturation to [lo, hi].
Bytes narrow(const Bytes& a, const Bytes& b, Lane from, Lane to, int64_t lo, int64_t hi) {
  Bytes r = blank(a.n);
  const int l = a.lanes(from);
  for (int i = 0; i < 2 * l; ++i) r.set(to, i, clamp((i < l ? a : b).get(from, i % l), lo, hi));
  return r;
}
// Words of e and o narrowed to bytes e0 o0 e1 o1 ...
Bytes narrow_interleaved(const Bytes& e, const Bytes& o, int64_t lo, int64_t hi) {
  Bytes r = blank(e.n);
  for (int i = 0; i < e.n / 2; ++i)
    r.set(Lane::u8, 2 * i, clamp(e.get(Lane::i16, i), lo, hi)),
        r.set(Lane::u8, 2 * i + 1, clamp(o.get(Lane::i16, i), lo, hi));
  return r;
}
// Lanes of kind k, lane i taken from lane from(i) of a.
Bytes permute(const Bytes& a, Lane k, int (*from)(int, int)) {
  Bytes r = blank(a.n);
  for (int i = 0; i < a.lanes(k); ++i) r.set(k, i, a.get(k, from(i, a.lanes(k))));
  return r;
}
int reversed(int i, int lanes) { return lanes - 1 - i; }
int even_of_pair(int i, int) { return i & ~1; }
int odd_of_pair(int i, int) { return i | 1; }
// The n bytes of lo:hi from byte `start` on.
Bytes window(const Bytes& lo, const Bytes& hi, int start) {
  Bytes r = blank(lo.n);
  for (int i = 0; i < lo.n; ++i) r.b[i] = start + i < lo.n ? lo.b[start + i] : hi.b[start + i - lo.n];
  return r;
}

template <class V> std::vector<VectorOp<V>> vector_ops() {
  using B = const Bytes&;
#define OP(name, call, lane, expr)                                                          \
  VectorOp<V> {                                                                             \
    name, [](V a, V b) { (void)b; return call; }, Lane::lane,                               \
        [](B a, B b) { (void)b; return expr; }                                              \
  }
  return {
      OP("unpacklo8", simd::unpacklo8(a, b), u8, interleave(a, b, Lane::u8, false)),
      OP("unpackhi8", simd::unpackhi8(a, b), u8, interleave(a, b, Lane::u8, true)),
      OP("unpacklo16", simd::unpacklo16(a, b), u16, interleave(a, b, Lane::u16, false)),
      OP("unpackhi16", simd::unpackhi16(a, b), u16, interleave(a, b, Lane::u16, true)),
      OP("unpacklo32", simd::unpacklo32(a, b), i32, interleave(a, b, Lane::i32, false)),
      OP("unpackhi32", simd::unpackhi32(a, b), i32, interleave(a, b, Lane::i32, true)),
      OP("packus16", simd::packus16(a, b), i16, narrow(a, b, Lane::i16, Lane::u8, 0, 255)),
      OP("packs16", simd::packs16(a, b), i16, narrow(a, b, Lane::i16, Lane::i8, -128, 127)),
      OP("packs32", simd::packs32(a, b), i32, narrow(a, b, Lane::i32, Lane::i16, -32768, 32767)),
      OP("interleave_packus16", simd::interleave_packus16(a, b), i16, narrow_interleaved(a, b, 0, 255)),
      OP("interleave_packs16", simd::interleave_packs16(a, b), i16, narrow_interleaved(a, b, -128, 127)),
      OP("even_bytes", simd::even_bytes(a, b), u8, gather(a, b, Lane::u8, 0, 2)),
      OP("odd_bytes", simd::odd_bytes(a, b), u8, gather(a, b, Lane::u8, 1, 2)),
      OP("even_dwords", simd::even_dwords(a, b), i32, gather(a, b, Lane::i32, 0, 2)),
      OP("odd_dwords", simd::odd_dwords(a, b), i32, gather(a, b, Lane::i32, 1, 2)),
      OP("reverse_bytes", simd::reverse_bytes(a), u8, permute(a, Lane::u8, reversed)),
      OP("reverse_words", simd::reverse_words(a), u16, permute(a, Lane::u16, reversed)),
      OP("dup_even_words", simd::dup_even_words(a), u16, permute(a, Lane::u16, even_of_pair)),
      OP("dup_odd_words", simd::dup_odd_words(a), u16, permute(a, Lane::u16, odd_of_pair)),
      // Pairwise products of signed words summed into double words (the one sum that does
      // not fit, 2 x (-32768)^2, wraps to -2^31).
      OP("madd16", simd::madd16(a, b), i16, [&] {
        Bytes r = blank(a.n);
        for (int i = 0; i < a.lanes(Lane::i32); ++i)
          r.set(Lane::i32, i, a.get(Lane::i16, 2 * i) * b.get(Lane::i16, 2 * i) +
                                  a.get(Lane::i16, 2 * i + 1) * b.get(Lane::i16, 2 * i + 1));
        return r;
      }()),
  };
#undef OP
}

template <class V, int n> void add_byte_shifts(std::vector<VectorOp<V>>& t) {
  const std::string c = "<" + std::to_string(n) + ">";
  t.push_back({"shr_bytes" + c, [](V a, V) { return simd::shr_bytes<n>(a); }, Lane::u8,
               [](const Bytes& a, const Bytes&) { return window(a, blank(a.n), n); }});
  t.push_back({"shl_bytes" + c, [](V a, V) { return simd::shl_bytes<n>(a); }, Lane::u8,
               [](const Bytes& a, const Bytes&) { return window(blank(a.n), a, a.n - n); }});
  t.push_back({"bytes_after" + c, [](V a, V b) { return simd::bytes_after<n>(a, b); }, Lane::u8,
               [](const Bytes& a, const Bytes& b) { return window(a, b, n); }});
  t.push_back({"bytes_before" + c, [](V a, V b) { return simd::bytes_before<n>(a, b); }, Lane::u8,
               [](const Bytes& a, const Bytes& b) { return window(a, b, a.n - n); }});
}
template <class V, int... n>
void add_byte_shifts(std::vector<VectorOp<V>>& t, std::integer_sequence<int, n...>) {
  (add_byte_shifts<V, n + 1>(t), ...);  // 1 .. bytes - 1
}

// ---- the typed suite --------------------------------------------------------------------
template <class V> class VectorOps : public ::testing::Test {
 protected:
  // Test code on v64 may leave MMX state behind; the next test starts without it.
  void TearDown() override {
    if constexpr (V::bytes == 8) _mm_empty();
  }
};
struct VectorName {
  template <class V> static std::string GetName(int) { return V::bytes == 8 ? "v64" : "v128"; }
};
using VectorTypes = ::testing::Types<v64, v128>;
TYPED_TEST_SUITE(VectorOps, VectorTypes, VectorName);

// One operation on every input pair of its lane kind; the first wrong result is reported.
template <class V, class Model>
void check_op(const std::string& name, V (*op)(V, V), Lane lane, Model model) {
  Inputs in(V::bytes, lane);
  Bytes a, b;
  while (in.next(a, b)) {
    const Bytes got = bytes_of(op(vec<V>(a), vec<V>(b))), want = model(a, b);
    if (!(got == want)) {
      ADD_FAILURE() << name << "\n  a    " << hex(a) << "\n  b    " << hex(b) << "\n  got  " << hex(got)
                    << "\n  want " << hex(want);
      return;
    }
  }
}

TYPED_TEST(VectorOps, LaneWiseOperationsMatchTheModel) {
  using V = TypeParam;
  std::vector<LaneOp<V>> ops = lane_ops<V>();
  add_lane_shifts<V>(ops, std::make_integer_sequence<int, 32>());
  for (const LaneOp<V>& op : ops)
    check_op(op.name, op.op, op.lane, [&op](const Bytes& a, const Bytes& b) {
      Bytes want = blank(a.n);
      for (int i = 0; i < a.lanes(op.lane); ++i)
        want.set(op.lane, i, op.model(a.get(op.lane, i), b.get(op.lane, i)));
      return want;
    });
}

TYPED_TEST(VectorOps, WholeVectorOperationsMatchTheModel) {
  using V = TypeParam;
  std::vector<VectorOp<V>> ops = vector_ops<V>();
  add_byte_shifts<V>(ops, std::make_integer_sequence<int, V::bytes - 1>());
  for (const VectorOp<V>& op : ops) check_op(op.name, op.op, op.lane, op.model);
}

// |a| of words above -32768; a lane of -32768 is outside the promise and not compared.
TYPED_TEST(VectorOps, AbsOfWordsAboveTheLowest) {
  using V = TypeParam;
  Inputs in(V::bytes, Lane::i16);
  Bytes a, b;
  while (in.next(a, b)) {
    const Bytes got = bytes_of(simd::abs_i16(vec<V>(a)));
    for (int i = 0; i < a.lanes(Lane::i16); ++i) {
      const int64_t x = a.get(Lane::i16, i);
      if (x == -32768) continue;
      ASSERT_EQ(got.get(Lane::i16, i), x < 0 ? -x : x) << hex(a) << " lane " << i;
    }
  }
}

// mask ? a : b for masks whose lanes (of any width) are all ones or all zeros.
TYPED_TEST(VectorOps, SelectTakesEachLaneByTheMask) {
  using V = TypeParam;
  std::mt19937_64 rng(3);
  for (Lane k : {Lane::u8, Lane::u16, Lane::i32})
    for (int t = 0; t < 200; ++t) {
      const Bytes a = random_bytes(rng, V::bytes), b = random_bytes(rng, V::bytes);
      Bytes m = blank(V::bytes), want = blank(V::bytes);
      for (int i = 0; i < m.lanes(k); ++i) {
        const bool pick_a = rng() & 1;
        m.set(k, i, mask(pick_a));
        want.set(k, i, (pick_a ? a : b).get(k, i));
      }
      ASSERT_EQ(hex(bytes_of(simd::select(vec<V>(m), vec<V>(a), vec<V>(b)))), hex(want)) << hex(m);
    }
}

// Word i taken out and put in, a vector from one double word, and the pair-table lookup
// built on them: every pair of bytes replaced by its entry.
template <class V, int... i>
void check_words(const Bytes& a, int x, std::integer_sequence<int, i...>) {
  const V v = vec<V>(a);
  auto check = [&](int lane, int extracted, V inserted) {
    Bytes want = a;
    want.set(Lane::u16, lane, x);
    EXPECT_EQ(extracted, a.get(Lane::u16, lane)) << hex(a) << " lane " << lane;
    EXPECT_EQ(hex(bytes_of(inserted)), hex(want)) << "lane " << lane;
  };
  (check(i, simd::extract16<i>(v), simd::insert16<i>(v, x)), ...);
}
TYPED_TEST(VectorOps, WordsInsertExtractAndPairLookup) {
  using V = TypeParam;
  std::mt19937_64 rng(11);
  std::vector<uint16_t> table(65536);
  for (auto& e : table) e = static_cast<uint16_t>(rng());
  for (int t = 0; t < 300; ++t) {
    const Bytes a = random_bytes(rng, V::bytes);
    check_words<V>(a, static_cast<uint16_t>(rng()), std::make_integer_sequence<int, V::bytes / 2>());
    const uint32_t d = static_cast<uint32_t>(rng());
    Bytes low = blank(V::bytes);
    low.set(Lane::i32, 0, d);
    EXPECT_EQ(hex(bytes_of(simd::from_u32<V>(d))), hex(low));
    Bytes looked = blank(V::bytes);
    for (int i = 0; i < V::bytes / 2; ++i) looked.set(Lane::u16, i, table[a.get(Lane::u16, i)]);
    EXPECT_EQ(hex(bytes_of(simd::lookup_pairs<V>(table.data(), a.b))), hex(looked)) << hex(a);
  }
}

// Two rows of even and odd words narrowed and interleaved at once, as each row alone.
TYPED_TEST(VectorOps, InterleavePackRowsIsEachRowAlone) {
  using V = TypeParam;
  Inputs in(V::bytes, Lane::i16), in2(V::bytes, Lane::i16);
  Bytes e0, o0, e1, o1;
  while (in.next(e0, o0) && in2.next(o1, e1)) {
    V r0, r1;
    simd::interleave_packus16_rows(vec<V>(e0), vec<V>(o0), vec<V>(e1), vec<V>(o1), r0, r1);
    ASSERT_EQ(hex(bytes_of(r0)), hex(narrow_interleaved(e0, o0, 0, 255)));
    ASSERT_EQ(hex(bytes_of(r1)), hex(narrow_interleaved(e1, o1, 0, 255)));
  }
}

TYPED_TEST(VectorOps, ByteSumAddsEveryByte) {
  using V = TypeParam;
  Inputs in(V::bytes, Lane::u8);
  Bytes a, b;
  while (in.next(a, b)) {
    uint32_t sum = 0;
    for (int i = 0; i < V::bytes; ++i) sum += a.b[i];
    ASSERT_EQ(simd::sum_u8(vec<V>(a)), sum) << hex(a);
  }
}

// The sums of the words of a and of b (words 0..255), read alone and after adding such
// vectors lane by lane: 10000 vectors of words up to 255 stay far inside 32 bits.
TYPED_TEST(VectorOps, SumPairHoldsBothWordSumsThroughAdd32) {
  using V = TypeParam;
  std::mt19937_64 rng(4);
  V total = simd::zero<V>();
  uint32_t want_lo = 0, want_hi = 0;
  for (int t = 0; t < 10000; ++t) {
    Bytes a = blank(V::bytes), b = blank(V::bytes);
    uint32_t lo = 0, hi = 0;
    for (int i = 0; i < a.lanes(Lane::u16); ++i) {
      const int x = t < 2 ? 255 * (1 - t) : static_cast<int>(rng() % 256);
      const int y = t < 2 ? 255 * t : static_cast<int>(rng() % 256);
      a.set(Lane::u16, i, x), b.set(Lane::u16, i, y), lo += x, hi += y;
    }
    const V s = simd::sum_pair(vec<V>(a), vec<V>(b));
    ASSERT_EQ(simd::sum_lo(s), lo) << hex(a);
    ASSERT_EQ(simd::sum_hi(s), hi) << hex(b);
    total = simd::add32(total, s);
    want_lo += lo, want_hi += hi;
  }
  EXPECT_EQ(simd::sum_lo(total), want_lo);
  EXPECT_EQ(simd::sum_hi(total), want_hi);
}

TYPED_TEST(VectorOps, ConstructionSetsEveryLane) {
  using V = TypeParam;
  for (int64_t x : edge_values(Lane::u16)) {
    const Bytes b8 = bytes_of(simd::set1_u8<V>(static_cast<uint8_t>(x)));
    const Bytes b16 = bytes_of(simd::set1_i16<V>(static_cast<int16_t>(x)));
    const Bytes b32 = bytes_of(simd::set1_i32<V>(static_cast<int32_t>(x * 0x10001)));
    for (int i = 0; i < V::bytes; ++i) ASSERT_EQ(b8.get(Lane::u8, i), x & 0xff) << x;
    for (int i = 0; i < V::bytes / 2; ++i) ASSERT_EQ(b16.get(Lane::u16, i), x) << x;
    for (int i = 0; i < V::bytes / 4; ++i)
      ASSERT_EQ(b32.get(Lane::i32, i), static_cast<int32_t>(x * 0x10001)) << x;
  }
  EXPECT_EQ(hex(bytes_of(simd::zero<V>())), hex(blank(V::bytes)));
  // from_u64: the first part lowest in memory order, each little-endian.
  const uint64_t p = 0x0706050403020100u, q = 0x0f0e0d0c0b0a0908u;
  V v;
  if constexpr (V::bytes == 8) v = simd::from_u64(p);
  else v = simd::from_u64(p, q);
  Bytes want = blank(V::bytes);
  for (int i = 0; i < V::bytes; ++i) want.b[i] = static_cast<uint8_t>(i);
  EXPECT_EQ(hex(bytes_of(v)), hex(want));
}

// Loads read and stores write exactly their bytes at any address; each source sits at the
// very end of its own allocation, so that the sanitizer build catches a read past it.
TYPED_TEST(VectorOps, LoadsAndStoresTouchOnlyTheirBytes) {
  using V = TypeParam;
  constexpr int n = V::bytes;
  std::mt19937_64 rng(5);
  const Bytes x = random_bytes(rng, n);
  for (int off = 0; off < n; ++off) {
    std::unique_ptr<uint8_t[]> src(new uint8_t[off + n]);
    std::memcpy(src.get() + off, x.b, n);
    const V v = simd::load<V>(src.get() + off);
    uint8_t dst[3 * 16];
    std::memset(dst, 0xa5, sizeof dst);
    simd::store(dst + off + 1, v);
    for (int i = 0; i < static_cast<int>(sizeof dst); ++i) {
      const bool in = i > off && i <= off + n;
      ASSERT_EQ(dst[i], in ? x.b[i - off - 1] : 0xa5) << "offset " << off << " byte " << i;
    }
  }
  alignas(16) uint8_t src_a[16], dst_a[16];
  std::memcpy(src_a, x.b, n);
  simd::store_a(dst_a, simd::load_a<V>(src_a));
  EXPECT_EQ(0, std::memcmp(dst_a, x.b, n));
}

template <class V, int k> void check_store_low(const Bytes& x) {
  uint8_t dst[32];
  std::memset(dst, 0xa5, sizeof dst);
  simd::store_low<k>(dst + 1, vec<V>(x));
  for (int i = 0; i < static_cast<int>(sizeof dst); ++i)
    ASSERT_EQ(dst[i], i >= 1 && i <= k ? x.b[i - 1] : 0xa5) << "store_low<" << k << "> byte " << i;
}
TYPED_TEST(VectorOps, StoreLowWritesTheFirstKBytes) {
  using V = TypeParam;
  std::mt19937_64 rng(6);
  const Bytes x = random_bytes(rng, V::bytes);
  check_store_low<V, 1>(x);
  check_store_low<V, 2>(x);
  check_store_low<V, 4>(x);
  check_store_low<V, 8>(x);
  if constexpr (V::bytes == 16) check_store_low<V, 16>(x);
}

// The word stream P0 Q0 S0 P1 Q1 S1 ... of three word vectors, 3 x bytes bytes and no more.
TYPED_TEST(VectorOps, StoreBgr24WordsInterleavesThreeWordVectors) {
  using V = TypeParam;
  constexpr int n = V::bytes;
  std::mt19937_64 rng(7);
  for (int t = 0; t < 200; ++t) {
    const Bytes c[3] = {random_bytes(rng, n), random_bytes(rng, n), random_bytes(rng, n)};
    uint8_t dst[3 * n + 2];
    std::memset(dst, 0xa5, sizeof dst);
    simd::store_bgr24_words(dst + 1, vec<V>(c[0]), vec<V>(c[1]), vec<V>(c[2]));
    ASSERT_EQ(dst[0], 0xa5);
    ASSERT_EQ(dst[3 * n + 1], 0xa5);
    for (int i = 0; i < 3 * n; ++i) {
      const int word = i / 2, pair = word / 3, part = word % 3;
      ASSERT_EQ(dst[1 + i], c[part].b[2 * pair + i % 2]) << "byte " << i;
    }
  }
}

// 12-byte units of 8 pixels: luma of pixels 0..3 at unit bytes 0, 2, 4, 6, of pixels 4..7
// at 8..11, chroma at 1, 3, 5, 7.
TYPED_TEST(VectorOps, SplitYyyyUnpacksTwelveByteUnits) {
  using V = TypeParam;
  constexpr int n = V::bytes, units = 3 * n / 12;
  std::mt19937_64 rng(8);
  for (int t = 0; t < 200; ++t) {
    uint8_t in[3 * n];
    for (uint8_t& x : in) x = static_cast<uint8_t>(rng());
    uint8_t luma[2 * n];
    Bytes l0 = blank(n), l1 = blank(n), chroma = blank(n);
    for (int u = 0; u < units; ++u)
      for (int i = 0; i < 4; ++i) {
        luma[8 * u + i] = in[12 * u + 2 * i];
        luma[8 * u + 4 + i] = in[12 * u + 8 + i];
        chroma.b[4 * u + i] = in[12 * u + 2 * i + 1];
      }
    std::memcpy(l0.b, luma, n);
    std::memcpy(l1.b, luma + n, n);
    V y0, y1, c;
    simd::split_yyyy(simd::load<V>(in), simd::load<V>(in + n), simd::load<V>(in + 2 * n), y0, y1, c);
    ASSERT_EQ(hex(bytes_of(y0)), hex(l0));
    ASSERT_EQ(hex(bytes_of(y1)), hex(l1));
    ASSERT_EQ(hex(bytes_of(c)), hex(chroma));
  }
}

// ---- the MMX state -----------------------------------------------------------------------
// The x87 tag word holds two bits per register, 11 for empty: an MMX instruction marks all
// eight registers in use and emms empties them; floating-point code after a missing emms
// finds a full stack. fnstenv masks the exceptions, so fldenv puts the environment back.
struct FpuEnvironment {
  uint32_t control, status, tag, rest[4];
};
uint16_t fpu_tag_word() {
  FpuEnvironment env;
  asm volatile("fnstenv %0\n\tfldenv %0" : "=m"(env));
  return static_cast<uint16_t>(env.tag);
}
constexpr uint16_t kAllEmpty = 0xffff;

// Leaves the state clear for the next case whatever the result.
void expect_mmx_clear(const std::string& what) {
  const uint16_t tag = fpu_tag_word();
  EXPECT_EQ(tag, kAllEmpty) << what << " left the MMX state in use";
  if (tag != kAllEmpty) asm volatile("emms");
}

// The probe itself: it must see an MMX instruction (the compiler may carry 64-bit vectors
// in SSE registers, so the instructions are written out here) and the emms that ends it.
TEST(MmxProbe, SeesMmxUseAndItsEnd) {
  ASSERT_EQ(fpu_tag_word(), kAllEmpty);
  asm volatile("pxor %%mm0, %%mm0" ::: "mm0");
  EXPECT_NE(fpu_tag_word(), kAllEmpty);
  asm volatile("emms");
  EXPECT_EQ(fpu_tag_word(), kAllEmpty);
}

using BayerFn = uint8_t (*)(ppl_context*, uint8_t*, uint8_t*, uint32_t, uint32_t);
using ProgFn = uint8_t (*)(ppl_context*, const uint8_t*, uint8_t*, uint32_t, uint32_t, uint32_t,
                           uint32_t);
using IntlFn = uint8_t (*)(ppl_context*, const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*,
                           uint32_t, uint32_t, uint32_t, uint32_t);

constexpr int kContextMode = 9;  // a dispatcher: every mode, set on the context
struct Converter {
  const char* name;
  BayerFn bayer;
  ProgFn prog;
  IntlFn intl;
  int mode;       // a Bayer converter's own mode
  bool converts;  // false where nothing is converted yet: the test cannot go hollow elsewhere
};
#define BAYER(fn, mode, converts) Converter{#fn, fn, nullptr, nullptr, mode, converts}
#define BAYER_MODES(fn, converts) \
  BAYER(fn, 0, converts), BAYER(fn##_deci_2_1, 1, converts), BAYER(fn##_intp_1_2, -1, converts)
#define PROG(fn, converts) Converter{#fn, nullptr, fn, nullptr, 0, converts}
#define INTL(fn, converts) Converter{#fn, nullptr, nullptr, fn, 0, converts}
const Converter kConverters[] = {
    BAYER_MODES(BaylorToI420MMX, true),
    BAYER_MODES(BaylorToYUYVMMX, false),
    BAYER_MODES(BaylorToUYVYMMX, false),
    BAYER_MODES(BaylorToRGB24MMX, false),
    BAYER_MODES(BaylorToRGB32MMX, false),
    BAYER(ppl_process_blrtoi420, kContextMode, true),
    BAYER(ppl_process_blrtoyuyv, kContextMode, false),
    BAYER(ppl_process_blrtouyvy, kContextMode, false),
    BAYER(ppl_process_blrtorgb24, kContextMode, false),
    BAYER(ppl_process_blrtorgb32, kContextMode, false),
    PROG(YUYVToI420MMX, true),
    PROG(UYVYToI420MMX, true),
    PROG(YUYVToRGB24MMX, true),
    PROG(UYVYToRGB24MMX, true),
    PROG(YUYVYYYYToI420MMX, true),
    PROG(UYVYYYYYToI420MMX, true),
    PROG(RGB24ToRGB32MMX, false),
    PROG(ppl_process_yuyvtoi420, true),
    PROG(ppl_process_uyvytoi420, true),
    PROG(ppl_process_yuyvtorgb24, true),
    PROG(ppl_process_uyvytorgb24, true),
    PROG(ppl_process_yuyvyyyytoi420, true),
    PROG(ppl_process_uyvyyyyytoi420, true),
    PROG(ppl_process_rgb24torgb32, false),
    INTL(IntlYUYVToYUYVMMX, true),
    INTL(IntlYUYVToYUYVMMX_no_motion, true),
    INTL(IntlUYVYToUYVYMMX, true),
    INTL(IntlUYVYToUYVYMMX_no_motion, true),
    INTL(IntlUYVYToYUYVMMX, false),
    INTL(IntlUYVYToYUYVMMX_no_motion, false),
    INTL(IntlYUYVToI420MMX, true),
    INTL(IntlYUYVToI420MMX_no_motion, true),
    INTL(IntlUYVYToI420MMX, true),
    INTL(IntlUYVYToI420MMX_no_motion, true),
    INTL(IntlYUYVToRGB24MMX, true),
    INTL(IntlYUYVToRGB24MMX_no_motion, true),
    INTL(IntlUYVYToRGB24MMX, true),
    INTL(IntlUYVYToRGB24MMX_no_motion, true),
    INTL(ppl_process_intlyuyvtoyuyv, true),
    INTL(ppl_process_intluyvytouyvy, true),
    INTL(ppl_process_intlyuyvtoi420, true),
    INTL(ppl_process_intluyvytoi420, true),
    INTL(ppl_process_intlyuyvtorgb24, true),
    INTL(ppl_process_intluyvytorgb24, true),
};
#undef BAYER_MODES
#undef BAYER
#undef PROG
#undef INTL

// Small frames on the 8-pixel path: Bayer at every quality, mode and mirror setting; YUV
// and interlaced input at every mode with black lines, and at a width the family refuses.
class MmxState : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(fpu_tag_word(), kAllEmpty);
    ctx_ = ppl_init();
    expect_mmx_clear("ppl_init");
    ASSERT_NE(ctx_, nullptr);
    ASSERT_EQ(ppl_set_P3_only(ctx_, 1), 1);
  }
  void TearDown() override {
    ppl_free(ctx_);
    expect_mmx_clear("ppl_free");
  }

  // Returns whether it converted.
  bool bayer(const Converter& e, uint32_t q, int mode, bool mirror) {
    constexpr uint32_t w = 128, h = 24;
    const std::string what = std::string(e.name) + " q" + std::to_string(q) + " mode " +
                             std::to_string(mode) + (mirror ? " mirrored" : "");
    EXPECT_EQ(ppl_set_quality(ctx_, q), 1);
    ppl_set_h_mirror(ctx_, mirror);
    ppl_set_v_mirror(ctx_, mirror);
    EXPECT_EQ(ppl_new_frame_size(ctx_, w, h), 1);
    EXPECT_EQ(ppl_set_decimation(ctx_, mode, 0, 0), 1);
    std::vector<uint8_t> src(w * h), dst(16 * w * h);
    for (uint8_t& x : src) x = static_cast<uint8_t>(rng_());
    const uint8_t r = e.bayer(ctx_, src.data(), dst.data(), w, h);
    expect_mmx_clear(what);
    return r == 1;
  }

  bool yuv(const Converter& e, uint32_t w, uint32_t h, int mode, bool mirror) {
    const std::string what = std::string(e.name) + " " + std::to_string(w) + "x" + std::to_string(h) +
                             " mode " + std::to_string(mode) + (mirror ? " mirrored" : "");
    ppl_set_h_mirror(ctx_, mirror);
    ppl_set_v_mirror(ctx_, mirror);
    EXPECT_EQ(ppl_new_frame_size(ctx_, w, h), 1);
    EXPECT_EQ(ppl_set_decimation(ctx_, mode, 1, 2), 1);
    const uint32_t ow = static_cast<uint32_t>(ctx_->out_width), oh = static_cast<uint32_t>(ctx_->out_height);
    std::vector<uint8_t> prev(4 * w * h), even(prev.size()), odd(prev.size()), dst(4 * ow * oh);
    for (auto* v : {&prev, &even, &odd})
      for (uint8_t& x : *v) x = static_cast<uint8_t>(rng_());
    const uint8_t r = e.prog ? e.prog(ctx_, even.data(), dst.data(), w, h, ow, oh)
                             : e.intl(ctx_, prev.data(), even.data(), odd.data(), dst.data(), w, h, ow, oh);
    expect_mmx_clear(what);
    return r == 1;
  }

  ppl_context* ctx_ = nullptr;
  std::mt19937_64 rng_{9};
};

TEST_F(MmxState, EveryConverterOnTheEightPixelPathLeavesItClear) {
  for (const Converter& e : kConverters) {
    bool converted = false;
    for (bool mirror : {false, true}) {
      if (e.bayer) {
        for (uint32_t q = 0; q <= 5; ++q)
          for (int mode = -1; mode <= 2; ++mode)
            if (e.mode == kContextMode || e.mode == mode) converted |= bayer(e, q, mode, mirror);
      } else {
        for (int mode = -1; mode <= 2; ++mode) converted |= yuv(e, 128, 12, mode, mirror);
        yuv(e, 72, 20, 0, mirror);  // not whole 16-pixel blocks: refused by the family
      }
    }
    if (e.converts) {
      EXPECT_TRUE(converted) << e.name << " converted nothing";
    }
  }
}

// The calls that build the vector entries of the parameter blocks, in an order that each
// one takes its value.
struct Setter {
  const char* name;
  uint8_t (*call)(ppl_context*);
};
const uint8_t* ramp() {
  static uint8_t t[256];
  for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(255 - i);
  return t;
}
const int32_t kMatrix[9] = {300, -20, -24, -30, 320, -34, -10, -40, 306};
#define SET(expr) Setter{#expr, [](ppl_context* c) -> uint8_t { return expr; }}
#define RESET(expr) Setter{#expr, [](ppl_context* c) -> uint8_t { expr; return 1; }}
const Setter kSetters[] = {
    SET(ppl_new_frame_size(c, 640, 480)),
    SET(ppl_set_decimation(c, 1, 4, 6)),
    SET(ppl_set_decimation(c, -1, 0, 0)),
    SET(ppl_reset_decimation(c)),
    SET(ppl_new_frame_sizes(c, 704, 576, 352, 291)),
    SET(ppl_set_sensor_type(c, 0x5948)),
    SET(ppl_set_rgb_gain(c, 300, 256, 280)),
    SET(ppl_set_r_gain(c, 512)),
    SET(ppl_set_g_gain(c, 200)),
    SET(ppl_set_b_gain(c, 700)),
    RESET(ppl_reset_rgb_gain(c)),
    SET(ppl_set_rgb_delta(c, 5, -3, 2)),
    SET(ppl_set_r_delta(c, -7)),
    SET(ppl_set_g_delta(c, 9)),
    SET(ppl_set_b_delta(c, 1)),
    RESET(ppl_reset_rgb_delta(c)),
    SET(ppl_set_quals_rgb_gain(c, 300, 256, 280)),
    SET(ppl_set_quals_r_gain(c, 1023)),
    SET(ppl_set_quals_g_gain(c, 100)),
    SET(ppl_set_quals_b_gain(c, 400)),
    RESET(ppl_reset_quals_rgb_gain(c)),
    SET(ppl_copy_sensor_matrix(c, kMatrix)),
    SET(ppl_reset_sensor_matrix(c)),
    SET(ppl_set_sat_hue(c, 300, 10)),
    SET(ppl_set_sat(c, 0)),
    SET(ppl_set_hue(c, -90)),
    SET(ppl_reset_sat_hue(c)),
    SET(ppl_set_contrast_c(c, -5, nullptr, nullptr)),
    SET(ppl_set_contrast_xy(c, 30, 10)),
    SET(ppl_reset_contrast(c)),
    SET(ppl_set_gamma(c, 12)),
    RESET(ppl_reset_gamma(c)),
    SET(ppl_copy_rgb_gamma_table(c, ramp())),
    SET(ppl_copy_yuv_gamma_table(c, ramp())),
    SET(ppl_copy_contrast_table(c, ramp())),
    SET(ppl_set_qual_BmGb_min_max(c, -20, 20)),
    SET(ppl_set_qual_GrmR_min_max(c, -30, 10)),
    SET(ppl_set_qual_BmGb_p_GrmR_min_max(c, -40, 40)),
    SET(ppl_set_qual_BmGb_m_GrmR_min_max(c, -50, 50)),
    SET(ppl_set_qual_R_min_max(c, 10, 200)),
    SET(ppl_set_qual_G_min_max(c, 20, 210)),
    SET(ppl_set_qual_B_min_max(c, 30, 220)),
    SET(ppl_set_qual_RGB_min_max(c, 1, 250, 2, 251, 3, 252)),
    SET(ppl_reset_qual_min_max(c)),
    SET(ppl_set_qAE_RGB_min_max(c, 10, 240)),
    RESET(ppl_reset_qAE_min_max(c)),
    SET(ppl_set_edge_threshold(c, 200)),
    RESET(ppl_reset_edge_threshold(c)),
    SET(ppl_set_nf88_edge_enhance_factor(c, 64)),
    RESET(ppl_reset_nf88_edge_enhance_factor(c)),
    SET(ppl_set_intl_3T_threshold(c, 30)),
    RESET(ppl_reset_intl_3T_threshold(c)),
    SET(ppl_set_h_mirror(c, 1)),
    SET(ppl_set_v_mirror(c, 1)),
    RESET(ppl_reset_mirrors(c)),
    SET(ppl_reset_all_controls(c)),
};
#undef SET
#undef RESET

TEST_F(MmxState, ContextSettersLeaveItClear) {
  for (const Setter& s : kSetters) {
    EXPECT_EQ(s.call(ctx_), 1) << s.name << " refused its value";
    expect_mmx_clear(s.name);
  }
}

}  // namespace
