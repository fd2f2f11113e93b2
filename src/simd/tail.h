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
  void fill_from(const uint8_t* p, std::ptrdiff_t n) {
    std::memcpy(bytes, p, static_cast<std::size_t>(n));
    std::memset(bytes + n, 0, static_cast<std::size_t>(N - n));
  }
  // The group's output: byte i belongs at position at + i of a row of row_bytes bytes
  // (at may be negative where a mirrored row ends with the group).
  void copy_inside(uint8_t* row, std::ptrdiff_t row_bytes, std::ptrdiff_t at) const {
    const std::ptrdiff_t lo = at > 0 ? at : 0;
    const std::ptrdiff_t hi = at + N < row_bytes ? at + N : row_bytes;
    if (hi > lo) std::memcpy(row + lo, bytes + (lo - at), static_cast<std::size_t>(hi - lo));
  }
};

}  // namespace orvelin::simd
