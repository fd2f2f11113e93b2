// The last group of a row that a path's vector step does not close: the step runs on a
// small staging buffer, and only the bytes that belong to the row are copied out, so that
// the path never reads or writes past the row.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace orvelin::simd {

template <int N>
struct staged {
  alignas(16) uint8_t bytes[N];

  // The group's input: the n bytes the row still has at p, the rest zero.
  template <int n>
  void fill_from(const uint8_t* p) {
    static_assert(n > 0 && n <= N, "staged input");
    std::memcpy(bytes, p, n);
    std::memset(bytes + n, 0, N - n);
  }
  // The group's output: n bytes from byte `from` on to dst. A size known when compiling
  // keeps the copy a plain load and store.
  template <int n>
  void copy_to(uint8_t* dst, std::ptrdiff_t from) const {
    static_assert(n > 0 && n <= N, "staged output");
    std::memcpy(dst, bytes + from, n);
  }
  void copy_to(uint8_t* dst, std::ptrdiff_t from, std::ptrdiff_t n) const {
    std::memcpy(dst, bytes + from, static_cast<std::size_t>(n));
  }
};

}  // namespace orvelin::simd
