// The Bayer output families as the differential harness sees them: one row per family,
// giving its drivers, their eligibility, the layout of its output buffer, its oracle and
// the hand-made cases of its path choice. A new family is a row of bayer_families().
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/core.h"
#include "core/drivers.h"
#include "oracle/bayer.h"
#include "orvelin/orvelin.h"
#include "p3/kernels.h"
#include "sse2/kernels.h"

namespace bayer_test {

// A driver as the dispatcher calls it: the whole output buffer at dst.
using family_driver = uint8_t (*)(ppl_context* c, uint8_t* src, uint8_t* dst);

// One region of the output buffer, for the messages that locate a wrong byte.
struct out_plane {
  std::string name;
  size_t offset = 0, size = 0;
  int row_bytes = 1;
};

// The oracle's frame: what every family shares, and the output buffer as the
// converter leaves it (written[i] is 1 where it writes, 0 where the byte keeps its value).
struct family_model {
  oracle::BayerFrame frame;
  std::vector<uint8_t> bytes, written;
};

// Whether the dispatcher sends a frame to the 16-pixel path (quality 3, buffers at
// 16-byte boundaries unless misaligned by `misalign`).
struct path_case {
  int w, h, mode;
  size_t misalign;
  bool sse2;
};

struct bayer_family {
  const char* name;  // of the test instances
  family_driver p3, sse2;
  // The 16-pixel driver's own test on the buffers the dispatcher would pass.
  bool (*sse2_eligible)(const ppl_context* c, const uint8_t* src, uint8_t* dst);
  std::vector<out_plane> (*layout)(const ppl_context* c);  // for the context's geometry
  // The oracle on the path's controls; false when it refuses them.
  bool (*model)(const oracle::BayerControls& m, const uint8_t* raw, family_model* out);
  // The exported dispatcher, and a replacement of the family's driver table entry by
  // doubles that count the calls of each path (see count_paths below).
  uint8_t (*process)(ppl_context* c, uint8_t* src, uint8_t* dst, uint32_t w, uint32_t h);
  void (*count_paths)();
  std::vector<path_case> path_cases;
  // More than this many frames of the sweep over every width go to the 16-pixel path.
  int sse2_sweep_frames;
};

inline size_t out_size(const bayer_family& f, const ppl_context* c) {
  const std::vector<out_plane> planes = f.layout(c);
  return planes.back().offset + planes.back().size;
}

// ---- counting doubles for a driver table entry ---------------------------------------------

struct path_calls {
  int p3 = 0, sse2 = 0;
};
inline path_calls calls;

// One set of doubles per driver signature; they forward to the drivers they replace.
template <class... A>
struct counting {
  static inline uint8_t (*p3)(A...) = nullptr;
  static inline uint8_t (*sse2)(A...) = nullptr;
  static uint8_t count_p3(A... a) {
    ++calls.p3;
    return p3(a...);
  }
  static uint8_t count_sse2(A... a) {
    ++calls.sse2;
    return sse2(a...);
  }
};

// Until ppl_drivers is restored, the entry's drivers count into `calls`.
template <class... A>
void count_paths(orvelin::driver_pair<uint8_t (*)(A...)>& entry) {
  counting<A...>::p3 = entry.p3;
  counting<A...>::sse2 = entry.sse2;
  entry.p3 = counting<A...>::count_p3;
  entry.sse2 = counting<A...>::count_sse2;
}

// A family's eligibility test on the pointers the dispatcher would pass it.
template <bool (*Eligible)(const ppl_context*, const orvelin::frame_ptrs&)>
bool eligible_on(const ppl_context* c, const uint8_t* src, uint8_t* dst) {
  return Eligible(c, orvelin::frame_ptrs{{src, nullptr, nullptr}, 1, dst});
}

// ---- I420: Y, then U, then V ------------------------------------------------------------

inline uint8_t i420_p3(ppl_context* c, uint8_t* src, uint8_t* dst) {
  return orvelin::blrtoi420_p3(c, src, dst, dst + c->out_pixels);
}
inline uint8_t i420_sse2(ppl_context* c, uint8_t* src, uint8_t* dst) {
  return orvelin::blrtoi420_sse2(c, src, dst, dst + c->out_pixels);
}

inline std::vector<out_plane> i420_layout(const ppl_context* c) {
  const size_t y = static_cast<size_t>(c->out_pixels), uv = static_cast<size_t>(c->out_pixels_div4);
  const int cw = c->out_width / 2 > 0 ? c->out_width / 2 : 1;
  return {{"Y plane", 0, y, c->out_width}, {"U plane", y, uv, cw}, {"V plane", y + uv, uv, cw}};
}

inline bool i420_model(const oracle::BayerControls& m, const uint8_t* raw, family_model* out) {
  oracle::BayerOutput o;
  if (!oracle::bayer_to_i420(m, raw, &o)) return false;
  out->frame = o;
  out->bytes = o.y;
  out->bytes.insert(out->bytes.end(), o.u.begin(), o.u.end());
  out->bytes.insert(out->bytes.end(), o.v.begin(), o.v.end());
  out->written = o.y_written;
  out->written.insert(out->written.end(), o.u_written.begin(), o.u_written.end());
  out->written.insert(out->written.end(), o.v_written.begin(), o.v_written.end());
  return true;
}

// Every frame of whole 16-pixel blocks whose buffers are aligned runs on the 16-pixel
// path, whatever its mode and output width; and the family's own cases.
inline std::vector<path_case> whole_block_path_cases(std::vector<path_case> own = {}) {
  std::vector<path_case> cases = {
      {640, 480, 0, 0, true},   {640, 480, 1, 0, true},  {640, 480, 2, 0, true},
      {640, 480, -1, 0, true},  {720, 480, 0, 0, true},  {720, 480, 1, 0, true},
      {176, 144, 2, 0, true},   {352, 288, 1, 0, true},  {704, 480, 2, 0, true},
      {1280, 1024, 0, 0, true}, {360, 240, 0, 0, false}, {136, 24, -1, 0, false},
      {120, 24, 0, 0, false},   {640, 480, 0, 8, false},
  };
  cases.insert(cases.end(), own.begin(), own.end());
  return cases;
}

inline bayer_family i420_row() {
  return {"I420",
          i420_p3,
          i420_sse2,
          eligible_on<orvelin::blrtoi420_sse2_eligible>,
          i420_layout,
          i420_model,
          ppl_process_blrtoi420,
          [] { count_paths(orvelin::ppl_drivers.blrtoi420); },
          whole_block_path_cases({
              // Planes and chroma rows off the 16-byte boundary: U or V at 8 mod 16, and
              // 88-byte chroma rows.
              {128, 12, 2, 0, true},   {192, 26, 1, 0, true},   {176, 144, 0, 0, true},
              {640, 482, 0, 0, true},  {640, 486, 1, 0, true},  {144, 24, -1, 0, true},
          }),
          400};
}

// ---- YUYV and UYVY: one packed frame ---------------------------------------------------------

inline std::vector<out_plane> packed_layout(const ppl_context* c) {
  return {{"packed frame", 0, 2 * static_cast<size_t>(c->out_pixels), 2 * c->out_width}};
}

template <bool Uyvy>
bool packed_model(const oracle::BayerControls& m, const uint8_t* raw, family_model* out) {
  oracle::PackedOutput o;
  if (!oracle::bayer_to_packed(m, raw, Uyvy, &o)) return false;
  out->frame = o;
  out->bytes = o.bytes;
  out->written = o.written;
  return true;
}


// The YUYV row, or with Uyvy the UYVY one.
template <bool Uyvy>
bayer_family packed_row() {
  using namespace orvelin;
  return {Uyvy ? "UYVY" : "YUYV",
          Uyvy ? blrtouyvy_p3 : blrtoyuyv_p3,
          Uyvy ? blrtouyvy_sse2 : blrtoyuyv_sse2,
          Uyvy ? eligible_on<blrtouyvy_sse2_eligible> : eligible_on<blrtoyuyv_sse2_eligible>,
          packed_layout,
          packed_model<Uyvy>,
          Uyvy ? ppl_process_blrtouyvy : ppl_process_blrtoyuyv,
          [] { count_paths(Uyvy ? ppl_drivers.blrtouyvy : ppl_drivers.blrtoyuyv); },
          whole_block_path_cases(),
          1100};
}
inline bayer_family yuyv_row() { return packed_row<false>(); }
inline bayer_family uyvy_row() { return packed_row<true>(); }

// ---- RGB24 and RGB32: one frame of packed pixels, bottom-up ---------------------------------

template <int Bpp>
inline std::vector<out_plane> rgb_layout(const ppl_context* c) {
  return {{Bpp == 3 ? "RGB24" : "RGB32", 0, size_t{Bpp} * static_cast<size_t>(c->out_pixels),
           Bpp * c->out_width}};
}

template <int Bpp>
inline bool rgb_model(const oracle::BayerControls& m, const uint8_t* raw, family_model* out) {
  oracle::RgbOutput o;
  if (!oracle::bayer_to_rgb(m, Bpp, raw, &o)) return false;
  out->frame = o;
  out->bytes = o.bytes;
  out->written = o.written;
  return true;
}

// As for the packed families: whole 16-pixel blocks on aligned buffers, whatever the row.
inline std::vector<path_case> rgb_path_cases() {
  return {
      {640, 480, 0, 0, true},   {640, 480, 1, 0, true},  {640, 480, 2, 0, true},
      {640, 480, -1, 0, true},  {720, 480, 0, 0, true},  {720, 480, 1, 0, true},
      {176, 144, 2, 0, true},   {656, 24, 1, 0, true},   {128, 12, 2, 0, true},
      {1280, 1024, 0, 0, true}, {136, 24, 0, 0, false},  {360, 240, 1, 0, false},
      {120, 24, -1, 0, false},  {640, 480, 0, 8, false}, {640, 480, 1, 4, false},
  };
}

// The RGB24 row (Bpp 3), or the RGB32 one (4).
template <int Bpp>
bayer_family rgb_row() {
  using namespace orvelin;
  constexpr bool rgb24 = Bpp == 3;
  return {rgb24 ? "RGB24" : "RGB32",
          rgb24 ? blrtorgb24_p3 : blrtorgb32_p3,
          rgb24 ? blrtorgb24_sse2 : blrtorgb32_sse2,
          rgb24 ? eligible_on<blrtorgb24_sse2_eligible> : eligible_on<blrtorgb32_sse2_eligible>,
          rgb_layout<Bpp>,
          rgb_model<Bpp>,
          rgb24 ? ppl_process_blrtorgb24 : ppl_process_blrtorgb32,
          [] { count_paths(rgb24 ? ppl_drivers.blrtorgb24 : ppl_drivers.blrtorgb32); },
          rgb_path_cases(),
          1000};
}
inline bayer_family rgb24_row() { return rgb_row<3>(); }
inline bayer_family rgb32_row() { return rgb_row<4>(); }

inline const std::vector<bayer_family>& bayer_families() {
  static const std::vector<bayer_family> table = {i420_row(), yuyv_row(), uyvy_row(), rgb24_row(),
                                                  rgb32_row()};
  return table;
}

}  // namespace bayer_test
