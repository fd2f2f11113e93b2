// orvelin's own cases: every exported converter family on both paths, and the copy floor
// of each conversion.
#include <cstring>

#include "bench.h"
#include "orvelin/orvelin.h"

namespace bench {
namespace {

// A context for one case, returned to the pool when the case ends.
class context {
 public:
  // ppl_init can come back null, so prepare and offered both test get() before the pointer goes to
  // any other call.
  context() : c_(ppl_init()) {}
  ~context() {
    if (c_) ppl_free(c_);
  }
  // A copy would hold the same pointer, and both destructors would hand it to ppl_free.
  context(const context&) = delete;
  context& operator=(const context&) = delete;
  ppl_context* get() const { return c_; }

 private:
  ppl_context* c_;
};

struct path_choice {
  const char* name;
  bool p3_only;
};
constexpr path_choice paths[] = {{"16px", false}, {"8px", true}};

// Sets up a context for a case; false (and the case skipped) when it cannot.
bool prepare(benchmark::State& st, const context& ctx, bool p3_only) {
  // The null test has to come first, because the path setter below is given this pointer.
  if (!ctx.get()) {
    st.SkipWithError("no free context");
    return false;
  }
  // The && skips the setter for the 16px entry, which leaves the context on its default path. A
  // refusal ends the case, since its times would otherwise stand under the 8px name without that
  // path being forced.
  if (p3_only && !ppl_set_P3_only(ctx.get(), 1)) {
    st.SkipWithError("the 8-pixel path cannot be forced");
    return false;
  }
  return true;
}

// Registers the floor of a conversion (once) and returns its name.
std::string add_floor(const std::string& conv, const std::string& mode, size2 s, size_t in_bytes,
                      size_t out_bytes) {
  // The name carries neither quality nor path, so the four qualities on both paths share one
  // floor, such as "floor/bayer_i420/full/640x480".
  const std::string name = "floor/" + conv + "/" + mode + "/" + s.str();
  // add_case throws on a name it already holds. The first registration also fixes the byte counts,
  // so a conversion, mode and size must always come with the same two counts.
  if (registry().count(name)) return name;
  add_case(name, {case_kind::floor, conv, mode, s.str(), "", "", ""},
           [s, in_bytes, out_bytes](benchmark::State& st) {
             // The buffers are made when the case runs and freed when it ends, so registering many
             // cases holds no frame memory for them.
             buffer src(in_bytes), dst(out_bytes);
             std::memset(src.data(), 0x5a, in_bytes);
             timed_loop(st, s.megapixels(), {}, [&] {
               floor_copy(src.data(), in_bytes, dst.data(), out_bytes);
               return true;
             });
           });
  return name;
}

// Registers one of our cases on one path; `run` gets a context set up for that path.
void add_ours(const std::string& conv, const std::string& variant, size2 s, const path_choice& p,
              const std::string& floor,
              std::function<void(benchmark::State&, ppl_context*)> run) {
  add_case(ours_name(conv, variant, s.str(), p.name),
           {case_kind::ours, conv, variant, s.str(), p.name, "", floor},
           [p, run](benchmark::State& st) {
             // The context is taken inside the run, not at registration, so a registered case that
             // is waiting its turn keeps none out of the pool. When prepare fails it has already
             // marked the case skipped, and run is not called.
             context ctx;
             if (prepare(st, ctx, p.p3_only)) run(st, ctx.get());
           });
}

// ---- Bayer input ---------------------------------------------------------------------------

using bayer_fn = uint8_t (*)(PPL_BAYER_ARGS);

struct bayer_family {
  const char* conv;
  // Doubling keeps the 1.5 bytes of I420 a whole number, 3. Users multiply by the pixel count
  // first and halve last: 640x480 gives 307200 * 3 / 2 = 460800 bytes.
  size_t out_bytes_x2;  // output bytes per pixel, doubled
  bayer_fn full, deci, intp;
};

constexpr bayer_family bayer_families[] = {
    {"bayer_i420", 3, BaylorToI420MMX, BaylorToI420MMX_deci_2_1, BaylorToI420MMX_intp_1_2},
    {"bayer_yuyv", 4, BaylorToYUYVMMX, BaylorToYUYVMMX_deci_2_1, BaylorToYUYVMMX_intp_1_2},
    {"bayer_uyvy", 4, BaylorToUYVYMMX, BaylorToUYVYMMX_deci_2_1, BaylorToUYVYMMX_intp_1_2},
    {"bayer_rgb24", 6, BaylorToRGB24MMX, BaylorToRGB24MMX_deci_2_1, BaylorToRGB24MMX_intp_1_2},
    {"bayer_rgb32", 8, BaylorToRGB32MMX, BaylorToRGB32MMX_deci_2_1, BaylorToRGB32MMX_intp_1_2},
};

struct bayer_mode {
  const char* suffix;  // of the variant name
  const char* floor;   // the floor's mode name
  int scale;           // output pixels: 4 = four times the input, 1 = same, -4 = a quarter
};
// The full-size mode must stay first: register_bayer takes entry 0 for the small sizes.
constexpr bayer_mode bayer_modes[] = {{"", "full", 1}, {"-deci2", "deci2", -4}, {"-intp2", "intp2", 4}};

void add_bayer(const bayer_family& f, size2 s, const bayer_mode& m) {
  const size_t in = size_t{s.w} * s.h;
  // A negative scale is a divisor and must not be multiplied into the unsigned count, where it
  // would wrap. For 1280x1024, 1310720 input pixels become 5242880 with scale 4 and 327680 with
  // scale -4.
  const size_t out_pixels = m.scale > 0 ? in * m.scale : in / -m.scale;
  const size_t out = out_pixels * f.out_bytes_x2 / 2;
  // Scale 1 is tested before the sign, because it is positive too and would otherwise select the
  // intp function.
  const bayer_fn fn = m.scale == 1 ? f.full : m.scale > 0 ? f.intp : f.deci;
  const std::string floor = add_floor(f.conv, m.floor, s, in, out);
  for (uint32_t q = 0; q < 4; ++q)
    for (const path_choice& p : paths)
      add_ours(f.conv, "q" + std::to_string(q) + m.suffix, s, p, floor,
               [s, in, out, fn, q](benchmark::State& st, ppl_context* c) {
                 // Stopping here keeps a time measured at another quality from being reported
                 // under this variant's name.
                 if (!ppl_set_quality(c, q)) {
                   st.SkipWithError("quality refused");
                   return;
                 }
                 // The frame is fetched before the timed loop, so making it on first use is not
                 // measured. The reference stays good for the run because map entries do not move
                 // when others are added.
                 const buffer& pristine = bayer_frame(s);
                 buffer src(in), dst(out);
                 // The source is corrected in place: every frame starts from the
                 // pristine mosaic, and that copy is timed apart.
                 timed_loop(
                     st, s.megapixels(), [&] { std::memcpy(src.data(), pristine.data(), in); },
                     [&] { return fn(c, src.data(), dst.data(), s.w, s.h) != 0; });
               });
}

void register_bayer() {
  for (const bayer_family& f : bayer_families) {
    for (size2 s : bayer_sizes())
      for (const bayer_mode& m : bayer_modes) add_bayer(f, s, m);
    // Small sizes get every family, quality and path, but no deci2 or intp2 variant.
    for (size2 s : bayer_small_sizes()) add_bayer(f, s, bayer_modes[0]);
  }
}

// Whether the library converts a frame of this kind and size: conversions that it
// offers nowhere, or not at this size, stay out of the benchmark.
bool offered(const std::function<uint8_t(ppl_context*, uint8_t*)>& convert, size_t out_bytes) {
  context ctx;
  // Without a context the answer is the same as for a refused conversion, and the caller registers
  // nothing for it.
  if (!ctx.get()) return false;
  // The trial is a real conversion that writes a whole frame, so the buffer must have the full
  // output size.
  buffer dst(out_bytes);
  return convert(ctx.get(), dst.data()) != 0;
}

// ---- YUV and RGB24 input -------------------------------------------------------------------

using prog_fn = uint8_t (*)(PPL_PROG_ARGS);

enum class prog_in { yuyv, uyvy, yuyv420, uyvy420, bgr };

struct prog_family {
  const char* conv;
  prog_in in;
  size_t out_bytes_x2;
  prog_fn fn;
};

constexpr prog_family prog_families[] = {
    {"yuyv_i420", prog_in::yuyv, 3, YUYVToI420MMX},
    {"uyvy_i420", prog_in::uyvy, 3, UYVYToI420MMX},
    {"yuyv_rgb24", prog_in::yuyv, 6, YUYVToRGB24MMX},
    {"uyvy_rgb24", prog_in::uyvy, 6, UYVYToRGB24MMX},
    {"yuyvyyyy_i420", prog_in::yuyv420, 3, YUYVYYYYToI420MMX},
    {"uyvyyyyy_i420", prog_in::uyvy420, 3, UYVYYYYYToI420MMX},
    {"rgb24_rgb32", prog_in::bgr, 8, RGB24ToRGB32MMX},
};

size_t prog_in_bytes(prog_in k, size2 s) {
  const size_t n = size_t{s.w} * s.h;
  switch (k) {
    case prog_in::yuyv:
    case prog_in::uyvy: return 2 * n;
    case prog_in::yuyv420:
    case prog_in::uyvy420: return 3 * n / 2;
    case prog_in::bgr: return 3 * n;
  }
  // Each enumerator returns above. Leaving out a default lets compilers warn when a new one is not
  // handled.
  return 0;
}

const buffer& prog_source(prog_in k, size2 s) {
  switch (k) {
    case prog_in::yuyv: return yuyv_frame(s);
    case prog_in::uyvy: return uyvy_frame(s);
    case prog_in::yuyv420:
      // The key must differ from the "yuyv/" one of the 4:2:2 frames, because cached returns
      // whatever was first stored under a key and ignores the new maker.
      return cached("yuyvyyyy/" + s.str(), [s] { return packed_420(s, false); });
    case prog_in::uyvy420:
      return cached("uyvyyyyy/" + s.str(), [s] { return packed_420(s, true); });
    case prog_in::bgr: break;
  }
  return bgr24_frame(s);
}

void register_prog() {
  for (const prog_family& f : prog_families)
    for (size2 s : yuv_sizes()) {
      const size_t in = prog_in_bytes(f.in, s);
      const size_t out = size_t{s.w} * s.h * f.out_bytes_x2 / 2;
      // This runs at registration, so the source frames are made at startup even for cases that a
      // filter later leaves out.
      const bool converts = offered(
          [&](ppl_context* c, uint8_t* dst) {
            return f.fn(c, prog_source(f.in, s).data(), dst, s.w, s.h, s.w, s.h);
          },
          out);
      // Leaving before add_floor means no floor is registered without a conversion to go with it.
      if (!converts) continue;
      const std::string floor = add_floor(f.conv, "full", s, in, out);
      for (const path_choice& p : paths)
        add_ours(f.conv, "full", s, p, floor, [s, f, out](benchmark::State& st, ppl_context* c) {
          const buffer& src = prog_source(f.in, s);
          buffer dst(out);
          // With no restore step, every iteration reads the same cached frame, and no restore_ms
          // counter is reported.
          timed_loop(st, s.megapixels(), {}, [&] {
            return f.fn(c, src.data(), dst.data(), s.w, s.h, s.w, s.h) != 0;
          });
        });
    }
}

// ---- interlaced input ----------------------------------------------------------------------

using intl_fn = uint8_t (*)(PPL_INTL_ARGS);

struct intl_family {
  const char* conv;
  bool uyvy_in;
  size_t out_bytes_x2;
  // Both take the same arguments, so the still variant is handed a previous field as well.
  intl_fn motion, still;
};

constexpr intl_family intl_families[] = {
    {"intl_yuyv_yuyv", false, 4, IntlYUYVToYUYVMMX, IntlYUYVToYUYVMMX_no_motion},
    {"intl_uyvy_uyvy", true, 4, IntlUYVYToUYVYMMX, IntlUYVYToUYVYMMX_no_motion},
    {"intl_uyvy_yuyv", true, 4, IntlUYVYToYUYVMMX, IntlUYVYToYUYVMMX_no_motion},
    {"intl_yuyv_i420", false, 3, IntlYUYVToI420MMX, IntlYUYVToI420MMX_no_motion},
    {"intl_uyvy_i420", true, 3, IntlUYVYToI420MMX, IntlUYVYToI420MMX_no_motion},
    {"intl_yuyv_rgb24", false, 6, IntlYUYVToRGB24MMX, IntlYUYVToRGB24MMX_no_motion},
    {"intl_uyvy_rgb24", true, 6, IntlUYVYToRGB24MMX, IntlUYVYToRGB24MMX_no_motion},
};

void register_intl() {
  for (const intl_family& f : intl_families)
    for (size2 s : yuv_sizes())
      for (bool motion : {true, false}) {
        // The variant also names the floor, which keeps the two input sizes below in separate
        // floor cases.
        const char* variant = motion ? "motion" : "still";
        const size_t field = size_t{s.w} * s.h;  // h / 2 lines of 2 x w bytes
        // The floor counts the fields that the variant compares: the previous field
        // only where motion is detected.
        const size_t in = (motion ? 3 : 2) * field;
        const size_t out = size_t{s.w} * s.h * f.out_bytes_x2 / 2;
        const intl_fn fn = motion ? f.motion : f.still;
        const bool converts = offered(
            [&](ppl_context* c, uint8_t* dst) {
              // Only the return value matters here, so blank fields will do. One buffer is cut
              // into previous, even and odd field, in the order the call takes them.
              const buffer fields(3 * field);
              const uint8_t* p = fields.data();
              return fn(c, p, p + field, p + 2 * field, dst, s.w, s.h, s.w, s.h);
            },
            out);
        if (!converts) continue;
        const std::string floor = add_floor(f.conv, variant, s, in, out);
        for (const path_choice& p : paths)
          add_ours(f.conv, variant, s, p, floor,
                   [s, f, fn, out](benchmark::State& st, ppl_context* c) {
                     // The key names the input order and size but not the conversion, so all
                     // families with the same input share one set of fields.
                     const std::string k = std::string(f.uyvy_in ? "uyvy" : "yuyv") + "/" + s.str();
                     // The previous field is the odd field of the frame before, which moved.
                     const buffer& prev = cached("prev-field/" + k, [s, f] {
                       return field_422(s, f.uyvy_in, true, 0);
                     });
                     // Both current fields use t = 1 against 0 for the previous one, which shifts
                     // the scene by two pixels and changes its noise.
                     const buffer& even = cached("even-field/" + k, [s, f] {
                       return field_422(s, f.uyvy_in, false, 1);
                     });
                     const buffer& odd = cached("odd-field/" + k, [s, f] {
                       return field_422(s, f.uyvy_in, true, 1);
                     });
                     buffer dst(out);
                     timed_loop(st, s.megapixels(), {}, [&] {
                       return fn(c, prev.data(), even.data(), odd.data(), dst.data(), s.w, s.h,
                                 s.w, s.h) != 0;
                     });
                   });
      }
}

}  // namespace

void register_ours() {
  register_bayer();
  register_prog();
  register_intl();
}

}  // namespace bench
