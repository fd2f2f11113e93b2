// Buffers, the synthetic scene, the floor copy, the timed loop and the case registry.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>

#include "bench.h"

namespace bench {

buffer::buffer(size_t n) : n_(n) {
  const size_t rounded = std::max<size_t>((n + 63) / 64 * 64, 64);
  p_.reset(static_cast<uint8_t*>(std::aligned_alloc(64, rounded)));
  if (!p_) throw std::bad_alloc();
  std::memset(p_.get(), 0, rounded);
}

// ---- the scene ---------------------------------------------------------------------------

namespace {

uint8_t clamp8(double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); }

uint32_t hash(uint32_t x, uint32_t y, uint32_t t) {
  uint32_t h = x * 0x9e3779b1u ^ (y + 0x7f4a7c15u) * 0x85ebca77u ^ t * 0xc2b2ae3du;
  h ^= h >> 15;
  h *= 0x2c1b3c6du;
  h ^= h >> 12;
  return h;
}

// BT.601 studio range, as cameras deliver it.
void to_yuv(rgb c, uint8_t& y, uint8_t& u, uint8_t& v) {
  y = clamp8(16 + (65.481 * c.r + 128.553 * c.g + 24.966 * c.b) / 255);
  u = clamp8(128 + (-37.797 * c.r - 74.203 * c.g + 112.0 * c.b) / 255);
  v = clamp8(128 + (112.0 * c.r - 93.786 * c.g - 18.214 * c.b) / 255);
}

}  // namespace

// Smooth gradients, colour bars, a grey ramp, a zone plate with fine rings and edges at
// every angle, fine vertical lines, and a little sensor noise: demosaicing that adapts to
// edges meets both flat areas and detail.
rgb scene(uint32_t xi, uint32_t yi, uint32_t w, uint32_t h, uint32_t t) {
  const double x = double(xi) + 2.0 * t, y = double(yi);
  const double u = x / w, v = y / h;
  double r = 40 + 170 * u, g = 30 + 160 * v, b = 210 - 75 * (u + v);
  if (v < 0.125) {
    const int bar = static_cast<int>(u * 8) & 7;  // white, yellow, cyan, green, ...
    r = (bar & 2) ? 40 : 190;
    g = (bar & 4) ? 40 : 190;
    b = (bar & 1) ? 40 : 190;
  } else if (v > 0.875) {
    r = g = b = 16 + 220 * u;
  } else {
    const double dx = x - w / 2.0, dy = y - h / 2.0;
    const double rad = std::min(w, h) * 0.3;
    const double d2 = dx * dx + dy * dy;
    if (d2 < rad * rad) {
      const double ring = 70 * std::sin(d2 * 3.14159265 / (rad * 2.5));
      r += ring;
      g += ring;
      b += ring;
    } else if (u > 0.05 && u < 0.15 && xi % 3 == 0) {
      r *= 0.3;
      g *= 0.3;
      b *= 0.3;
    }
  }
  const int noise = static_cast<int>(hash(xi, yi, t) & 15) - 8;
  return {clamp8(r + noise), clamp8(g + noise), clamp8(b + noise)};
}

const buffer& cached(const std::string& key, const std::function<buffer()>& make) {
  static std::map<std::string, buffer> frames;
  auto it = frames.find(key);
  if (it == frames.end()) it = frames.emplace(key, make()).first;
  return it->second;
}

const buffer& bayer_frame(size2 s) {
  return cached("bayer/" + s.str(), [s] { return bayer_bggr(s); });
}
const buffer& yuyv_frame(size2 s) {
  return cached("yuyv/" + s.str(), [s] { return packed_422(s, false); });
}
const buffer& uyvy_frame(size2 s) {
  return cached("uyvy/" + s.str(), [s] { return packed_422(s, true); });
}
const buffer& bgr24_frame(size2 s) {
  return cached("bgr24/" + s.str(), [s] { return bgr24(s); });
}

namespace {

// The mosaic of the picture colour_at(x, y): even rows B G, odd rows G R.
template <class ColourAt>
buffer mosaic_bggr(size2 s, ColourAt colour_at) {
  buffer out(size_t{s.w} * s.h);
  for (uint32_t y = 0; y < s.h; ++y)
    for (uint32_t x = 0; x < s.w; ++x) {
      const rgb c = colour_at(x, y);
      const bool odd_row = y & 1, odd_col = x & 1;
      out.data()[size_t{y} * s.w + x] = odd_row == odd_col ? (odd_row ? c.r : c.b) : c.g;
    }
  return out;
}

}  // namespace

buffer bayer_bggr(size2 s) {
  return mosaic_bggr(s, [s](uint32_t x, uint32_t y) { return scene(x, y, s.w, s.h); });
}

buffer flat_bayer_bggr(size2 s, rgb c) {
  return mosaic_bggr(s, [c](uint32_t, uint32_t) { return c; });
}

namespace {

// One line of packed 4:2:2 at 2 x w bytes.
void line_422(uint8_t* p, uint32_t y, size2 s, bool uyvy, uint32_t t) {
  for (uint32_t x = 0; x < s.w; x += 2) {
    uint8_t y0, u0, v0, y1, u1, v1;
    to_yuv(scene(x, y, s.w, s.h, t), y0, u0, v0);
    to_yuv(scene(x + 1, y, s.w, s.h, t), y1, u1, v1);
    const uint8_t u = static_cast<uint8_t>((u0 + u1 + 1) / 2), v = static_cast<uint8_t>((v0 + v1 + 1) / 2);
    uint8_t* q = p + 2 * x;
    if (uyvy) q[0] = u, q[1] = y0, q[2] = v, q[3] = y1;
    else q[0] = y0, q[1] = u, q[2] = y1, q[3] = v;
  }
}

}  // namespace

buffer packed_422(size2 s, bool uyvy, uint32_t t) {
  buffer out(size_t{2} * s.w * s.h);
  for (uint32_t y = 0; y < s.h; ++y) line_422(out.data() + size_t{2} * s.w * y, y, s, uyvy, t);
  return out;
}

buffer field_422(size2 s, bool uyvy, bool odd, uint32_t t) {
  buffer out(size_t{s.w} * s.h);  // h / 2 lines of 2 x w bytes
  for (uint32_t i = 0; i < s.h / 2; ++i)
    line_422(out.data() + size_t{2} * s.w * i, 2 * i + (odd ? 1 : 0), s, uyvy, t);
  return out;
}

// Lines of 3 x w / 2 bytes: groups of four pixels as two chroma and four luma bytes, in
// the order of the format's name.
buffer packed_420(size2 s, bool uyvy) {
  const size_t line = size_t{3} * s.w / 2;
  buffer out(line * s.h);
  for (uint32_t y = 0; y < s.h; ++y) {
    uint8_t* p = out.data() + line * y;
    for (uint32_t x = 0; x + 4 <= s.w; x += 4) {
      uint8_t ys[4], u = 0, v = 0;
      for (int k = 0; k < 4; ++k) to_yuv(scene(x + k, y, s.w, s.h), ys[k], u, v);
      uint8_t* q = p + 6 * (x / 4);
      if (uyvy) q[0] = u, q[1] = ys[0], q[2] = v, q[3] = ys[1];
      else q[0] = ys[0], q[1] = u, q[2] = ys[1], q[3] = v;
      q[4] = ys[2];
      q[5] = ys[3];
    }
  }
  return out;
}

buffer bgr24(size2 s) {
  buffer out(size_t{3} * s.w * s.h);
  for (uint32_t y = 0; y < s.h; ++y)
    for (uint32_t x = 0; x < s.w; ++x) {
      const rgb c = scene(x, y, s.w, s.h);
      uint8_t* q = out.data() + 3 * (size_t{y} * s.w + x);
      q[0] = c.b, q[1] = c.g, q[2] = c.r;
    }
  return out;
}

namespace {
bool near(int a, int b) { return std::abs(a - b) <= 12; }
}  // namespace

bool near_probe_rgb(uint8_t r, uint8_t g, uint8_t b) {
  return near(r, probe_colour.r) && near(g, probe_colour.g) && near(b, probe_colour.b);
}

bool near_probe_chroma(uint8_t u, uint8_t v) {
  uint8_t ey, eu, ev;
  to_yuv(probe_colour, ey, eu, ev);
  return near(u, eu) && near(v, ev);
}

// ---- the floor -----------------------------------------------------------------------------

void floor_copy(const uint8_t* src, size_t in_bytes, uint8_t* dst, size_t out_bytes) {
  const size_t n = std::min(in_bytes, out_bytes);
  std::memcpy(dst, src, n);
  if (out_bytes > in_bytes) {
    // The output is larger: the rest of it is written from the (now cached) input again.
    for (size_t done = n; done < out_bytes;) {
      const size_t k = std::min(in_bytes, out_bytes - done);
      std::memcpy(dst + done, src, k);
      done += k;
    }
  } else if (in_bytes > out_bytes) {
    // The input is larger: the rest of it is read and folded into one word.
    uint64_t acc = 0;
    const uint8_t* p = src + n;
    size_t left = in_bytes - n;
    for (; left >= 8; left -= 8, p += 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      acc ^= w;
    }
    for (; left; --left) acc ^= *p++;
    benchmark::DoNotOptimize(acc);
  }
  benchmark::ClobberMemory();
}

// ---- timing ----------------------------------------------------------------------------

void timed_loop(benchmark::State& st, double megapixels, const std::function<void()>& restore,
                const std::function<bool()>& convert) {
  using clock = std::chrono::steady_clock;
  double convert_s = 0, restore_s = 0;
  int64_t frames = 0;
  for (auto _ : st) {
    const auto t0 = clock::now();
    if (restore) restore();
    const auto t1 = clock::now();
    const bool ok = convert();
    benchmark::ClobberMemory();
    const auto t2 = clock::now();
    if (!ok) {
      st.SkipWithError("not converted");
      break;
    }
    const double s = std::chrono::duration<double>(t2 - t1).count();
    st.SetIterationTime(s);
    convert_s += s;
    restore_s += std::chrono::duration<double>(t1 - t0).count();
    ++frames;
  }
  if (frames == 0 || convert_s <= 0) return;
  st.counters["Mpix/s"] = benchmark::Counter(megapixels * double(frames) / convert_s);
  // The rate of the fastest run follows from its time (the fastest of the rates need not).
  st.counters["Mpix"] = benchmark::Counter(megapixels);
  if (restore) st.counters["restore_ms"] = benchmark::Counter(restore_s * 1e3 / double(frames));
}

// ---- the registry ---------------------------------------------------------------------------

namespace {
std::map<std::string, case_info>& mutable_registry() {
  static std::map<std::string, case_info> r;
  return r;
}
std::vector<std::string>& mutable_order() {
  static std::vector<std::string> o;
  return o;
}
}  // namespace

const std::map<std::string, case_info>& registry() { return mutable_registry(); }
const std::vector<std::string>& registration_order() { return mutable_order(); }

void add_case(const std::string& name, const case_info& info,
              std::function<void(benchmark::State&)> fn) {
  // A peer runs only beside a conversion of ours at its size (ours register first).
  if (info.kind == case_kind::peer) {
    bool ours = false;
    for (const auto& [n, c] : mutable_registry())
      ours = ours || (c.kind == case_kind::ours && c.conv == info.conv && c.size == info.size);
    if (!ours) return;
  }
  if (!mutable_registry().emplace(name, info).second)
    throw std::logic_error("benchmark case registered twice: " + name);
  mutable_order().push_back(name);
  benchmark::RegisterBenchmark(name.c_str(), [fn](benchmark::State& st) { fn(st); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      // On a shared machine load only ever adds time: the fastest run is the steadiest.
      ->ComputeStatistics("min", [](const std::vector<double>& v) {
        return *std::min_element(v.begin(), v.end());
      });
}

std::string ours_name(const std::string& conv, const std::string& variant,
                      const std::string& size, const std::string& path) {
  return "ours/" + conv + "/" + variant + "/" + size + "/" + path;
}

const std::vector<size2>& bayer_sizes() {
  static const std::vector<size2> s{{640, 480}, {1280, 1024}};
  return s;
}

// The smallest standard size, for the cost per pixel of narrow frames; the smallest frame
// the geometry accepts and a tall one of its width, whose difference is the cost of rows
// and leaves the fixed cost of a frame.
const std::vector<size2>& bayer_small_sizes() {
  static const std::vector<size2> s{{176, 144}, {64, 12}, {64, 1024}};
  return s;
}

// The full-size pairs that YUV and interlaced input accept.
const std::vector<size2>& yuv_sizes() {
  static const std::vector<size2> s{{640, 480}, {704, 480}, {704, 576},
                                    {720, 480}, {720, 576}, {1280, 1024}};
  return s;
}

std::vector<std::pair<std::string, std::string>>& peer_versions() {
  static std::vector<std::pair<std::string, std::string>> v;
  return v;
}

std::string conv_label(const std::string& conv) {
  static const std::map<std::string, std::string> labels{
      {"bayer_i420", "Bayer to I420"},
      {"bayer_yuyv", "Bayer to YUYV"},
      {"bayer_uyvy", "Bayer to UYVY"},
      {"bayer_rgb24", "Bayer to RGB24"},
      {"bayer_rgb32", "Bayer to RGB32"},
      {"yuyv_i420", "YUYV to I420"},
      {"uyvy_i420", "UYVY to I420"},
      {"yuyv_rgb24", "YUYV to RGB24"},
      {"uyvy_rgb24", "UYVY to RGB24"},
      {"yuyvyyyy_i420", "YUYVYYYY to I420"},
      {"uyvyyyyy_i420", "UYVYYYYY to I420"},
      {"rgb24_rgb32", "RGB24 to RGB32"},
      {"intl_yuyv_yuyv", "interlaced YUYV to YUYV"},
      {"intl_uyvy_uyvy", "interlaced UYVY to UYVY"},
      {"intl_uyvy_yuyv", "interlaced UYVY to YUYV"},
      {"intl_yuyv_i420", "interlaced YUYV to I420"},
      {"intl_uyvy_i420", "interlaced UYVY to I420"},
      {"intl_yuyv_rgb24", "interlaced YUYV to RGB24"},
      {"intl_uyvy_rgb24", "interlaced UYVY to RGB24"},
  };
  auto it = labels.find(conv);
  return it == labels.end() ? conv : it->second;
}

}  // namespace bench
