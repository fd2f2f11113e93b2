// A fuzz target over the whole public API. Each input is a program: the processor to fake,
// then a sequence of calls (contexts claimed and freed, geometry, controls and their
// resets, floating-point saves made to fail, statistics read, frames converted), each
// with its arguments and, for a frame, its size, buffer alignment and source bytes. Every
// call's result is checked against the library's contract:
//
// - a refused setter or geometry call changes nothing in the context; an accepted one
//   stores what it was given; the stored geometry always follows its own rules;
// - a context from ppl_init or ppl_reset_all_controls holds every default;
// - a frame of a size the geometry refuses returns 0, writes nothing and counts nothing;
//   the substitute frame of a converter that cannot run its vector code is exact, and is
//   written only for sizes within the largest frames (input 1280 x 1024, output
//   2560 x 2048, no side 0): beyond them nothing is;
// - a null context is refused by every entry point (0, or a null pointer) but the grid
//   size, which never reads it and answers 48, and changes no context; a converter
//   given a null buffer (a _no_motion converter: other than its previous field, which
//   it never reads) returns 0, writes nothing and counts nothing;
//   a null output pointer is not written and a null table not loaded;
// - no call writes or reads outside the buffers that the README's rules size, which sit
//   between guard zones (poisoned under AddressSanitizer, and checked byte by byte);
// - an accepted frame counts one frame; a result of 0 writes nothing (except the plain
//   frames of qualities 4 and 5); the 8-pixel path gives the bytes of the 16-pixel path.
//
// A broken rule prints the call and aborts, which the fuzzer reports as a finding. The
// same checks replay saved inputs in the ordinary test suite (replay.cpp).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <vector>

#include "orvelin/orvelin.h"
#include "platform/cpuid.h"
#include "platform/test_hooks.h"
#include "../entry_points.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVELIN_FUZZ_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ORVELIN_FUZZ_ASAN 1
#endif
#ifdef ORVELIN_FUZZ_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

namespace hooks = orvelin::test_hooks;

// ---- reporting --------------------------------------------------------------------------
const char* g_call = "start";  // the call being checked, for the report
int g_step = 0;

// ORVELIN_FUZZ_TRACE prints every call with its result.
const bool g_trace = std::getenv("ORVELIN_FUZZ_TRACE") != nullptr;
void trace(const char* what, int result) {
  if (g_trace) std::fprintf(stderr, "step %d: %s -> %d\n", g_step, what, result);
}

[[noreturn]] void broken(const char* rule, int line) {
  std::fprintf(stderr, "orvelin fuzz: contract broken at step %d (%s): %s [line %d]\n", g_step,
               g_call, rule, line);
  std::abort();
}
#define EXPECT(cond)                      \
  do {                                    \
    if (!(cond)) broken(#cond, __LINE__); \
  } while (0)

// The byte loops of the checks are not traced for coverage: the library's branches guide
// the fuzzer, and tracing every byte compared would cost most of its time. Kept out of
// line, since an inlined copy would be traced as part of its caller.
#if defined(__clang__)
#define UNTRACED __attribute__((no_sanitize("coverage"), noinline))
#else
#define UNTRACED
#endif

// Byte ranges that may be empty (and then have no address).
bool same_bytes(const void* a, const void* b, size_t n) {
  return n == 0 || std::memcmp(a, b, n) == 0;
}
void copy_bytes(void* to, const void* from, size_t n) {
  if (n) std::memcpy(to, from, n);
}
UNTRACED bool all_bytes(const uint8_t* p, uint64_t from, uint64_t to, uint8_t v) {
  for (uint64_t i = from; i < to; ++i)
    if (p[i] != v) return false;
  return true;
}

// ---- the input --------------------------------------------------------------------------
class input {
 public:
  input(const uint8_t* d, size_t n) : d_(d), n_(n) {}
  bool done() const { return i_ >= n_; }
  uint8_t u8() { return i_ < n_ ? d_[i_++] : 0; }
  uint16_t u16() {
    const uint16_t lo = u8();
    return static_cast<uint16_t>(lo | u8() << 8);
  }
  uint32_t u32() {
    const uint32_t lo = u16();
    return lo | uint32_t{u16()} << 16;
  }
  int32_t i32() { return static_cast<int32_t>(u32()); }
  uint32_t below(uint32_t n) { return u8() % n; }
  bool flag() { return u8() & 1; }

 private:
  const uint8_t* d_;
  size_t n_;
  size_t i_ = 0;
};

// Source bytes: noise from a small generator seeded by the input, a flat level, hard
// edges or ramps. A pattern of a few kilobytes is laid again and again, so that a short
// input still fills a large frame and filling stays cheap beside converting.
UNTRACED void fill_source(uint8_t* p, size_t n, input& in) {
  const uint8_t kind = in.u8() % 4;
  uint32_t s = in.u32() | 1;
  const uint8_t v = in.u8();
  uint8_t pattern[4093];  // a prime: rows of common widths do not repeat it in step
  const size_t len = std::min(n, sizeof pattern);
  for (size_t i = 0, run = 1 + v % 7, left = run, on = 0; i < len; ++i) {
    switch (kind) {
      case 0:
        s ^= s << 13, s ^= s >> 17, s ^= s << 5;
        pattern[i] = static_cast<uint8_t>(s >> 24);
        break;
      case 1: pattern[i] = v; break;
      case 2:
        pattern[i] = on ? 255 : 0;
        if (--left == 0) left = run, on ^= 1;
        break;
      default: pattern[i] = static_cast<uint8_t>(i * (1 + v % 5)); break;
    }
  }
  for (size_t at = 0; at < n; at += len) std::memcpy(p + at, pattern, std::min(len, n - at));
}

// ---- buffers ----------------------------------------------------------------------------
// Exactly n bytes at an offset from a 64-byte boundary, between guard zones that must
// stay untouched and, under AddressSanitizer, may not even be read. The storage is kept
// from call to call: frames of megabytes would otherwise cost more in fresh pages than
// in converting.
class buffer {
 public:
  static constexpr size_t guard = 64;
  static constexpr uint8_t guard_fill = 0xC3;
  buffer(std::vector<uint8_t>& store, size_t n, size_t offset) : n_(n), store_(store) {
    store_.assign(n + 2 * guard + 128, guard_fill);
    uintptr_t base = reinterpret_cast<uintptr_t>(store_.data()) + guard;
    data_ = reinterpret_cast<uint8_t*>((base + 63) / 64 * 64 + offset);
  }
  ~buffer() { open(); }
  buffer(const buffer&) = delete;
  buffer& operator=(const buffer&) = delete;
  uint8_t* data() { return data_; }
  size_t size() const { return n_; }
  void close() {
#ifdef ORVELIN_FUZZ_ASAN
    ASAN_POISON_MEMORY_REGION(data_ - guard, guard);
    ASAN_POISON_MEMORY_REGION(data_ + n_, guard);
#endif
  }
  void open() {
#ifdef ORVELIN_FUZZ_ASAN
    ASAN_UNPOISON_MEMORY_REGION(data_ - guard, guard);
    ASAN_UNPOISON_MEMORY_REGION(data_ + n_, guard);
#endif
  }
  UNTRACED bool guards_intact() {
    open();
    for (size_t i = 1; i <= guard; ++i)
      if (data_[-static_cast<std::ptrdiff_t>(i)] != guard_fill || data_[n_ + i - 1] != guard_fill)
        return false;
    return true;
  }

 private:
  size_t n_;
  std::vector<uint8_t>& store_;
  uint8_t* data_;
};

// ---- processors -------------------------------------------------------------------------
enum class cpu { host, no_sse2, mmx_only };

void install_cpu(cpu k) {
  hooks::cpuid_remove_fake();
  if (k == cpu::host) return;
  constexpr uint32_t tsc = 1u << 4, mmx = 1u << 23, sse = 1u << 25;
  uint32_t v[3];
  std::memcpy(v, "GenuineIntel", 12);
  static hooks::fake_leaf leaves[2];
  leaves[0] = {0, {1, v[0], v[2], v[1]}};
  leaves[1] = {1, {0, 0, 0, k == cpu::no_sse2 ? tsc | mmx | sse : tsc | mmx}};
  hooks::cpuid_install_fake(leaves, 2);
}

// ---- the geometry's rules, as the README and the header state them --------------------
constexpr uint64_t max_out_width = 2560, max_out_height = 2048;

bool input_size_ok(uint64_t w, uint64_t h) {
  return w >= 64 && w <= 1280 && w % 8 == 0 && h >= 12 && h <= 1024 && h % 2 == 0;
}

struct dims {
  uint64_t w, h;
};
dims output_of(uint64_t w, uint64_t h, int32_t mode, int64_t top, int64_t bottom) {
  if (mode < 0) return {2 * w, 2 * h + top + bottom};
  return {w >> mode, (h >> mode) + top + bottom};
}
bool output_fits(dims o) { return o.w <= max_out_width && o.h <= max_out_height; }

// The sizes a substitute frame is written for: within the largest frames, no side 0.
bool substitute_size(uint64_t w, uint64_t h, uint64_t max_w, uint64_t max_h) {
  return w > 0 && h > 0 && w <= max_w && h <= max_h;
}

struct pair_row {
  uint32_t iw, ih, ow, oh;
  uint32_t oh_max;  // above oh: any height up to this one
};
// The size pairs of ppl_new_frame_sizes.
const pair_row pair_table[] = {
    {320, 240, 320, 240, 240},  {320, 240, 160, 120, 120},  {480, 480, 480, 480, 480},
    {480, 480, 480, 576, 576},  {480, 576, 480, 576, 576},  {640, 480, 640, 480, 480},
    {640, 480, 320, 240, 240},  {640, 480, 160, 120, 120},  {640, 480, 1280, 960, 960},
    {704, 480, 704, 480, 1024}, {704, 576, 704, 576, 1024}, {704, 480, 352, 240, 1024},
    {704, 576, 352, 288, 1024}, {704, 480, 176, 120, 1024}, {704, 576, 176, 144, 1024},
    {720, 480, 720, 480, 1024}, {720, 576, 720, 576, 1024}, {1280, 1024, 1280, 1024, 1024},
};
bool pair_listed(uint32_t iw, uint32_t ih, uint32_t ow, uint32_t oh) {
  for (const pair_row& r : pair_table)
    if (r.iw == iw && r.ih == ih && r.ow == ow && oh >= r.oh && oh <= r.oh_max) return true;
  return false;
}

// ---- converters ------------------------------------------------------------------------
enum class family { bayer, prog, intl };
enum class format { i420, yuyv, uyvy, rgb24, rgb32 };
enum class source { bayer, packed, yuyvyyyy, rgb24 };
using bayer_fn = uint8_t (*)(PPL_BAYER_ARGS);
using prog_fn = uint8_t (*)(PPL_PROG_ARGS);
using intl_fn = uint8_t (*)(PPL_INTL_ARGS);

struct converter {
  const char* name;
  family fam;
  bool exported;  // the guarded converter, else its dispatcher
  int32_t mode;   // the mode a Bayer converter's name sets
  format out;
  source in;
  bayer_fn bayer;
  prog_fn prog;
  intl_fn intl;
  bool reads_prev;  // interlaced with the motion test
};

#define BAYER(name, mode, out) \
  { #name, family::bayer, true, mode, format::out, source::bayer, name, nullptr, nullptr, false }
#define BAYER_DISPATCH(name, out) \
  { #name, family::bayer, false, 0, format::out, source::bayer, name, nullptr, nullptr, false }
#define PROG(name, exp, out, in) \
  { #name, family::prog, exp, 0, format::out, source::in, nullptr, name, nullptr, false }
#define INTL(name, exp, out, motion) \
  { #name, family::intl, exp, 0, format::out, source::packed, nullptr, nullptr, name, motion }
const converter converters[] = {
    BAYER(BaylorToI420MMX, 0, i420),
    BAYER(BaylorToI420MMX_deci_2_1, 1, i420),
    BAYER(BaylorToI420MMX_intp_1_2, -1, i420),
    BAYER(BaylorToYUYVMMX, 0, yuyv),
    BAYER(BaylorToYUYVMMX_deci_2_1, 1, yuyv),
    BAYER(BaylorToYUYVMMX_intp_1_2, -1, yuyv),
    BAYER(BaylorToUYVYMMX, 0, uyvy),
    BAYER(BaylorToUYVYMMX_deci_2_1, 1, uyvy),
    BAYER(BaylorToUYVYMMX_intp_1_2, -1, uyvy),
    BAYER(BaylorToRGB24MMX, 0, rgb24),
    BAYER(BaylorToRGB24MMX_deci_2_1, 1, rgb24),
    BAYER(BaylorToRGB24MMX_intp_1_2, -1, rgb24),
    BAYER(BaylorToRGB32MMX, 0, rgb32),
    BAYER(BaylorToRGB32MMX_deci_2_1, 1, rgb32),
    BAYER(BaylorToRGB32MMX_intp_1_2, -1, rgb32),
    BAYER_DISPATCH(ppl_process_blrtoi420, i420),
    BAYER_DISPATCH(ppl_process_blrtoyuyv, yuyv),
    BAYER_DISPATCH(ppl_process_blrtouyvy, uyvy),
    BAYER_DISPATCH(ppl_process_blrtorgb24, rgb24),
    BAYER_DISPATCH(ppl_process_blrtorgb32, rgb32),
    PROG(YUYVToI420MMX, true, i420, packed),
    PROG(UYVYToI420MMX, true, i420, packed),
    PROG(YUYVToRGB24MMX, true, rgb24, packed),
    PROG(UYVYToRGB24MMX, true, rgb24, packed),
    PROG(YUYVYYYYToI420MMX, true, i420, yuyvyyyy),
    PROG(UYVYYYYYToI420MMX, true, i420, yuyvyyyy),
    PROG(RGB24ToRGB32MMX, true, rgb32, rgb24),
    PROG(ppl_process_yuyvtoi420, false, i420, packed),
    PROG(ppl_process_uyvytoi420, false, i420, packed),
    PROG(ppl_process_yuyvtorgb24, false, rgb24, packed),
    PROG(ppl_process_uyvytorgb24, false, rgb24, packed),
    PROG(ppl_process_yuyvyyyytoi420, false, i420, yuyvyyyy),
    PROG(ppl_process_uyvyyyyytoi420, false, i420, yuyvyyyy),
    PROG(ppl_process_rgb24torgb32, false, rgb32, rgb24),
    INTL(IntlYUYVToYUYVMMX, true, yuyv, true),
    INTL(IntlYUYVToYUYVMMX_no_motion, true, yuyv, false),
    INTL(IntlUYVYToUYVYMMX, true, uyvy, true),
    INTL(IntlUYVYToUYVYMMX_no_motion, true, uyvy, false),
    INTL(IntlUYVYToYUYVMMX, true, yuyv, true),
    INTL(IntlUYVYToYUYVMMX_no_motion, true, yuyv, false),
    INTL(IntlYUYVToI420MMX, true, i420, true),
    INTL(IntlYUYVToI420MMX_no_motion, true, i420, false),
    INTL(IntlUYVYToI420MMX, true, i420, true),
    INTL(IntlUYVYToI420MMX_no_motion, true, i420, false),
    INTL(IntlYUYVToRGB24MMX, true, rgb24, true),
    INTL(IntlYUYVToRGB24MMX_no_motion, true, rgb24, false),
    INTL(IntlUYVYToRGB24MMX, true, rgb24, true),
    INTL(IntlUYVYToRGB24MMX_no_motion, true, rgb24, false),
    INTL(ppl_process_intlyuyvtoyuyv, false, yuyv, true),
    INTL(ppl_process_intluyvytouyvy, false, uyvy, true),
    INTL(ppl_process_intlyuyvtoi420, false, i420, true),
    INTL(ppl_process_intluyvytoi420, false, i420, true),
    INTL(ppl_process_intlyuyvtorgb24, false, rgb24, true),
    INTL(ppl_process_intluyvytorgb24, false, rgb24, true),
};
#undef BAYER
#undef BAYER_DISPATCH
#undef PROG
#undef INTL
constexpr size_t n_converters = sizeof converters / sizeof converters[0];

// ---- entry points given a null context ------------------------------------------------
// An argument: a value from the input, or for a pointer a scratch buffer or null.
template <class T>
T null_call_arg(input& in, uint8_t* scratch) {
  if constexpr (std::is_pointer_v<T>)
    return in.flag() ? reinterpret_cast<T>(scratch) : nullptr;
  else
    return static_cast<T>(in.u32());
}
// Calls f with a null context; true when it refuses: a result of 0 or a null pointer
// (without a result, returning is all there is to see here).
template <class R, class... A>
bool refuses_null_context(R (*f)(ppl_context*, A...), input& in,
                          [[maybe_unused]] uint8_t* scratch) {
  std::tuple<A...> args{null_call_arg<A>(in, scratch)...};  // read in order
  auto call = [f](A... a) { return f(nullptr, a...); };
  if constexpr (std::is_void_v<R>) {
    std::apply(call, args);
    return true;
  } else {
    return std::apply(call, args) == R{};
  }
}
// True when an entry point gives a null context its answer: a refusal, but for the call
// below.
template <auto F>
bool answers_null_context(input& in, uint8_t* scratch) {
  return refuses_null_context(F, in, scratch);
}
// The grid's size for any context: 48, with 8 and 6 written through the pointers asked for.
bool grid_size_answered(ppl_context* c, bool want_cols, bool want_rows) {
  uint32_t cols = 0, rows = 0;
  return ppl_n_sub_windows(c, want_cols ? &cols : nullptr, want_rows ? &rows : nullptr) == 48 &&
         cols == (want_cols ? 8u : 0u) && rows == (want_rows ? 6u : 0u);
}
// The grid's size is not read from the context, so a null one gets it too, through the
// output pointers given (read from the input as for any other entry point).
template <>
bool answers_null_context<ppl_n_sub_windows>(input& in, uint8_t*) {
  const bool want_cols = in.flag();
  const bool want_rows = in.flag();
  return grid_size_answered(nullptr, want_cols, want_rows);
}
struct null_entry {
  const char* name;
  bool (*answers)(input&, uint8_t*);
};
#define NULL_ENTRY(fn) null_entry{#fn, answers_null_context<fn>},
const null_entry null_entries[] = {ORVELIN_CONTEXT_ENTRY_POINTS(NULL_ENTRY)};
#undef NULL_ENTRY
constexpr size_t n_null_entries = sizeof null_entries / sizeof null_entries[0];

// What the run saw, printed at exit when ORVELIN_FUZZ_SUMMARY is set.
struct tally {
  uint64_t calls, refused, substitutes, converted, compared, nulls;
};
tally tallies[n_converters];
uint64_t null_context_calls = 0;
struct summary_printer {
  ~summary_printer() {
    if (!std::getenv("ORVELIN_FUZZ_SUMMARY")) return;
    std::fprintf(stderr, "%-36s %10s %10s %10s %10s %10s %10s\n", "converter", "calls",
                 "refused", "substitute", "converted", "compared", "null arg");
    for (size_t i = 0; i < n_converters; ++i)
      std::fprintf(stderr, "%-36s %10llu %10llu %10llu %10llu %10llu %10llu\n", converters[i].name,
                   static_cast<unsigned long long>(tallies[i].calls),
                   static_cast<unsigned long long>(tallies[i].refused),
                   static_cast<unsigned long long>(tallies[i].substitutes),
                   static_cast<unsigned long long>(tallies[i].converted),
                   static_cast<unsigned long long>(tallies[i].compared),
                   static_cast<unsigned long long>(tallies[i].nulls));
    std::fprintf(stderr, "entry points given a null context: %llu\n",
                 static_cast<unsigned long long>(null_context_calls));
  }
} summary;

uint64_t frame_bytes(format f, uint64_t pixels) {
  switch (f) {
    case format::i420: return pixels + pixels / 2;
    case format::yuyv:
    case format::uyvy: return 2 * pixels;
    case format::rgb24: return 3 * pixels;
    default: return 4 * pixels;
  }
}

// ---- the session: the module, the contexts held and the saves made to fail ------------
class session {
 public:
  explicit session(input& in) : in_(in) {
    hooks::fp_fail_all_saves(false);
    hooks::fp_fail_save_at(0);
    kind_ = static_cast<cpu>(in_.u8() % 3);
    install_cpu(kind_);
    driver_entry(nullptr, nullptr);
  }
  ~session() {
    hooks::fp_fail_all_saves(false);
    hooks::fp_fail_save_at(0);
    hooks::cpuid_remove_fake();
  }

  void step() {
    const uint8_t op = in_.u8();
    // The top sixteenth of the byte: an entry point given a null context.
    if (op >= 0xF0) {
      null_context();
    } else {
      switch (op % 16) {
        case 0: claim(); break;
        case 1: release(); break;
        case 2: reset_all(); break;
        case 3: new_frame_size(); break;
        case 4: set_decimation(); break;
        case 5: new_frame_sizes(); break;
        case 6: control(); break;
        case 7: control(); break;
        case 8: reset_one(); break;
        case 9: read_statistics(); break;
        case 10: fail_saves(); break;
        default: convert(); break;
      }
    }
    for (ppl_context* c : held_) check_geometry(c);
  }

 private:
  // ---- contexts ----
  ppl_context* pick() {
    if (held_.empty()) claim();
    return held_[in_.u8() % held_.size()];
  }
  void claim() {
    g_call = "ppl_init";
    ppl_context* c = ppl_init();
    if (held_.size() == 8) {
      EXPECT(c == nullptr);
      return;
    }
    trace("ppl_init", c != nullptr);
    EXPECT(c != nullptr);
    EXPECT(std::find(held_.begin(), held_.end(), c) == held_.end());
    held_.push_back(c);
    check_defaults(c);
  }
  void release() {
    if (held_.empty()) return;
    g_call = "ppl_free";
    const size_t i = in_.u8() % held_.size();
    EXPECT(ppl_free(held_[i]) == 1);
    held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  void reset_all() {
    ppl_context* c = pick();
    g_call = "ppl_reset_all_controls";
    const uint32_t sensor = ppl_sensor_type(c);
    EXPECT(ppl_reset_all_controls(c) == 1);
    EXPECT(ppl_sensor_type(c) == sensor);
    check_defaults(c);
  }

  // ---- null contexts ----
  // Any entry point, its other arguments from the input and its pointers at a scratch
  // buffer or null: it refuses (the grid size answers), and neither a context nor the
  // scratch bytes change.
  void null_context() {
    const null_entry& e = null_entries[in_.u8() % n_null_entries];
    g_call = e.name;
    buffer scratch(stores_[0], 4096, 0);
    std::memset(scratch.data(), 0x5A, scratch.size());
    std::vector<uint8_t>& held_before = copies_[0];
    held_before.resize(held_.size() * sizeof(ppl_context));
    for (size_t i = 0; i < held_.size(); ++i)
      std::memcpy(held_before.data() + i * sizeof(ppl_context), static_cast<const void*>(held_[i]),
                  sizeof(ppl_context));
    scratch.close();
    const bool answered = e.answers(in_, scratch.data());
    ++null_context_calls;
    trace(e.name, answered);
    EXPECT(answered);
    EXPECT(scratch.guards_intact() && all_bytes(scratch.data(), 0, scratch.size(), 0x5A));
    for (size_t i = 0; i < held_.size(); ++i)
      EXPECT(std::memcmp(held_before.data() + i * sizeof(ppl_context),
                         static_cast<const void*>(held_[i]), sizeof(ppl_context)) == 0);
  }

  // ---- floating-point saves ----
  uint32_t saves_seen() const {
    const hooks::fp_counts n = hooks::fp_read_counts();
    return n.saves + n.failures;
  }
  uint32_t failures() const { return hooks::fp_read_counts().failures; }
  bool failure_pending() const {
    return fail_all_ || (arm_k_ != 0 && saves_seen() - arm_base_ < arm_k_);
  }
  void fail_saves() {
    const uint8_t v = in_.u8();
    if (v & 0x80) {
      fail_all_ = !fail_all_;
      hooks::fp_fail_all_saves(fail_all_);
    } else {
      arm_k_ = 1 + v % 6;
      arm_base_ = saves_seen();
      hooks::fp_fail_save_at(arm_k_);
    }
  }

  // ---- invariants ----
  static void check_defaults(ppl_context* c) {
    EXPECT(ppl_decimation(c) == 0);
    EXPECT(ppl_decimation_top_black_lines(c) == 0);
    EXPECT(ppl_decimation_bottom_black_lines(c) == 0);
    EXPECT(ppl_h_mirror(c) == 0 && ppl_v_mirror(c) == 0);
    EXPECT(ppl_quality(c) == 3);
    EXPECT(ppl_mean_collection(c) == 1 && ppl_P3_only(c) == 0);
    EXPECT(ppl_nf88_r_gain(c) == 256 && ppl_nf88_g_gain(c) == 256 && ppl_nf88_b_gain(c) == 256);
    EXPECT(ppl_r_delta(c) == 0 && ppl_g_delta(c) == 0 && ppl_b_delta(c) == 0);
    EXPECT(ppl_nf88_quals_r_gain(c) == 256 && ppl_nf88_quals_b_gain(c) == 256);
    int32_t m[9];
    ppl_sensor_matrix(c, m);
    for (int i = 0; i < 9; ++i) EXPECT(m[i] == (i % 4 == 0 ? 256 : 0));
    EXPECT(ppl_qual_BmGb_min(c) == -25 && ppl_qual_GrmR_max(c) == 25);
    EXPECT(ppl_qual_BmGb_p_GrmR_min(c) == -30 && ppl_qual_BmGb_m_GrmR_max(c) == 30);
    EXPECT(ppl_qual_R_min(c) == 0 && ppl_qual_B_max(c) == 255);
    EXPECT(ppl_qAE_RGB_min(c) == 0 && ppl_qAE_RGB_max(c) == 255);
    EXPECT(ppl_edge_threshold(c) == 100 && ppl_nf88_edge_enhance_factor(c) == 32);
    EXPECT(ppl_intl_3T_threshold(c) == 50);
    EXPECT(ppl_nf88_sat(c) == 256 && ppl_hue_degree(c) == 0);
    EXPECT(ppl_nf20_12_gamma(c, nullptr, nullptr, nullptr) == 1843);
    for (int i = 0; i < 256; ++i)
      EXPECT(ppl_contrast_table(c)[i] == i && ppl_g_dekneel_table(c)[i] == i);
  }
  // The stored geometry: none (0 x 0), or an accepted size with the output it implies.
  static void check_geometry(const ppl_context* c) {
    EXPECT(c->decimation >= -1 && c->decimation <= 2);
    EXPECT(c->top_black_lines >= 0 && c->bottom_black_lines >= 0);
    if (c->in_width == 0) {
      EXPECT(c->in_height == 0);
    } else {
      EXPECT(
          input_size_ok(static_cast<uint64_t>(c->in_width), static_cast<uint64_t>(c->in_height)));
    }
    const dims o =
        output_of(static_cast<uint64_t>(c->in_width), static_cast<uint64_t>(c->in_height),
                  c->decimation, c->top_black_lines, c->bottom_black_lines);
    EXPECT(output_fits(o));
    EXPECT(static_cast<uint64_t>(c->out_width) == o.w &&
           static_cast<uint64_t>(c->out_height) == o.h);
    EXPECT(static_cast<uint64_t>(c->out_pixels) == o.w * o.h);
    EXPECT(c->out_pixels_div4 == c->out_pixels / 4 && c->out_width_div2 == c->out_width / 2);
    EXPECT(c->in_pixels == c->in_width * c->in_height);
  }

  // Runs a call that may refuse: refused means the context did not change at all.
  template <class Call>
  uint8_t refusable(ppl_context* c, const char* name, Call call) {
    g_call = name;
    snapshot_.resize(sizeof(ppl_context));
    std::memcpy(snapshot_.data(), static_cast<const void*>(c), sizeof(ppl_context));
    const uint8_t r = call();
    trace(name, r);
    EXPECT(r == 0 || r == 1);
    if (r == 0)
      EXPECT(std::memcmp(snapshot_.data(), static_cast<const void*>(c), sizeof(ppl_context)) == 0);
    return r;
  }

  // ---- geometry ----
  uint32_t pick_dimension(bool width) {
    static const uint32_t widths[] = {0,    1,    8,    56,   63,          64,         65,
                                      66,   72,   120,  127,  128,         136,        1272,
                                      1280, 1281, 1288, 2560, 0x80000000u, 0xFFFFFFFFu};
    static const uint32_t heights[] = {0,    1,    2,    10,          11,         12,
                                       13,   14,   16,   18,          1022,       1024,
                                       1025, 1026, 2048, 0x80000000u, 0xFFFFFFFFu};
    // Mostly small frames, which convert fast; any accepted size now and then.
    switch (in_.u8() % 8) {
      case 0:
      case 1:
      case 2:
      case 3: return width ? 64 + 8 * in_.below(25) : 12 + 2 * in_.below(60);
      case 4: return width ? 64 + 8 * (in_.u16() % 153) : 12 + 2 * (in_.u16() % 507);
      case 5:
      case 6:
        return width ? widths[in_.u8() % (sizeof widths / sizeof widths[0])]
                     : heights[in_.u8() % (sizeof heights / sizeof heights[0])];
      default: return in_.u16();
    }
  }
  void new_frame_size() {
    ppl_context* c = pick();
    const uint32_t w = pick_dimension(true), h = pick_dimension(false);
    const uint32_t fails = failures();
    const bool ok =
        input_size_ok(w, h) &&
        output_fits(output_of(w, h, c->decimation, c->top_black_lines, c->bottom_black_lines));
    const uint8_t r =
        refusable(c, "ppl_new_frame_size", [&] { return ppl_new_frame_size(c, w, h); });
    if (failures() == fails) EXPECT(r == ok);
    if (r)
      EXPECT(c->in_width == static_cast<int32_t>(w) && c->in_height == static_cast<int32_t>(h));
  }
  void set_decimation() {
    ppl_context* c = pick();
    const int32_t mode = static_cast<int32_t>(in_.below(6)) - 2;
    int32_t lines[2];
    for (int32_t& l : lines) {
      const uint8_t k = in_.u8();
      l = k < 128   ? 0
          : k < 200 ? k % 64
          : k < 250 ? static_cast<int32_t>(in_.u16() % 2100)
                    : in_.i32();
    }
    const bool same = mode == c->decimation && lines[0] == c->top_black_lines &&
                      lines[1] == c->bottom_black_lines;
    const bool ok =
        same ||
        (mode >= -1 && mode <= 2 && lines[0] >= 0 && lines[1] >= 0 &&
         output_fits(output_of(static_cast<uint64_t>(c->in_width),
                               static_cast<uint64_t>(c->in_height), mode, lines[0], lines[1])));
    const uint32_t fails = failures();
    const uint8_t r = refusable(c, "ppl_set_decimation",
                                [&] { return ppl_set_decimation(c, mode, lines[0], lines[1]); });
    if (failures() == fails) EXPECT(r == ok);
    if (r) {
      EXPECT(ppl_decimation(c) == mode && ppl_decimation_top_black_lines(c) == lines[0] &&
             ppl_decimation_bottom_black_lines(c) == lines[1]);
    }
  }
  // A size pair: a listed one, the stored geometry, or something else.
  void pick_pair(ppl_context* c, uint32_t p[4]) {
    const uint8_t how = in_.u8() % 4;
    if (how <= 1) {
      const pair_row& r = pair_table[in_.u8() % (sizeof pair_table / sizeof pair_table[0])];
      const uint32_t extra = r.oh_max > r.oh ? in_.u16() % (r.oh_max - r.oh + 8) : 0;
      p[0] = r.iw, p[1] = r.ih, p[2] = r.ow, p[3] = r.oh + extra;
    } else if (how == 2) {
      p[0] = static_cast<uint32_t>(c->in_width), p[1] = static_cast<uint32_t>(c->in_height);
      p[2] = static_cast<uint32_t>(c->out_width), p[3] = static_cast<uint32_t>(c->out_height);
    } else {
      p[0] = pick_dimension(true), p[1] = pick_dimension(false);
      const int32_t mode = static_cast<int32_t>(in_.below(4)) - 1;
      const dims o = output_of(p[0], p[1], mode, in_.u8() % 4, 0);
      p[2] = in_.flag() ? static_cast<uint32_t>(o.w) : pick_dimension(true);
      p[3] = in_.flag() ? static_cast<uint32_t>(o.h) : pick_dimension(false);
    }
  }
  void new_frame_sizes() {
    ppl_context* c = pick();
    uint32_t p[4];
    pick_pair(c, p);
    const uint32_t fails = failures();
    const uint8_t r = refusable(c, "ppl_new_frame_sizes",
                                [&] { return ppl_new_frame_sizes(c, p[0], p[1], p[2], p[3]); });
    if (failures() == fails) EXPECT(r == pair_listed(p[0], p[1], p[2], p[3]));
    if (r) {
      EXPECT(c->in_width == static_cast<int32_t>(p[0]) &&
             c->in_height == static_cast<int32_t>(p[1]));
      EXPECT(c->out_width == static_cast<int32_t>(p[2]) &&
             c->out_height == static_cast<int32_t>(p[3]));
    }
  }

  // ---- controls ----
  int32_t pick_value(int32_t lo, int32_t hi) {
    const uint8_t k = in_.u8();
    if (k < 200) return lo + static_cast<int32_t>(in_.u16() % static_cast<uint32_t>(hi - lo + 1));
    if (k < 230) return k % 2 ? lo - 1 : hi + 1;
    return in_.i32();
  }
  // A setter of one value with an upper limit, and its getter.
  void limited(ppl_context* c, const char* name, int32_t pick_hi, uint32_t limit,
               uint8_t (*set)(ppl_context*, uint32_t), uint32_t (*get)(ppl_context*)) {
    const uint32_t v = static_cast<uint32_t>(pick_value(0, pick_hi));
    const uint8_t r = refusable(c, name, [&] { return set(c, v); });
    EXPECT(r == (v <= limit) && (!r || get(c) == v));
  }
  void control() {
    ppl_context* c = pick();
    const uint8_t which = in_.u8() % 26;
    const int32_t a = pick_value(-40, 300), b = pick_value(-40, 300), d = pick_value(-40, 300);
    const int32_t g0 = pick_value(0, 2047), g1 = pick_value(0, 2047), g2 = pick_value(0, 2047);
    const uint32_t fails = failures();
    uint8_t r = 0;
    switch (which) {
      case 0: {
        const uint32_t q = in_.u8() % 8;
        r = refusable(c, "ppl_set_quality", [&] { return ppl_set_quality(c, q); });
        EXPECT(r == (q < 6) && (!r || ppl_quality(c) == q));
        break;
      }
      case 1: {
        const uint8_t on = in_.u8() & 1;
        r = refusable(c, "ppl_set_mean_collection", [&] { return ppl_set_mean_collection(c, on); });
        EXPECT(r == 1 && ppl_mean_collection(c) == on);
        break;
      }
      case 2: {
        const uint8_t on = in_.u8() & 1;
        r = refusable(c, "ppl_set_P3_only", [&] { return ppl_set_P3_only(c, on); });
        EXPECT(r == 1 && ppl_P3_only(c) == on);
        break;
      }
      case 3:
      case 4: {
        const uint8_t on = in_.u8() & 1;
        const bool h = which == 3;
        r = refusable(c, h ? "ppl_set_h_mirror" : "ppl_set_v_mirror",
                      [&] { return h ? ppl_set_h_mirror(c, on) : ppl_set_v_mirror(c, on); });
        if (failures() == fails) EXPECT(r == 1);
        if (r) EXPECT((h ? ppl_h_mirror(c) : ppl_v_mirror(c)) == on);
        break;
      }
      case 5:
        r = refusable(c, "ppl_set_rgb_gain", [&] { return ppl_set_rgb_gain(c, g0, g1, g2); });
        EXPECT(r == (g0 >= 0 && g0 <= 2047 && g1 >= 0 && g1 <= 2047 && g2 >= 0 && g2 <= 2047));
        if (r)
          EXPECT(ppl_nf88_r_gain(c) == g0 && ppl_nf88_g_gain(c) == g1 && ppl_nf88_b_gain(c) == g2);
        break;
      case 6: {
        const int k = in_.u8() % 3;
        r = refusable(c, "ppl_set_[rgb]_gain", [&] {
          return k == 0   ? ppl_set_r_gain(c, g0)
                 : k == 1 ? ppl_set_g_gain(c, g0)
                          : ppl_set_b_gain(c, g0);
        });
        EXPECT(r == (g0 >= 0 && g0 <= 2047));
        break;
      }
      case 7: {
        const int32_t x = pick_value(-32768, 32767), y = pick_value(-300, 300),
                      z = pick_value(-32768, 32767);
        r = refusable(c, "ppl_set_rgb_delta", [&] { return ppl_set_rgb_delta(c, x, y, z); });
        auto fits = [](int32_t v) { return v >= -32768 && v <= 32767; };
        EXPECT(r == (fits(x) && fits(y) && fits(z)));
        if (r) EXPECT(ppl_r_delta(c) == x && ppl_g_delta(c) == y && ppl_b_delta(c) == z);
        break;
      }
      case 8: {
        const int k = in_.u8() % 3;
        const int32_t v = pick_value(-300, 300);
        r = refusable(c, "ppl_set_[rgb]_delta", [&] {
          return k == 0   ? ppl_set_r_delta(c, v)
                 : k == 1 ? ppl_set_g_delta(c, v)
                          : ppl_set_b_delta(c, v);
        });
        break;
      }
      case 9: {
        const int32_t q0 = pick_value(0, 1023), q1 = pick_value(0, 1023), q2 = pick_value(0, 1023);
        r = refusable(c, "ppl_set_quals_rgb_gain",
                      [&] { return ppl_set_quals_rgb_gain(c, q0, q1, q2); });
        EXPECT(r == (q0 >= 0 && q0 <= 1023 && q1 >= 0 && q1 <= 1023 && q2 >= 0 && q2 <= 1023));
        const int k = in_.u8() % 3;
        refusable(c, "ppl_set_quals_[rgb]_gain", [&] {
          return k == 0   ? ppl_set_quals_r_gain(c, q0)
                 : k == 1 ? ppl_set_quals_g_gain(c, q1)
                          : ppl_set_quals_b_gain(c, q2);
        });
        break;
      }
      case 10: {
        int32_t m[9];
        for (int32_t& v : m) v = in_.flag() ? pick_value(-600, 600) : 0;
        EXPECT(refusable(c, "ppl_copy_sensor_matrix(null)",
                         [&] { return ppl_copy_sensor_matrix(c, nullptr); }) == 0);
        r = refusable(c, "ppl_copy_sensor_matrix", [&] { return ppl_copy_sensor_matrix(c, m); });
        if (r) {
          int32_t got[9];
          ppl_sensor_matrix(c, got);
          EXPECT(std::memcmp(got, m, sizeof m) == 0);
        }
        break;
      }
      case 11: {
        const uint32_t sat = static_cast<uint32_t>(pick_value(0, 600));
        const int32_t hue = pick_value(-720, 720);
        r = refusable(c, "ppl_set_sat_hue", [&] { return ppl_set_sat_hue(c, sat, hue); });
        if (sat > 512) EXPECT(r == 0);
        if (r)
          EXPECT(ppl_nf88_sat(c) == sat &&
                 ppl_hue_degree(c) == static_cast<uint32_t>(((hue % 360) + 360) % 360));
        break;
      }
      case 12: {
        const uint32_t sat = static_cast<uint32_t>(pick_value(0, 600));
        const int32_t hue = pick_value(-720, 720);
        refusable(c, "ppl_set_sat", [&] { return ppl_set_sat(c, sat); });
        r = refusable(c, "ppl_set_hue", [&] { return ppl_set_hue(c, hue); });
        break;
      }
      case 13: {
        const int32_t k = pick_value(-130, 130);
        // The curve's points come back through the pointers given, whichever are null.
        uint32_t x = 0, y = 0;
        uint32_t* x_out = k & 1 ? &x : nullptr;
        uint32_t* y_out = k & 2 ? &y : nullptr;
        r = refusable(c, "ppl_set_contrast_c",
                      [&] { return ppl_set_contrast_c(c, k, x_out, y_out); });
        if (k < -127 || k > 127) EXPECT(r == 0);
        if (r) {
          EXPECT(x == (x_out && k > 0 ? static_cast<uint32_t>(k) : 0));
          EXPECT(y == (y_out && k < 0 ? static_cast<uint32_t>(-k) : 0));
        }
        break;
      }
      case 14: {
        const uint32_t x = static_cast<uint32_t>(pick_value(0, 130)),
                       y = static_cast<uint32_t>(pick_value(0, 130));
        r = refusable(c, "ppl_set_contrast_xy", [&] { return ppl_set_contrast_xy(c, x, y); });
        if (x > 127) EXPECT(r == 0);
        break;
      }
      case 15: {
        const int32_t gi = pick_value(-34, 34);
        r = refusable(c, "ppl_set_gamma", [&] { return ppl_set_gamma(c, gi); });
        EXPECT(r == (gi >= -32 && gi <= 32));
        break;
      }
      case 16:
      case 17:
      case 18:
      case 19: {
        const int32_t lo = pick_value(-33000, 33000), hi = pick_value(-33000, 33000);
        static const char* names[] = {"ppl_set_qual_BmGb_min_max", "ppl_set_qual_GrmR_min_max",
                                      "ppl_set_qual_BmGb_p_GrmR_min_max",
                                      "ppl_set_qual_BmGb_m_GrmR_min_max"};
        r = refusable(c, names[which - 16], [&] {
          switch (which) {
            case 16: return ppl_set_qual_BmGb_min_max(c, lo, hi);
            case 17: return ppl_set_qual_GrmR_min_max(c, lo, hi);
            case 18: return ppl_set_qual_BmGb_p_GrmR_min_max(c, lo, hi);
            default: return ppl_set_qual_BmGb_m_GrmR_min_max(c, lo, hi);
          }
        });
        EXPECT(r == (lo <= hi && int64_t{lo} - 1 >= -32768 && int64_t{hi} + 1 <= 32767));
        break;
      }
      case 20: {
        const int k = in_.u8() % 5;
        auto band = [](int32_t lo, int32_t hi) { return lo <= hi && lo >= 0 && hi <= 255; };
        r = refusable(c, "ppl_set_qual_[RGB]_min_max / qAE", [&] {
          switch (k) {
            case 0: return ppl_set_qual_R_min_max(c, a, b);
            case 1: return ppl_set_qual_G_min_max(c, a, b);
            case 2: return ppl_set_qual_B_min_max(c, a, b);
            case 3: return ppl_set_qual_RGB_min_max(c, a, b, d, b, a, d);
            default: return ppl_set_qAE_RGB_min_max(c, a, b);
          }
        });
        EXPECT(r == (k == 3 ? band(a, b) && band(d, b) && band(a, d) : band(a, b)));
        break;
      }
      case 21:
        limited(c, "ppl_set_edge_threshold", 2000, 1530, ppl_set_edge_threshold,
                ppl_edge_threshold);
        break;
      case 22:
        limited(c, "ppl_set_nf88_edge_enhance_factor", 300, 256, ppl_set_nf88_edge_enhance_factor,
                ppl_nf88_edge_enhance_factor);
        break;
      case 23:
        limited(c, "ppl_set_intl_3T_threshold", 800, 765, ppl_set_intl_3T_threshold,
                ppl_intl_3T_threshold);
        break;
      case 24: {
        static const uint32_t codes[] = {0x42564f, 0x5754, 0x5948, 0x7544f4d, 0, 1};
        const uint32_t code = codes[in_.u8() % 6];
        r = refusable(c, "ppl_set_sensor_type", [&] { return ppl_set_sensor_type(c, code); });
        if (r) EXPECT(ppl_sensor_type(c) == code);
        break;
      }
      default: {
        // The tables: loaded whole, whatever they hold.
        uint8_t t[256];
        fill_source(t, sizeof t, in_);
        const int k = in_.u8() % 6;
        // A null table is refused first and loads nothing.
        EXPECT(refusable(c, "ppl_copy_*_table(null)", [&] {
                 switch (k) {
                   case 0: return ppl_copy_r_dekneel_table(c, nullptr);
                   case 1: return ppl_copy_g_dekneel_table(c, nullptr);
                   case 2: return ppl_copy_b_dekneel_table(c, nullptr);
                   case 3: return ppl_copy_contrast_table(c, nullptr);
                   case 4: return ppl_copy_yuv_gamma_table(c, nullptr);
                   default: return ppl_copy_rgb_gamma_table(c, nullptr);
                 }
               }) == 0);
        g_call = "ppl_copy_*_table";
        switch (k) {
          case 0: ppl_copy_r_dekneel_table(c, t); break;
          case 1: ppl_copy_g_dekneel_table(c, t); break;
          case 2: ppl_copy_b_dekneel_table(c, t); break;
          case 3: EXPECT(ppl_copy_contrast_table(c, t) == 1); break;
          case 4: EXPECT(ppl_copy_yuv_gamma_table(c, t) == 1); break;
          default: EXPECT(ppl_copy_rgb_gamma_table(c, t) == 1); break;
        }
        break;
      }
    }
    (void)r;
    (void)fails;
  }
  // The resets: those without a result must leave their default, those with one may
  // refuse (the colour settings are checked against each other) and then change nothing.
  struct plain_reset {
    const char* name;
    void (*reset)(ppl_context*);
    bool (*is_default)(ppl_context*);
  };
  struct checked_reset {
    const char* name;
    uint8_t (*reset)(ppl_context*);
  };
  void reset_one() {
    static const plain_reset plain[] = {
        {"ppl_reset_quality", ppl_reset_quality,
         [](ppl_context* c) { return ppl_quality(c) == 3; }},
        {"ppl_reset_P3_only", ppl_reset_P3_only,
         [](ppl_context* c) { return ppl_P3_only(c) == 0; }},
        {"ppl_reset_mean_collection", ppl_reset_mean_collection,
         [](ppl_context* c) { return ppl_mean_collection(c) == 1; }},
        {"ppl_reset_rgb_gain", ppl_reset_rgb_gain,
         [](ppl_context* c) { return ppl_nf88_r_gain(c) == 256 && ppl_nf88_b_gain(c) == 256; }},
        {"ppl_reset_rgb_delta", ppl_reset_rgb_delta,
         [](ppl_context* c) { return ppl_r_delta(c) == 0 && ppl_b_delta(c) == 0; }},
        {"ppl_reset_quals_rgb_gain", ppl_reset_quals_rgb_gain,
         [](ppl_context* c) { return ppl_nf88_quals_g_gain(c) == 256; }},
        {"ppl_reset_gamma", ppl_reset_gamma,
         [](ppl_context* c) { return ppl_nf20_12_gamma(c, nullptr, nullptr, nullptr) == 1843; }},
        {"ppl_reset_rgb_dekneel_table", ppl_reset_rgb_dekneel_table,
         [](ppl_context* c) { return ppl_b_dekneel_table(c)[200] == 200; }},
        {"ppl_reset_qAE_min_max", ppl_reset_qAE_min_max,
         [](ppl_context* c) { return ppl_qAE_RGB_min(c) == 0 && ppl_qAE_RGB_max(c) == 255; }},
        {"ppl_reset_edge_threshold", ppl_reset_edge_threshold,
         [](ppl_context* c) { return ppl_edge_threshold(c) == 100; }},
        {"ppl_reset_nf88_edge_enhance_factor", ppl_reset_nf88_edge_enhance_factor,
         [](ppl_context* c) { return ppl_nf88_edge_enhance_factor(c) == 32; }},
        {"ppl_reset_intl_3T_threshold", ppl_reset_intl_3T_threshold,
         [](ppl_context* c) { return ppl_intl_3T_threshold(c) == 50; }},
        // The mirrors keep their flags when the output entries cannot be rebuilt.
        {"ppl_reset_mirrors", ppl_reset_mirrors,
         [](ppl_context* c) { return ppl_h_mirror(c) == 0 && ppl_v_mirror(c) == 0; }},
    };
    static const checked_reset checked[] = {
        {"ppl_reset_sensor_matrix", ppl_reset_sensor_matrix},
        {"ppl_reset_sat_hue", ppl_reset_sat_hue},
        {"ppl_reset_contrast", ppl_reset_contrast},
        {"ppl_reset_qual_min_max", ppl_reset_qual_min_max},
        {"ppl_reset_decimation", ppl_reset_decimation},
    };
    constexpr size_t n_plain = sizeof plain / sizeof plain[0];
    ppl_context* c = pick();
    const uint32_t fails = failures();
    const size_t which = in_.u8() % (n_plain + sizeof checked / sizeof checked[0]);
    if (which < n_plain) {
      g_call = plain[which].name;
      plain[which].reset(c);
      if (failures() == fails) EXPECT(plain[which].is_default(c));
      return;
    }
    const checked_reset& k = checked[which - n_plain];
    const uint8_t r = refusable(c, k.name, [&] { return k.reset(c); });
    if (k.reset == ppl_reset_decimation && failures() == fails) EXPECT(r == 1);
  }
  void read_statistics() {
    ppl_context* c = pick();
    g_call = "statistics accessors";
    uint64_t sum = ppl_n_frame(c);
    EXPECT(grid_size_answered(c, true, true));
    // Null output pointers are not written, and the count stays.
    EXPECT(grid_size_answered(c, false, false));
    EXPECT(grid_size_answered(c, false, true));
    ppl_sensor_matrix(c, nullptr);
    auto add = [&sum](const uint32_t* p, int n) {
      for (int i = 0; i < n; ++i) sum += p[i];
    };
    add(ppl_rgb_means_sub_windows(c), 48 * 3);
    add(ppl_rgb_means_outside_all_sub_windows(c), 3);
    add(ppl_rgb_means_all_sub_windows(c), 3);
    add(ppl_rgb_means_whole_frame(c), 3);
    add(ppl_rgb_means_whole_frame_4pts(c), 3);
    add(ppl_rgb_means_whole_frame_central4(c), 3);
    add(ppl_rgb_means_whole_frame_central8(c), 3);
    add(ppl_rgb_means_whole_frame_central16(c), 3);
    add(ppl_qAE_rgb_means_whole_frame(c), 3);
    add(ppl_qual_rgb_means_whole_frame(c), 3);
    add(ppl_r_histogram(c), 256);
    add(ppl_g_histogram(c), 256);
    add(ppl_b_histogram(c), 256);
    sum += ppl_n_qAE_2x2_whole_frame(c) + ppl_n_qual_2x2_whole_frame(c);
    int32_t step = 0, lo = 0, hi = 0;
    ppl_nf20_12_gamma(c, &step, &lo, &hi);
    EXPECT(step == 1 && lo == -32 && hi == 32);
    sink_ += sum;
  }

  // ---- frames ----
  struct frame_plan {
    const converter* conv;
    uint32_t iw, ih, ow, oh;
    uint64_t src_bytes, dst_bytes;
    uint64_t sub_pixels;  // n of the substitute frame
    size_t offsets[4];    // source (or previous, even, odd fields), then destination
    bool accepted;
  };

  // Picks the sizes and sizes the buffers by the README's rules. Dimensions beyond 2^16
  // make every product oversize (and keep the products within 64 bits).
  void plan_sizes(ppl_context* c, frame_plan& f) {
    pick_sizes(c, f);
    constexpr uint32_t huge = 1u << 16;
    if (f.iw > huge || f.ih > huge || f.ow > huge || f.oh > huge)
      f.src_bytes = f.dst_bytes = UINT64_MAX;
  }
  void pick_sizes(ppl_context* c, frame_plan& f) {
    const converter& k = *f.conv;
    if (k.fam == family::bayer) {
      const uint8_t how = in_.u8() % 8;
      if (how == 0) {
        f.iw = static_cast<uint32_t>(c->in_width), f.ih = static_cast<uint32_t>(c->in_height);
      } else if (how == 1) {
        const pair_row& r = pair_table[in_.u8() % (sizeof pair_table / sizeof pair_table[0])];
        f.iw = r.iw, f.ih = r.ih;
      } else {
        f.iw = pick_dimension(true), f.ih = pick_dimension(false);
      }
      const int32_t mode = k.exported ? k.mode : c->decimation;
      const int64_t top = k.exported ? 0 : c->top_black_lines,
                    bottom = k.exported ? 0 : c->bottom_black_lines;
      const dims o = output_of(f.iw, f.ih, mode, top, bottom);
      f.accepted = input_size_ok(f.iw, f.ih) && output_fits(o);
      const uint64_t n = uint64_t{f.iw} * f.ih;
      f.sub_pixels = mode > 0 ? n / 4 : mode < 0 ? 4 * n : n;
      f.src_bytes = n;
      f.dst_bytes = frame_bytes(k.out, std::max(o.w * o.h, k.exported ? f.sub_pixels : 0));
      return;
    }
    uint32_t p[4];
    pick_pair(c, p);
    f.iw = p[0], f.ih = p[1], f.ow = p[2], f.oh = p[3];
    const bool stored =
        f.iw == static_cast<uint32_t>(c->in_width) && f.ih == static_cast<uint32_t>(c->in_height) &&
        f.ow == static_cast<uint32_t>(c->out_width) && f.oh == static_cast<uint32_t>(c->out_height);
    f.accepted = input_size_ok(f.iw, f.ih) && (stored || pair_listed(f.iw, f.ih, f.ow, f.oh));
    const uint64_t n_in = uint64_t{f.iw} * f.ih;
    if (k.fam == family::intl)
      f.src_bytes = 2 * uint64_t{f.iw} * ((uint64_t{f.ih} + 1) / 2);  // one field
    else
      f.src_bytes = k.in == source::packed     ? 2 * n_in
                    : k.in == source::yuyvyyyy ? (3 * n_in + 1) / 2
                                               : 3 * n_in;
    f.sub_pixels = uint64_t{f.ow} * f.oh;
    f.dst_bytes = frame_bytes(k.out, f.sub_pixels);
  }

  // The substitute frame of an exported converter, as far as its source reaches.
  void expect_substitute(const frame_plan& f, const uint8_t* dst, const uint8_t* const src[3],
                         const uint8_t* before) {
    const converter& k = *f.conv;
    const uint64_t n = f.sub_pixels;
    if (k.out == format::rgb24 || k.out == format::rgb32) {
      EXPECT(all_bytes(dst, 0, frame_bytes(k.out, n), 0xFF));
      return;
    }
    // Raw bytes as luma (or the two fields), then neutral chroma; bytes that a short
    // source cannot provide are not pinned.
    const uint64_t avail = k.fam == family::intl ? uint64_t{f.iw} * f.ih : f.src_bytes;
    const uint64_t copied = std::min(n, avail);
    const uint8_t* luma = k.fam == family::intl ? src[1] : src[0];
    EXPECT(same_bytes(dst, luma, copied));
    if (k.fam == family::intl && k.out != format::i420) {
      EXPECT(same_bytes(dst + n, src[2], copied));
      return;
    }
    EXPECT(all_bytes(dst, n, n + n / 2, 0x80));
    EXPECT(same_bytes(dst + n + n / 2, before + n + n / 2, f.dst_bytes - (n + n / 2)));
  }

  uint8_t run(const frame_plan& f, ppl_context* c, uint8_t* const src[3], uint8_t* dst) {
    const converter& k = *f.conv;
    switch (k.fam) {
      case family::bayer: return k.bayer(c, src[0], dst, f.iw, f.ih);
      case family::prog: return k.prog(c, src[0], dst, f.iw, f.ih, f.ow, f.oh);
      default: return k.intl(c, src[0], src[1], src[2], dst, f.iw, f.ih, f.ow, f.oh);
    }
  }

  void convert() {
    ppl_context* c = pick();
    frame_plan f{};
    const size_t which = in_.u8() % n_converters;
    f.conv = &converters[which];
    const converter& k = *f.conv;
    g_call = k.name;
    tally& t = tallies[which];
    const bool int_sse = kind_ != cpu::mmx_only;
    // Without integer SSE the dispatchers may not be called at all.
    if (!k.exported && !int_sse) return;
    plan_sizes(c, f);

    // Alignment: mostly 16-byte, sometimes 8 (the 8-pixel path) or 4 (a substitute frame);
    // now and then one buffer at another, or null: a source (for an interlaced converter
    // 0 the previous field, 1 and 2 the even and odd ones), the destination (3) or the
    // context (4).
    static const size_t offsets[] = {0, 0, 0, 0, 0, 8, 4, 16};
    const size_t base = offsets[in_.u8() % 8];
    for (size_t& o : f.offsets) o = base;
    const int nsrc = k.fam == family::intl ? 3 : 1;
    int null_arg = -1;
    if (in_.u8() % 4 == 0) {
      const uint8_t v = in_.u8(), arg = in_.u8();
      if (v < 0xF0)
        f.offsets[arg % 4] = offsets[v % 8];
      else if (arg % 5 >= 3 || arg % 5 < nsrc)
        null_arg = arg % 5;
    }
    if (null_arg >= 0 && null_arg < 4) f.offsets[null_arg] = 0;  // a null pointer is aligned
    // Refused: a null context, destination, or source the converter reads.
    const bool null_refused =
        null_arg >= 1 || (null_arg == 0 && (k.fam != family::intl || k.reads_prev));

    // A substitute frame is due only within the largest frames, no side 0.
    const bool substitute_within =
        substitute_size(f.iw, f.ih, 1280, 1024) &&
        (k.fam == family::bayer || substitute_size(f.ow, f.oh, max_out_width, max_out_height));

    // Frames larger than any the geometry accepts get small buffers: they must be refused
    // before anything is written, substitute frames included.
    constexpr uint64_t cap = max_out_width * max_out_height * 4;
    const bool oversize = f.src_bytes > cap || f.dst_bytes > cap;
    if (oversize) {
      if (f.accepted) broken("an accepted frame larger than the largest output", __LINE__);
      if (substitute_within) broken("a substitute frame larger than the largest output", __LINE__);
      f.src_bytes = std::min<uint64_t>(f.src_bytes, 4096);
      f.dst_bytes = std::min<uint64_t>(f.dst_bytes, 4096);
    }
    buffer s0(stores_[0], f.src_bytes, f.offsets[0]),
        s1(stores_[1], nsrc > 1 ? f.src_bytes : 0, f.offsets[1]),
        s2(stores_[2], nsrc > 1 ? f.src_bytes : 0, f.offsets[2]),
        dst(stores_[3], f.dst_bytes, f.offsets[3]);
    buffer* sb[3] = {&s0, &s1, &s2};
    for (int i = 0; i < nsrc; ++i) fill_source(sb[i]->data(), sb[i]->size(), in_);
    const uint8_t prefill = in_.u8();
    std::memset(dst.data(), prefill, dst.size());
    std::vector<uint8_t>& before = copies_[0];
    before.assign(dst.data(), dst.data() + dst.size());
    std::vector<uint8_t>* src_before = &copies_[1];
    for (int i = 0; i < nsrc; ++i)
      src_before[i].assign(sb[i]->data(), sb[i]->data() + sb[i]->size());
    uint8_t* src[3] = {s0.data(), nsrc > 1 ? s1.data() : s0.data(),
                       nsrc > 1 ? s2.data() : s0.data()};
    if (null_arg >= 0 && null_arg < 3) src[null_arg] = nullptr;
    uint8_t* const dst_arg = null_arg == 3 ? nullptr : dst.data();
    ppl_context* const ctx_arg = null_arg == 4 ? nullptr : c;
    for (buffer* b : sb) b->close();
    dst.close();
    if (null_refused) {
      snapshot_.resize(sizeof(ppl_context));
      std::memcpy(snapshot_.data(), static_cast<const void*>(c), sizeof(ppl_context));
    }

    bool misaligned = false;
    for (int i = 0; i < nsrc; ++i) misaligned |= f.offsets[i] % 8 != 0;
    misaligned |= f.offsets[3] % 8 != 0;
    const bool substitute = k.exported && (misaligned || !int_sse);
    const uint32_t frames = ppl_n_frame(c), fails = failures();
    const bool quality_plain = k.fam == family::bayer && ppl_quality(c) > 3;
    ppl_stats stats_before;
    std::memcpy(&stats_before, &c->stats, sizeof stats_before);

    const uint8_t r = run(f, ctx_arg, src, dst_arg);
    if (g_trace)
      std::fprintf(stderr, "step %d: %s %ux%u -> %ux%u at +%zu%s -> %d\n", g_step, k.name, f.iw,
                   f.ih, f.ow, f.oh, f.offsets[3], null_arg >= 0 ? " with a null" : "", r);

    for (int i = 0; i < nsrc; ++i) EXPECT(sb[i]->guards_intact());
    EXPECT(dst.guards_intact());
    EXPECT(r == 0 || r == 1);
    ++t.calls;
    if (null_arg >= 0) ++t.nulls;
    // The YUV sources are read only; a Bayer source changes only when a frame converts.
    const bool counted = ppl_n_frame(c) != frames;
    for (int i = 0; i < nsrc; ++i)
      if (k.fam != family::bayer || !counted)
        EXPECT(same_bytes(src_before[i].data(), sb[i]->data(), sb[i]->size()));
    const bool unchanged = same_bytes(before.data(), dst.data(), dst.size());
    if (null_refused) {
      EXPECT(r == 0 && !counted && unchanged);
      EXPECT(std::memcmp(snapshot_.data(), static_cast<const void*>(c), sizeof(ppl_context)) == 0);
      ++t.refused;
      return;
    }
    const bool failed_save = failures() != fails;
    if (substitute || failed_save) {
      // No vector code ran: the substitute frame (within the largest frames), or (a
      // refused size or pair after a failed save in the geometry) nothing at all.
      EXPECT(r == 0 && !counted);
      EXPECT(same_bytes(&stats_before, &c->stats, sizeof stats_before));
      if (substitute_within && (substitute || (k.exported && !unchanged))) {
        const uint8_t* const cs[3] = {src[0], src[1], src[2]};
        expect_substitute(f, dst.data(), cs, before.data());
        ++t.substitutes;
      } else {
        EXPECT(unchanged);
        ++t.refused;
      }
      return;
    }
    if (!f.accepted) {
      EXPECT(r == 0 && !counted && unchanged);
      EXPECT(same_bytes(&stats_before, &c->stats, sizeof stats_before));
      ++t.refused;
      return;
    }
    EXPECT(ppl_n_frame(c) == frames + 1);
    EXPECT(c->in_width == static_cast<int32_t>(f.iw) && c->in_height == static_cast<int32_t>(f.ih));
    if (k.fam != family::bayer)
      EXPECT(c->out_width == static_cast<int32_t>(f.ow) &&
             c->out_height == static_cast<int32_t>(f.oh));
    if (r == 0 && !quality_plain) EXPECT(unchanged);
    if (r == 1) ++t.converted;

    // The same frame on the 8-pixel path must give the same bytes.
    bool all16 = true;
    for (size_t o : f.offsets) all16 &= o % 16 == 0;
    if (!all16 || quality_plain || c->p3_only || !orvelin::cpu_has(orvelin::cpu_sse2) ||
        failure_pending())
      return;
    std::vector<uint8_t>& first = copies_[4];
    std::vector<uint8_t>& corrected = copies_[5];
    first.assign(dst.data(), dst.data() + dst.size());
    corrected.assign(s0.data(), s0.data() + s0.size());
    copy_bytes(dst.data(), before.data(), dst.size());
    if (k.fam == family::bayer) copy_bytes(s0.data(), src_before[0].data(), s0.size());
    for (buffer* b : sb) b->close();
    dst.close();
    ppl_set_P3_only(c, 1);
    const uint8_t r8 = run(f, c, src, dst_arg);
    ppl_set_P3_only(c, 0);
    g_call = k.name;
    for (buffer* b : sb) EXPECT(b->guards_intact());
    EXPECT(dst.guards_intact());
    EXPECT(r8 == r);
    EXPECT(same_bytes(first.data(), dst.data(), dst.size()));
    EXPECT(same_bytes(corrected.data(), s0.data(), s0.size()));
    ++t.compared;
  }

  input& in_;
  cpu kind_;
  std::vector<ppl_context*> held_;
  std::vector<uint8_t> snapshot_;
  // Storage of the frame buffers and of the copies the checks compare with, kept across
  // calls and inputs.
  static inline std::vector<uint8_t> stores_[4], copies_[6];
  bool fail_all_ = false;
  uint32_t arm_k_ = 0, arm_base_ = 0;
  uint64_t sink_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  input in(data, size);
  session s(in);
  for (g_step = 0; g_step < 64 && !in.done(); ++g_step) s.step();
  return 0;
}
