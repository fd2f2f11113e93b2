// What every benchmark case shares: frame buffers, the synthetic scene, the timed loop and
// the registry of cases that the table is built from.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bench {

// ---- buffers -------------------------------------------------------------------------

// A heap buffer whose start is 64-byte aligned, so that every path sees aligned data.
class buffer {
 public:
  buffer() = default;
  explicit buffer(size_t n);
  uint8_t* data() const { return p_.get(); }
  size_t size() const { return n_; }

 private:
  struct release {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<uint8_t, release> p_;
  size_t n_ = 0;
};

// ---- frames ----------------------------------------------------------------------------

struct size2 {
  uint32_t w, h;
  std::string str() const { return std::to_string(w) + "x" + std::to_string(h); }
  double megapixels() const { return double(w) * h / 1e6; }
};

// The test scene at (x, y) of a w x h frame; `t` shifts it, for a second frame that moved.
struct rgb {
  uint8_t r, g, b;
};
rgb scene(uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t t = 0);

// The scene in each input format this benchmark feeds.
buffer bayer_bggr(size2 s);                   // even rows B G, odd rows G R
buffer packed_422(size2 s, bool uyvy, uint32_t t = 0);
buffer packed_420(size2 s, bool uyvy);        // YUYVYYYY / UYVYYYYY, 1.5 bytes a pixel
buffer bgr24(size2 s);
// One field of a packed 4:2:2 frame: its even or odd lines.
buffer field_422(size2 s, bool uyvy, bool odd, uint32_t t = 0);
// A frame made once per key and kept for the whole run (making one takes longer than
// converting it).
const buffer& cached(const std::string& key, const std::function<buffer()>& make);
// The cached source frames that ours and the peers convert alike.
const buffer& bayer_frame(size2 s);
const buffer& yuyv_frame(size2 s);
const buffer& uyvy_frame(size2 s);
const buffer& bgr24_frame(size2 s);

// A flat-colour Bayer mosaic, for checking which pattern a peer reads.
buffer flat_bayer_bggr(size2 s, rgb c);

// The colour the pattern check uses, and a check of a converted pixel against it.
constexpr rgb probe_colour{30, 100, 200};
bool near_probe_rgb(uint8_t r, uint8_t g, uint8_t b);
// Chroma alone tells the pattern: a mosaic read as RGGB swaps the signs of U - 128 and
// V - 128. (Luma weights differ between peers: swscale's Bayer to YUV420P weighs red as
// blue and blue as red.)
bool near_probe_chroma(uint8_t u, uint8_t v);

// ---- the floor: read every input byte once, write every output byte once -------------

void floor_copy(const uint8_t* src, size_t in_bytes, uint8_t* dst, size_t out_bytes);

// ---- timing ----------------------------------------------------------------------------

// Runs the loop with manual time: only `convert` is timed. `restore` (may be empty) runs
// before each conversion, is timed on its own and reported as the counter "restore_ms".
// A conversion that returns false marks the case "not converted" and stops it: a call that
// did nothing must never be read as a fast one.
void timed_loop(benchmark::State& st, double megapixels, const std::function<void()>& restore,
                const std::function<bool()>& convert);

// ---- the registry ------------------------------------------------------------------------

enum class case_kind { ours, peer, floor };

struct case_info {
  case_kind kind;
  std::string conv;     // conversion key shared by ours, peers and floors, e.g. "bayer_i420"
  std::string variant;  // ours: "q3", "q3-deci2", ...; floors: the mode; peers: ""
  std::string size;     // "1280x1024"
  std::string path;     // ours: "16px" or "8px"
  std::string peer;     // peers: the column label
  std::string floor;    // ours: the name of its floor case
};

const std::map<std::string, case_info>& registry();
const std::vector<std::string>& registration_order();

// Registers a case under `name` (unique) with manual time in milliseconds; a peer's case
// only where orvelin has a case of the same conversion and size.
void add_case(const std::string& name, const case_info& info,
              std::function<void(benchmark::State&)> fn);

// The name of one of orvelin's cases, as it is registered and as the table looks it up.
std::string ours_name(const std::string& conv, const std::string& variant,
                      const std::string& size, const std::string& path);

// The sizes each family runs at (orvelin's Bayer cases also at the small sizes, at full
// size only).
const std::vector<size2>& bayer_sizes();
const std::vector<size2>& bayer_small_sizes();
const std::vector<size2>& yuv_sizes();

// Labels of the conversions, for the table.
std::string conv_label(const std::string& conv);

// Peers found at configure time and their versions, filled by each peer's registration.
std::vector<std::pair<std::string, std::string>>& peer_versions();
// Peers that were not found at configure time.
std::vector<std::string>& missing_peers();

// ---- registration, one per source file -----------------------------------------------
void register_ours();
void register_opencv();
void register_v4lconvert();
void register_dc1394();
void register_swscale();
void register_libyuv();
void register_opencv_libyuv();  // chains of the two

// ---- the table -----------------------------------------------------------------------
// A display reporter that prints the console output and, at the end, the Markdown table.
std::unique_ptr<benchmark::BenchmarkReporter> make_table_reporter(const std::string& table_path);

}  // namespace bench
