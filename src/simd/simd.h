// The two vector types of the library and their operations, under the same names, so
// that an engine written once over a path's vector type runs on both paths:
//   v64  = 8 bytes  (the 8-pixel path: MMX registers with the integer SSE instructions)
//   v128 = 16 bytes (the 16-pixel path: SSE2)
// Lanes: u8/i8 (bytes), u16/i16 (words), i32 (double words). Loads and stores go through
// byte pointers and never assume more alignment than the name says.
#pragma once
#include <emmintrin.h>
#include <mmintrin.h>
#include <xmmintrin.h>

#include <cstdint>
#include <cstring>

namespace orvelin::simd {

struct v64 {
  __m64 m;
  static constexpr int bytes = 8;
};
struct v128 {
  __m128i m;
  static constexpr int bytes = 16;
};

// ---- construction, loads and stores --------------------------------------------------
template <class V> V zero();
template <> inline v64 zero<v64>() { return {_mm_setzero_si64()}; }
template <> inline v128 zero<v128>() { return {_mm_setzero_si128()}; }

template <class V> V set1_u8(uint8_t x);
template <> inline v64 set1_u8<v64>(uint8_t x) { return {_mm_set1_pi8(static_cast<char>(x))}; }
template <> inline v128 set1_u8<v128>(uint8_t x) { return {_mm_set1_epi8(static_cast<char>(x))}; }
template <class V> V set1_i16(int16_t x);
template <> inline v64 set1_i16<v64>(int16_t x) { return {_mm_set1_pi16(x)}; }
template <> inline v128 set1_i16<v128>(int16_t x) { return {_mm_set1_epi16(x)}; }
template <class V> V set1_i32(int32_t x);
template <> inline v64 set1_i32<v64>(int32_t x) { return {_mm_set1_pi32(x)}; }
template <> inline v128 set1_i32<v128>(int32_t x) { return {_mm_set1_epi32(x)}; }

// Unaligned load / store of V::bytes bytes.
template <class V> V load(const void* p);
template <> inline v64 load<v64>(const void* p) {
  int64_t x;
  std::memcpy(&x, p, 8);
  return {_mm_cvtsi64_m64(x)};
}
template <> inline v128 load<v128>(const void* p) {
  return {_mm_loadu_si128(static_cast<const __m128i*>(p))};
}
inline void store(void* p, v64 v) {
  int64_t x = _mm_cvtm64_si64(v.m);
  std::memcpy(p, &x, 8);
}
inline void store(void* p, v128 v) { _mm_storeu_si128(static_cast<__m128i*>(p), v.m); }

// Aligned forms: p must be a multiple of V::bytes.
template <class V> V load_a(const void* p);
template <> inline v64 load_a<v64>(const void* p) { return load<v64>(p); }
template <> inline v128 load_a<v128>(const void* p) {
  return {_mm_load_si128(static_cast<const __m128i*>(p))};
}
inline void store_a(void* p, v64 v) { store(p, v); }
inline void store_a(void* p, v128 v) { _mm_store_si128(static_cast<__m128i*>(p), v.m); }

// A vector from 64-bit parts, the first one the lowest in memory order.
inline v64 from_u64(uint64_t lo) { return {_mm_cvtsi64_m64(static_cast<int64_t>(lo))}; }
inline v128 from_u64(uint64_t lo, uint64_t hi) {
  return {_mm_unpacklo_epi64(_mm_cvtsi64_si128(static_cast<int64_t>(lo)),
                             _mm_cvtsi64_si128(static_cast<int64_t>(hi)))};
}

// A vector of one 32-bit value in lane 0, the rest zero; word i of a replaced by x.
template <class V> V from_u32(uint32_t x);
template <> inline v64 from_u32<v64>(uint32_t x) { return {_mm_cvtsi32_si64(static_cast<int>(x))}; }
template <> inline v128 from_u32<v128>(uint32_t x) { return {_mm_cvtsi32_si128(static_cast<int>(x))}; }
template <int i> inline v64 insert16(v64 a, int x) { return {_mm_insert_pi16(a.m, x, i)}; }
template <int i> inline v128 insert16(v128 a, int x) { return {_mm_insert_epi16(a.m, x, i)}; }

// Word i of a, zero-extended.
template <int i> inline int extract16(v64 a) { return _mm_extract_pi16(a.m, i); }
template <int i> inline int extract16(v128 a) { return _mm_extract_epi16(a.m, i); }

// The V::bytes bytes at p as byte pairs (the first byte the low one of its index), each
// replaced by its entry of t: one lookup a pair, its index taken out of the loaded vector
// x and the entry inserted into the result, with no scalar shifts.
template <int I, class V>
inline V insert_pairs(V r, const uint16_t* t, V x) {
  if constexpr (I == V::bytes / 2) return r;
  else return insert_pairs<I + 1>(insert16<I>(r, t[extract16<I>(x)]), t, x);
}
template <class V> inline V lookup_pairs(const uint16_t* t, const uint8_t* p) {
  const V x = load<V>(p);
  return insert_pairs<1>(from_u32<V>(t[extract16<0>(x)]), t, x);
}

// ---- bitwise ----------------------------------------------------------------------------
inline v64 and_(v64 a, v64 b) { return {_mm_and_si64(a.m, b.m)}; }
inline v128 and_(v128 a, v128 b) { return {_mm_and_si128(a.m, b.m)}; }
inline v64 andnot(v64 a, v64 b) { return {_mm_andnot_si64(a.m, b.m)}; }  // ~a & b
inline v128 andnot(v128 a, v128 b) { return {_mm_andnot_si128(a.m, b.m)}; }
inline v64 or_(v64 a, v64 b) { return {_mm_or_si64(a.m, b.m)}; }
inline v128 or_(v128 a, v128 b) { return {_mm_or_si128(a.m, b.m)}; }
inline v64 xor_(v64 a, v64 b) { return {_mm_xor_si64(a.m, b.m)}; }
inline v128 xor_(v128 a, v128 b) { return {_mm_xor_si128(a.m, b.m)}; }
// Per-lane select: mask ? a : b (mask lanes all ones or all zeros).
template <class V> inline V select(V mask, V a, V b) { return or_(and_(mask, a), andnot(mask, b)); }

// ---- byte arithmetic ----------------------------------------------------------------
inline v64 add8(v64 a, v64 b) { return {_mm_add_pi8(a.m, b.m)}; }
inline v128 add8(v128 a, v128 b) { return {_mm_add_epi8(a.m, b.m)}; }
inline v64 sub8(v64 a, v64 b) { return {_mm_sub_pi8(a.m, b.m)}; }
inline v128 sub8(v128 a, v128 b) { return {_mm_sub_epi8(a.m, b.m)}; }
inline v64 adds_u8(v64 a, v64 b) { return {_mm_adds_pu8(a.m, b.m)}; }
inline v128 adds_u8(v128 a, v128 b) { return {_mm_adds_epu8(a.m, b.m)}; }
inline v64 subs_u8(v64 a, v64 b) { return {_mm_subs_pu8(a.m, b.m)}; }
inline v128 subs_u8(v128 a, v128 b) { return {_mm_subs_epu8(a.m, b.m)}; }
inline v64 adds_i8(v64 a, v64 b) { return {_mm_adds_pi8(a.m, b.m)}; }
inline v128 adds_i8(v128 a, v128 b) { return {_mm_adds_epi8(a.m, b.m)}; }
inline v64 subs_i8(v64 a, v64 b) { return {_mm_subs_pi8(a.m, b.m)}; }
inline v128 subs_i8(v128 a, v128 b) { return {_mm_subs_epi8(a.m, b.m)}; }
inline v64 avg_u8(v64 a, v64 b) { return {_mm_avg_pu8(a.m, b.m)}; }  // (a + b + 1) >> 1
inline v128 avg_u8(v128 a, v128 b) { return {_mm_avg_epu8(a.m, b.m)}; }

// ---- word arithmetic ------------------------------------------------------------------
inline v64 add16(v64 a, v64 b) { return {_mm_add_pi16(a.m, b.m)}; }
inline v128 add16(v128 a, v128 b) { return {_mm_add_epi16(a.m, b.m)}; }
inline v64 sub16(v64 a, v64 b) { return {_mm_sub_pi16(a.m, b.m)}; }
inline v128 sub16(v128 a, v128 b) { return {_mm_sub_epi16(a.m, b.m)}; }
inline v64 adds_i16(v64 a, v64 b) { return {_mm_adds_pi16(a.m, b.m)}; }
inline v128 adds_i16(v128 a, v128 b) { return {_mm_adds_epi16(a.m, b.m)}; }
inline v64 subs_u16(v64 a, v64 b) { return {_mm_subs_pu16(a.m, b.m)}; }
inline v128 subs_u16(v128 a, v128 b) { return {_mm_subs_epu16(a.m, b.m)}; }
inline v64 mullo16(v64 a, v64 b) { return {_mm_mullo_pi16(a.m, b.m)}; }
inline v128 mullo16(v128 a, v128 b) { return {_mm_mullo_epi16(a.m, b.m)}; }
inline v64 mulhi_i16(v64 a, v64 b) { return {_mm_mulhi_pi16(a.m, b.m)}; }
inline v128 mulhi_i16(v128 a, v128 b) { return {_mm_mulhi_epi16(a.m, b.m)}; }
inline v64 mulhi_u16(v64 a, v64 b) { return {_mm_mulhi_pu16(a.m, b.m)}; }
inline v128 mulhi_u16(v128 a, v128 b) { return {_mm_mulhi_epu16(a.m, b.m)}; }
// Pairwise a0*b0 + a1*b1 of signed words into double words.
inline v64 madd16(v64 a, v64 b) { return {_mm_madd_pi16(a.m, b.m)}; }
inline v128 madd16(v128 a, v128 b) { return {_mm_madd_epi16(a.m, b.m)}; }
inline v64 min_i16(v64 a, v64 b) { return {_mm_min_pi16(a.m, b.m)}; }
inline v128 min_i16(v128 a, v128 b) { return {_mm_min_epi16(a.m, b.m)}; }
inline v64 max_i16(v64 a, v64 b) { return {_mm_max_pi16(a.m, b.m)}; }
inline v128 max_i16(v128 a, v128 b) { return {_mm_max_epi16(a.m, b.m)}; }
inline v64 avg_u16(v64 a, v64 b) { return {_mm_avg_pu16(a.m, b.m)}; }
inline v128 avg_u16(v128 a, v128 b) { return {_mm_avg_epu16(a.m, b.m)}; }
inline v64 cmpeq16(v64 a, v64 b) { return {_mm_cmpeq_pi16(a.m, b.m)}; }
inline v128 cmpeq16(v128 a, v128 b) { return {_mm_cmpeq_epi16(a.m, b.m)}; }
inline v64 cmpgt_i16(v64 a, v64 b) { return {_mm_cmpgt_pi16(a.m, b.m)}; }
inline v128 cmpgt_i16(v128 a, v128 b) { return {_mm_cmpgt_epi16(a.m, b.m)}; }
template <int n> inline v64 srai16(v64 a) { return {_mm_srai_pi16(a.m, n)}; }
template <int n> inline v128 srai16(v128 a) { return {_mm_srai_epi16(a.m, n)}; }
template <int n> inline v64 srli16(v64 a) { return {_mm_srli_pi16(a.m, n)}; }
template <int n> inline v128 srli16(v128 a) { return {_mm_srli_epi16(a.m, n)}; }
template <int n> inline v64 slli16(v64 a) { return {_mm_slli_pi16(a.m, n)}; }
template <int n> inline v128 slli16(v128 a) { return {_mm_slli_epi16(a.m, n)}; }

// ---- double-word arithmetic ----------------------------------------------------------
inline v64 add32(v64 a, v64 b) { return {_mm_add_pi32(a.m, b.m)}; }
inline v128 add32(v128 a, v128 b) { return {_mm_add_epi32(a.m, b.m)}; }
// Both words of each 32-bit lane take the value of its low (even) or high (odd) word.
inline v64 dup_even_words(v64 a) { return {_mm_shuffle_pi16(a.m, 0xa0)}; }
inline v128 dup_even_words(v128 a) { return {_mm_shufflehi_epi16(_mm_shufflelo_epi16(a.m, 0xa0), 0xa0)}; }
inline v64 dup_odd_words(v64 a) { return {_mm_shuffle_pi16(a.m, 0xf5)}; }
inline v128 dup_odd_words(v128 a) { return {_mm_shufflehi_epi16(_mm_shufflelo_epi16(a.m, 0xf5), 0xf5)}; }
template <int n> inline v64 srai32(v64 a) { return {_mm_srai_pi32(a.m, n)}; }
template <int n> inline v128 srai32(v128 a) { return {_mm_srai_epi32(a.m, n)}; }
template <int n> inline v64 srli32(v64 a) { return {_mm_srli_pi32(a.m, n)}; }
template <int n> inline v128 srli32(v128 a) { return {_mm_srli_epi32(a.m, n)}; }
template <int n> inline v64 slli32(v64 a) { return {_mm_slli_pi32(a.m, n)}; }
template <int n> inline v128 slli32(v128 a) { return {_mm_slli_epi32(a.m, n)}; }

// ---- widening, narrowing, interleaving ------------------------------------------------
// Interleave the low (lo) or high (hi) halves: a0 b0 a1 b1 ...
inline v64 unpacklo8(v64 a, v64 b) { return {_mm_unpacklo_pi8(a.m, b.m)}; }
inline v128 unpacklo8(v128 a, v128 b) { return {_mm_unpacklo_epi8(a.m, b.m)}; }
inline v64 unpackhi8(v64 a, v64 b) { return {_mm_unpackhi_pi8(a.m, b.m)}; }
inline v128 unpackhi8(v128 a, v128 b) { return {_mm_unpackhi_epi8(a.m, b.m)}; }
inline v64 unpacklo16(v64 a, v64 b) { return {_mm_unpacklo_pi16(a.m, b.m)}; }
inline v128 unpacklo16(v128 a, v128 b) { return {_mm_unpacklo_epi16(a.m, b.m)}; }
inline v64 unpackhi16(v64 a, v64 b) { return {_mm_unpackhi_pi16(a.m, b.m)}; }
inline v128 unpackhi16(v128 a, v128 b) { return {_mm_unpackhi_epi16(a.m, b.m)}; }
inline v64 unpacklo32(v64 a, v64 b) { return {_mm_unpacklo_pi32(a.m, b.m)}; }
inline v128 unpacklo32(v128 a, v128 b) { return {_mm_unpacklo_epi32(a.m, b.m)}; }
inline v64 unpackhi32(v64 a, v64 b) { return {_mm_unpackhi_pi32(a.m, b.m)}; }
inline v128 unpackhi32(v128 a, v128 b) { return {_mm_unpackhi_epi32(a.m, b.m)}; }
// Words of a then b narrowed to bytes with unsigned / signed saturation.
inline v64 packus16(v64 a, v64 b) { return {_mm_packs_pu16(a.m, b.m)}; }
inline v128 packus16(v128 a, v128 b) { return {_mm_packus_epi16(a.m, b.m)}; }
inline v64 packs16(v64 a, v64 b) { return {_mm_packs_pi16(a.m, b.m)}; }
inline v128 packs16(v128 a, v128 b) { return {_mm_packs_epi16(a.m, b.m)}; }
inline v64 packs32(v64 a, v64 b) { return {_mm_packs_pi32(a.m, b.m)}; }
inline v128 packs32(v128 a, v128 b) { return {_mm_packs_epi32(a.m, b.m)}; }

// ---- byte shifts: the neighbour fetch ---------------------------------------------------
// Whole-vector shifts by n bytes toward lane 0 (right) or away from it (left).
template <int n> inline v64 shr_bytes(v64 a) { return {_mm_srli_si64(a.m, 8 * n)}; }
template <int n> inline v128 shr_bytes(v128 a) { return {_mm_srli_si128(a.m, n)}; }
template <int n> inline v64 shl_bytes(v64 a) { return {_mm_slli_si64(a.m, 8 * n)}; }
template <int n> inline v128 shl_bytes(v128 a) { return {_mm_slli_si128(a.m, n)}; }
// Bytes n .. n + bytes - 1 of the concatenation lo:hi (lo first in memory order): the
// vector that starts n bytes after lo.
template <int n, class V> inline V bytes_after(V lo, V hi) {
  static_assert(n > 0 && n < V::bytes, "shift inside one vector");
  return or_(shr_bytes<n>(lo), shl_bytes<V::bytes - n>(hi));
}
// The vector that starts n bytes before hi, taking the missing bytes from the end of lo.
template <int n, class V> inline V bytes_before(V lo, V hi) {
  return bytes_after<V::bytes - n>(lo, hi);
}

// ---- reordering ---------------------------------------------------------------------------
// Byte order reversed (mirroring).
inline v64 reverse_bytes(v64 a) {
  __m64 w = _mm_shuffle_pi16(a.m, _MM_SHUFFLE(0, 1, 2, 3));
  return {_mm_or_si64(_mm_slli_pi16(w, 8), _mm_srli_pi16(w, 8))};
}
inline v128 reverse_bytes(v128 a) {
  __m128i w = _mm_shuffle_epi32(a.m, _MM_SHUFFLE(0, 1, 2, 3));
  w = _mm_shufflelo_epi16(w, _MM_SHUFFLE(2, 3, 0, 1));
  w = _mm_shufflehi_epi16(w, _MM_SHUFFLE(2, 3, 0, 1));
  return {_mm_or_si128(_mm_slli_epi16(w, 8), _mm_srli_epi16(w, 8))};
}
// Word order reversed.
inline v64 reverse_words(v64 a) { return {_mm_shuffle_pi16(a.m, _MM_SHUFFLE(0, 1, 2, 3))}; }
inline v128 reverse_words(v128 a) {
  __m128i w = _mm_shuffle_epi32(a.m, _MM_SHUFFLE(0, 1, 2, 3));
  w = _mm_shufflelo_epi16(w, _MM_SHUFFLE(2, 3, 0, 1));
  return {_mm_shufflehi_epi16(w, _MM_SHUFFLE(2, 3, 0, 1))};
}
// Even bytes of a then even bytes of b (a0 a2 a4 ... b0 b2 ...), and the odd bytes alike.
template <class V> inline V even_bytes(V a, V b) {
  V m = set1_i16<V>(0x00ff);
  return packus16(and_(a, m), and_(b, m));
}
template <class V> inline V odd_bytes(V a, V b) {
  return packus16(srli16<8>(a), srli16<8>(b));
}

// ---- partial stores, horizontal sums, interleaving ---------------------------------------
// The first k bytes of a vector (lane 0 first), k a power of two up to V::bytes.
template <int k> inline void store_low(void* p, v64 v) {
  static_assert(k == 1 || k == 2 || k == 4 || k == 8, "store size");
  const int64_t x = _mm_cvtm64_si64(v.m);
  std::memcpy(p, &x, k);
}
template <int k> inline void store_low(void* p, v128 v) {
  static_assert(k == 1 || k == 2 || k == 4 || k == 8 || k == 16, "store size");
  if constexpr (k == 16) {
    _mm_storeu_si128(static_cast<__m128i*>(p), v.m);
  } else if constexpr (k == 8) {
    _mm_storel_epi64(static_cast<__m128i*>(p), v.m);
  } else {
    const int32_t x = _mm_cvtsi128_si32(v.m);
    std::memcpy(p, &x, k);
  }
}
// Sum of all bytes of a vector.
inline uint32_t sum_u8(v64 a) {
  return static_cast<uint32_t>(_mm_cvtsi64_si32(_mm_sad_pu8(a.m, _mm_setzero_si64())));
}
inline uint32_t sum_u8(v128 a) {
  const __m128i s = _mm_sad_epu8(a.m, _mm_setzero_si128());
  return static_cast<uint32_t>(_mm_cvtsi128_si32(s) + _mm_extract_epi16(s, 4));
}
// The sums of the words of a and of b (each word 0..255) as one vector, read by sum_lo
// and sum_hi; such vectors add lane by lane with add32 while every sum fits 32 bits.
inline v64 sum_pair(v64 a, v64 b) {
  const __m64 z = _mm_setzero_si64();
  return {_mm_unpacklo_pi32(_mm_sad_pu8(a.m, z), _mm_sad_pu8(b.m, z))};
}
inline v128 sum_pair(v128 a, v128 b) {
  return {_mm_sad_epu8(_mm_packus_epi16(a.m, b.m), _mm_setzero_si128())};
}
inline uint32_t sum_lo(v64 s) { return static_cast<uint32_t>(_mm_cvtsi64_si32(s.m)); }
inline uint32_t sum_lo(v128 s) { return static_cast<uint32_t>(_mm_cvtsi128_si32(s.m)); }
inline uint32_t sum_hi(v64 s) {
  return static_cast<uint32_t>(_mm_cvtsi64_si32(_mm_srli_si64(s.m, 32)));
}
inline uint32_t sum_hi(v128 s) {
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(s.m, 2)));
}
// |a| of signed words (a > -32768).
template <class V> inline V abs_i16(V a) { return max_i16(a, sub16(zero<V>(), a)); }
// Words e (lanes of the even bytes) and o (of the odd bytes) narrowed with unsigned or
// signed saturation and interleaved back into byte order e0 o0 e1 o1 ...
template <class V> inline V interleave_packus16(V e, V o) {
  const V x = packus16(e, o);
  return unpacklo8(x, shr_bytes<V::bytes / 2>(x));
}
// The same for two rows at once: e0, o0 into r0 and e1, o1 into r1.
template <class V> inline void interleave_packus16_rows(V e0, V o0, V e1, V o1, V& r0, V& r1) {
  const V e = packus16(e0, e1), o = packus16(o0, o1);
  r0 = unpacklo8(e, o);
  r1 = unpackhi8(e, o);
}
template <class V> inline V interleave_packs16(V e, V o) {
  const V x = packs16(e, o);
  return unpacklo8(x, shr_bytes<V::bytes / 2>(x));
}

// ---- packed-pixel helpers (the YUV engine) ----------------------------------------------
// 32-bit lanes 0, 2, 4, ... of a followed by those of b, and lanes 1, 3, 5, ... alike: the
// even and the odd pixel pairs of packed 4:2:2 bytes.
inline v64 even_dwords(v64 a, v64 b) { return unpacklo32(a, b); }
inline v64 odd_dwords(v64 a, v64 b) { return unpackhi32(a, b); }
inline v128 even_dwords(v128 a, v128 b) {
  return {_mm_castps_si128(
      _mm_shuffle_ps(_mm_castsi128_ps(a.m), _mm_castsi128_ps(b.m), _MM_SHUFFLE(2, 0, 2, 0)))};
}
inline v128 odd_dwords(v128 a, v128 b) {
  return {_mm_castps_si128(
      _mm_shuffle_ps(_mm_castsi128_ps(a.m), _mm_castsi128_ps(b.m), _MM_SHUFFLE(3, 1, 3, 1)))};
}

// The bytes of b, g and r interleaved as 3 x bytes bytes b0 g0 r0 b1 g1 r1 ..., in three
// vectors, the first one lowest in memory. Pixel pair j is the three words P[j] = B G
// of pixel 2j, Q[j] = R of 2j and B of 2j + 1, S[j] = G R of 2j + 1; the output is the
// word stream P0 Q0 S0 P1 Q1 S1 ... (interleave_pqs).
inline void interleave_pqs(v64 P, v64 Q, v64 S, v64 (&o)[3]) {
  const __m64 Pn = _mm_srli_si64(P.m, 16);  // P[j + 1] at word j
  const __m64 qs_lo = _mm_unpacklo_pi16(Q.m, S.m), qs_hi = _mm_unpackhi_pi16(Q.m, S.m);
  const __m64 pq_hi = _mm_unpackhi_pi16(P.m, Q.m), sp_hi = _mm_unpackhi_pi16(S.m, Pn);
  o[0] = {_mm_unpacklo_pi32(_mm_unpacklo_pi16(P.m, Q.m), _mm_unpacklo_pi16(S.m, Pn))};  // PQ0 SP0
  o[1] = {_mm_unpackhi_pi32(qs_lo, _mm_slli_si64(pq_hi, 32))};                          // QS1 PQ2
  o[2] = {_mm_unpackhi_pi32(_mm_slli_si64(sp_hi, 32), qs_hi)};                          // SP2 QS3
}
inline void interleave_pqs(v128 P_, v128 Q_, v128 S_, v128 (&o)[3]) {
  const __m128i P = P_.m, Q = Q_.m, S = S_.m;
  const __m128i lo = _mm_set1_epi32(0xffff), hi = _mm_slli_epi32(lo, 16);
  // Dword m of A, B, C: P[2m] Q[2m], S[2m] P[2m + 1], Q[2m + 1] S[2m + 1]; the output is
  // A0 B0 C0 A1 | B1 C1 A2 B2 | C2 A3 B3 C3. Masks rather than unpacks form A, B and C,
  // sparing the shuffle units that the arithmetic before keeps busy; six shuffles follow.
  const __m128 A = _mm_castsi128_ps(_mm_or_si128(_mm_and_si128(P, lo), _mm_slli_epi32(Q, 16)));
  const __m128 B = _mm_castsi128_ps(_mm_or_si128(_mm_and_si128(S, lo), _mm_and_si128(P, hi)));
  const __m128 C = _mm_castsi128_ps(_mm_or_si128(_mm_srli_epi32(Q, 16), _mm_and_si128(S, hi)));
  const __m128 ab = _mm_shuffle_ps(A, B, _MM_SHUFFLE(2, 0, 2, 0));  // A0 A2 B0 B2
  const __m128 ca = _mm_shuffle_ps(C, A, _MM_SHUFFLE(3, 1, 2, 0));  // C0 C2 A1 A3
  const __m128 bc = _mm_shuffle_ps(B, C, _MM_SHUFFLE(3, 1, 3, 1));  // B1 B3 C1 C3
  o[0] = {_mm_castps_si128(_mm_shuffle_ps(ab, ca, _MM_SHUFFLE(2, 0, 2, 0)))};
  o[1] = {_mm_castps_si128(_mm_shuffle_ps(bc, ab, _MM_SHUFFLE(3, 1, 2, 0)))};
  o[2] = {_mm_castps_si128(_mm_shuffle_ps(ca, bc, _MM_SHUFFLE(3, 1, 3, 1)))};
}
// The same stored as 3 x bytes bytes at p.
inline void store_bgr24_words(void* p, v64 P, v64 Q, v64 S) {
  v64 o[3];
  interleave_pqs(P, Q, S, o);
  uint8_t* q = static_cast<uint8_t*>(p);
  store(q, o[0]), store(q + 8, o[1]), store(q + 16, o[2]);
}
inline void store_bgr24_words(void* p, v128 P, v128 Q, v128 S) {
  v128 o[3];
  interleave_pqs(P, Q, S, o);
  uint8_t* q = static_cast<uint8_t*>(p);
  store(q, o[0]), store(q + 16, o[1]), store(q + 32, o[2]);
}
// From the pixels' bytes b, g and r.
template <class V>
inline void interleave_bgr24(V b, V g, V r, V (&o)[3]) {
  const V e = set1_i16<V>(0x00ff);
  const V P = or_(and_(b, e), slli16<8>(g));
  const V Q = or_(and_(r, e), andnot(e, b));
  const V S = or_(srli16<8>(g), andnot(e, r));
  interleave_pqs(P, Q, S, o);
}
// From the words of the even pixels (be, ge, re) and of the odd ones (bo, go, ro), each
// saturated to a byte here.
template <class V>
inline void interleave_bgr24_words(V be, V bo, V ge, V go, V re, V ro, V (&o)[3]) {
  const V x = packus16(be, go), y = packus16(ge, ro), z = packus16(re, bo);
  interleave_pqs(unpacklo8(x, y), unpacklo8(z, shr_bytes<V::bytes / 2>(z)), unpackhi8(x, y), o);
}
// The bytes of b, g, r and a zero byte per pixel, 4 x bytes bytes b0 g0 r0 0 b1 g1 r1 0
// ..., in four vectors.
template <class V>
inline void interleave_bgr0(V b, V g, V r, V (&o)[4]) {
  const V bg_lo = unpacklo8(b, g), bg_hi = unpackhi8(b, g);
  const V r0_lo = unpacklo8(r, zero<V>()), r0_hi = unpackhi8(r, zero<V>());
  o[0] = unpacklo16(bg_lo, r0_lo), o[1] = unpackhi16(bg_lo, r0_lo);
  o[2] = unpacklo16(bg_hi, r0_hi), o[3] = unpackhi16(bg_hi, r0_hi);
}
// The same from the words B G (bytes) and R of the even pixels (bg_e, r_e) and of the odd
// ones (bg_o, r_o).
template <class V>
inline void interleave_bgr0_pairs(V bg_e, V r_e, V bg_o, V r_o, V (&o)[4]) {
  const V e_lo = unpacklo16(bg_e, r_e), e_hi = unpackhi16(bg_e, r_e);  // pixels 0, 2, 4 ...
  const V o_lo = unpacklo16(bg_o, r_o), o_hi = unpackhi16(bg_o, r_o);  // pixels 1, 3, 5 ...
  o[0] = unpacklo32(e_lo, o_lo), o[1] = unpackhi32(e_lo, o_lo);
  o[2] = unpacklo32(e_hi, o_hi), o[3] = unpackhi32(e_hi, o_hi);
}
// The same from the words of the even and of the odd pixels, each saturated to a byte.
template <class V>
inline void interleave_bgr0_words(V be, V bo, V ge, V go, V re, V ro, V (&o)[4]) {
  const V bb = packus16(be, bo), gg = packus16(ge, go), rr = packus16(re, ro);
  interleave_bgr0_pairs(unpacklo8(bb, gg), unpacklo8(rr, zero<V>()), unpackhi8(bb, gg),
                        unpackhi8(rr, zero<V>()), o);
}

// Splits 3 x bytes bytes of 12-byte units (luma at unit bytes 0, 2, 4, 6 and 8 .. 11,
// chroma at 1, 3, 5, 7) into the luma of the first and of the second half of the pixels
// and the chroma bytes in unit order.
inline void split_yyyy(v64 a, v64 b, v64 c, v64& luma0, v64& luma1, v64& chroma) {
  const v64 m = set1_i16<v64>(0x00ff);
  const v64 head1 = bytes_after<4>(b, c);  // the first eight bytes of the second unit
  const v64 heads = packus16(and_(a, m), and_(head1, m));
  luma0 = unpacklo32(heads, b);
  luma1 = unpacklo32(shr_bytes<4>(heads), shr_bytes<4>(c));
  chroma = packus16(srli16<8>(a), srli16<8>(head1));
}
inline void split_yyyy(v128 a, v128 b, v128 c, v128& luma0, v128& luma1, v128& chroma) {
  const __m128i m = _mm_set1_epi16(0x00ff);
  // The first eight bytes of units 0 and 1, and of units 2 and 3.
  const __m128i h01 = _mm_unpacklo_epi64(a.m, _mm_or_si128(_mm_srli_si128(a.m, 12), _mm_slli_si128(b.m, 4)));
  const __m128i h23 = _mm_unpackhi_epi64(b.m, _mm_slli_si128(c.m, 4));
  const __m128i heads = _mm_packus_epi16(_mm_and_si128(h01, m), _mm_and_si128(h23, m));
  // The last four bytes of the four units.
  const __m128i t01 = _mm_unpacklo_epi32(_mm_srli_si128(a.m, 8), _mm_srli_si128(b.m, 4));
  const __m128i t23 = _mm_unpacklo_epi32(c.m, _mm_srli_si128(c.m, 12));
  const __m128i tails = _mm_unpacklo_epi64(t01, t23);
  luma0 = {_mm_unpacklo_epi32(heads, tails)};
  luma1 = {_mm_unpackhi_epi32(heads, tails)};
  chroma = {_mm_packus_epi16(_mm_srli_epi16(h01, 8), _mm_srli_epi16(h23, 8))};
}

}  // namespace orvelin::simd
