// The Markdown table of a run: orvelin against the peers, all of orvelin's cases, and
// the speed goals.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include <sched.h>
#include <unistd.h>

#include "bench.h"

namespace bench {
namespace {

// Collects benchmark runs and renders them as Markdown once the run ends. The reporter prints to
// the console as usual while it folds the runs of each registered case into one of these records,
// keyed by case name. At the end, render looks cases up by conversion, variant, size and pixel
// path, compares orvelin's times with the peers', and writes the goals, the peer groups and the
// full list. A case that was not run has no record, which the tables show as a dash or leave out.
struct result {
  bool ran = false;
  bool ok = false;
  std::string message;
  // A negative restore_ms means that the run gave no such counter, so that 0 remains a real
  // measurement.
  double ms = 0, mpix = 0, restore_ms = -1;
  int runs = 0;
  // Set once the "min" aggregate has been stored; single repetitions may no longer overwrite the
  // figures after that.
  bool fastest = false;
};

std::string fmt(const char* f, double v) {
  char b[64];
  std::snprintf(b, sizeof b, f, v);
  return b;
}

// Fewer decimals as the value grows, which keeps about three significant digits: 123.4 prints as
// 123, 45.67 as 45.7, 3.214 as 3.21 and 0.1234 as 0.123.
std::string ms_text(double v) {
  return fmt(v >= 100 ? "%.0f" : v >= 10 ? "%.1f" : v >= 1 ? "%.2f" : v >= 0.1 ? "%.3f" : "%.4f", v);
}

std::string size_text(const std::string& s) {
  const auto x = s.find('x');
  return x == std::string::npos ? s : s.substr(0, x) + " x " + s.substr(x + 1);
}

// The size must have the form "640x480", which gives 307200; stod throws on text that does not
// start with a number.
double pixels(const std::string& size) {
  const auto x = size.find('x');
  return std::stod(size.substr(0, x)) * std::stod(size.substr(x + 1));
}

std::string variant_text(const std::string& v) {
  if (v == "full") return "";
  if (v == "motion") return "motion";
  if (v == "still") return "no motion";
  // The part before the first dash is the base name, and the suffixes become ratios: "q3-deci2"
  // gives "q3, 2:1". Without a dash, find returns npos and substr keeps the whole string.
  std::string out = v.substr(0, v.find('-'));
  if (v.find("-deci2") != std::string::npos) out += ", 2:1";
  if (v.find("-intp2") != std::string::npos) out += ", 1:2";
  return out;
}

std::string cpu_model() {
  std::ifstream in("/proc/cpuinfo");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("model name", 0) == 0) {
      const auto c = line.find(':');
      // Skips the colon and the space after it.
      if (c != std::string::npos) return line.substr(c + 2);
    }
  return "unknown processor";
}

// The processor's vector extensions, as its flags name them.
std::string vector_extensions() {
  std::ifstream in("/proc/cpuinfo");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("flags", 0) == 0) {
      std::istringstream words(line.substr(line.find(':') + 1));
      // Whole words go into a set, so that looking for "avx" does not match "avx2".
      std::set<std::string> flags;
      for (std::string w; words >> w;) flags.insert(w);
      static const std::pair<const char*, const char*> known[] = {
          {"mmxext", "integer SSE"}, {"sse2", "SSE2"},       {"ssse3", "SSSE3"},
          {"sse4_1", "SSE4.1"},      {"sse4_2", "SSE4.2"},   {"avx", "AVX"},
          {"avx2", "AVX2"},          {"avx512f", "AVX-512F"}, {"avx512bw", "AVX-512BW"}};
      std::string out;
      // The output follows the order of the known list, not that of the flags line. Plain "sse"
      // also counts for the integer SSE entry, since SSE includes those instructions.
      for (const auto& [flag, name] : known)
        if (flags.count(flag) || (std::string(flag) == "mmxext" && flags.count("sse")))
          out += (out.empty() ? "" : ", ") + std::string(name);
      return out.empty() ? "none listed" : out;
    }
  return "unknown";
}

// The CPU the run is pinned to, or -1 when it may run on more than one.
int pinned_cpu() {
  cpu_set_t set;
  // Pid 0 means the calling thread. The mask is read when the table is rendered, so it describes
  // the affinity at the end of the run.
  if (sched_getaffinity(0, sizeof set, &set) != 0 || CPU_COUNT(&set) != 1) return -1;
  for (int i = 0; i < CPU_SETSIZE; ++i)
    if (CPU_ISSET(i, &set)) return i;
  return -1;
}

// Extends the console reporter: each override calls the base version, so the usual output stays,
// and adds the bookkeeping for the table. The library calls ReportContext first, ReportRuns as
// cases finish, and Finalize last, which is where the table can be built from complete results.
class table_reporter : public benchmark::ConsoleReporter {
 public:
  explicit table_reporter(std::string path)
      : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular),
        path_(std::move(path)) {}

  bool ReportContext(const Context& context) override {
    // Kept for the machine line, because the context is not passed to Finalize.
    cpus_ = context.cpu_info.num_cpus;
    return ConsoleReporter::ReportContext(context);
  }

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) collect(run);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    const std::string table = render();
    // Without a path the table follows the console output; with one it goes to the file alone.
    if (path_.empty()) {
      GetOutputStream() << "\n" << table;
      return;
    }
    std::ofstream out(path_);
    out << table;
    // A file that could not be opened leaves the stream in a failed state, so this one test covers
    // that case too.
    if (!out) GetErrorStream() << "cannot write the table to " << path_ << "\n";
  }

 private:
  // Folds one run into the record of its case. With repetitions, the library delivers the single
  // runs and their aggregates through this same path, and the "min" aggregate takes precedence
  // over the single runs.
  void collect(const Run& run) {
    const std::string& name = run.run_name.function_name;
    // The registry is looked up with the bare function name, without the suffixes for repetitions
    // and the like. Names it does not hold are ignored, so later lookups with at() on registered
    // names stay valid.
    if (!registry().count(name)) return;
    result& r = results_[name];
    r.ran = true;
    r.runs = std::max<int>(r.runs, static_cast<int>(run.repetitions));
    if (run.run_type == Run::RT_Aggregate) {
      // Mean, median and other aggregates are dropped, leaving the figures as they were.
      if (run.aggregate_name != "min") return;
      r.fastest = true;
    } else {
      if (run.error_occurred) {
        // An error does not wipe out a success from another repetition; its message is kept only
        // while the case has no valid time.
        if (!r.ok) r.message = run.error_message;
        return;
      }
      // Until a minimum arrives, each successful repetition replaces the one before, so with no
      // minimum at all the last one stands.
      if (r.fastest) return;
    }
    r.ok = true;
    r.message.clear();
    // The adjusted time is in the run's own unit and the multiplier is units per second, so 2500
    // us becomes 2500 * 1e3 / 1e6 = 2.5 ms.
    r.ms = run.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
    auto c = run.counters.find("Mpix");
    // The counter is taken as megapixels per frame and divided by seconds per frame: 1.31 in 2 ms
    // gives 655 Mpix/s. A missing counter or a zero time gives 0 and avoids the division.
    r.mpix = c == run.counters.end() || r.ms <= 0 ? 0 : c->second.value / (r.ms / 1e3);
    c = run.counters.find("restore_ms");
    r.restore_ms = c == run.counters.end() ? -1 : c->second.value;
  }

  // Returns null for a case without results, and looks up without inserting, so asking for a case
  // never makes it appear as run. A case that ran but failed is returned, with ok false. The
  // pointer refers into results_.
  const result* find(const std::string& name) const {
    auto it = results_.find(name);
    return it == results_.end() || !it->second.ran ? nullptr : &it->second;
  }

  // "3.21" or the reason the case has no time.
  static std::string time_cell(const result* r) {
    if (!r) return "-";
    return r->ok ? ms_text(r->ms) : r->message;
  }

  std::string ratio_cell(const result* ours, const result* peer) const {
    std::string s = time_cell(peer);
    // The ratio needs two valid times: 1.6 ms against a peer's 3.2 ms prints "3.20 (x0.50)".
    // Otherwise the cell holds the peer's time, its error or a dash.
    if (ours && ours->ok && peer && peer->ok && peer->ms > 0)
      s += " (x" + fmt("%.2f", ours->ms / peer->ms) + ")";
    return s;
  }

  static bool has(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  }

  // Sizes come from orvelin's own cases only, without duplicates and in registration order; a size
  // that only a peer has gets no row.
  std::vector<std::string> sizes_of(const std::vector<std::string>& convs) const {
    std::vector<std::string> sizes;
    for (const std::string& name : registration_order()) {
      const case_info& c = registry().at(name);
      if (c.kind == case_kind::ours && has(convs, c.conv) && !has(sizes, c.size))
        sizes.push_back(c.size);
    }
    return sizes;
  }

  // The peer columns of a group: labels of peers that ran, in registration order.
  std::vector<std::string> peer_labels(const std::vector<std::string>& convs) const {
    std::vector<std::string> labels;
    for (const std::string& name : registration_order()) {
      const case_info& c = registry().at(name);
      // A non-null find is enough here, so a peer that ran and failed keeps its column and shows
      // its message there.
      if (c.kind == case_kind::peer && find(name) && has(convs, c.conv) && !has(labels, c.peer))
        labels.push_back(c.peer);
    }
    return labels;
  }

  // Peers are matched by their displayed label, so the goal and group tables depend on the exact
  // label text used at registration. An empty string means that no such peer case is registered.
  std::string peer_case(const std::string& conv, const std::string& size,
                        const std::string& label) const {
    for (const auto& [name, c] : registry())
      if (c.kind == case_kind::peer && c.conv == conv && c.size == size && c.peer == label)
        return name;
    return {};
  }

  struct group {
    const char* title;
    std::vector<std::string> convs;
    std::vector<std::string> variants;
  };

  // Builds the rows before printing anything, so that a group without results leaves no heading.
  // Rows go by size, then conversion, then variant, and the peer cells follow the order of labels,
  // which also makes the header columns.
  void render_group(std::ostringstream& o, const group& g) const {
    const std::vector<std::string> labels = peer_labels(g.convs);
    std::vector<std::string> lines;
    for (const std::string& size : sizes_of(g.convs))
      for (const std::string& conv : g.convs)
        for (const std::string& variant : g.variants) {
          const std::string name = ours_name(conv, variant, size, "16px");
          // Not every conversion exists at every size and variant; this check also protects the
          // at() call below, which throws on an unknown name.
          if (!registry().count(name)) continue;
          const result* ours = find(name);
          bool any_peer = false;
          std::string line = "| " + conv_label(conv);
          if (!variant_text(variant).empty()) line += " " + variant_text(variant);
          line += " | " + size_text(size) + " | " + time_cell(ours) + " | " +
                  (ours && ours->ok ? fmt("%.0f", ours->mpix) : "") + " | " +
                  time_cell(find(registry().at(name).floor));
          for (const std::string& label : labels) {
            // Peers have no variant, so the same peer time stands beside each of orvelin's
            // qualities and only the ratio changes.
            const result* peer = find(peer_case(conv, size, label));
            any_peer = any_peer || peer;
            line += " | " + ratio_cell(ours, peer);
          }
          // The row stays if either side ran, so a filtered run with peers alone still shows their
          // times.
          if (ours || any_peer) lines.push_back(line + " |\n");
        }
    if (lines.empty()) return;
    o << "### " << g.title << "\n\n| conversion | size | orvelin | Mpix/s | copy floor";
    for (const std::string& l : labels) o << " | " << l;
    o << " |\n|---|---|--:|--:|--:";
    // One right-aligned column for each peer label, to match the header cells added above.
    for (size_t i = 0; i < labels.size(); ++i) o << "|--:";
    o << "|\n";
    for (const std::string& l : lines) o << l;
    if (labels.empty()) o << "\nNo peer of this conversion is installed.\n";
    o << "\n";
  }

  // Puts the two pixel paths of a conversion, variant and size on one row, whichever of them was
  // registered first.
  void render_all(std::ostringstream& o) const {
    o << "## All of orvelin's cases\n\n"
         "| conversion | variant | size | 16-pixel path | Mpix/s | 8-pixel path | Mpix/s | "
         "copy floor | source restore |\n|---|---|---|--:|--:|--:|--:|--:|--:|\n";
    std::set<std::string> done;
    for (const std::string& name : registration_order()) {
      const case_info& c = registry().at(name);
      if (c.kind != case_kind::ours) continue;
      const std::string key = c.conv + "/" + c.variant + "/" + c.size;
      // The key leaves out the pixel path, so the second path's case finds its key already present
      // and adds no second row.
      if (!done.insert(key).second) continue;
      const result* wide = find(ours_name(c.conv, c.variant, c.size, "16px"));
      const result* narrow = find(ours_name(c.conv, c.variant, c.size, "8px"));
      if (!wide && !narrow) continue;
      auto mpix = [](const result* r) { return r && r->ok ? fmt("%.0f", r->mpix) : ""; };
      std::string restore;
      // The 16-pixel run's restore time is preferred; the 8-pixel one fills in only when the first
      // has none.
      for (const result* r : {wide, narrow})
        if (restore.empty() && r && r->ok && r->restore_ms >= 0) restore = ms_text(r->restore_ms);
      o << "| " << conv_label(c.conv) << " | " << variant_text(c.variant) << " | "
        << size_text(c.size) << " | " << time_cell(wide) << " | " << mpix(wide) << " | "
        << time_cell(narrow) << " | " << mpix(narrow) << " | " << time_cell(find(c.floor))
        << " | " << restore << " |\n";
    }
    o << "\n";
  }

  // One goal: orvelin's case against one peer (or the fastest of a conversion's peers
  // when `label` is empty), met when the time ratio is below `limit`.
  void render_goal(std::ostringstream& o, const std::string& text, const std::string& conv,
                   const std::string& variant, const std::string& label, double limit) const {
    const std::string size = "1280x1024";
    const std::string ours_case = ours_name(conv, variant, size, "16px");
    const result* ours = find(ours_case);
    std::string peer_text = label;
    const result* peer = nullptr;
    bool installed = false;
    if (label.empty()) {
      for (const auto& [name, c] : registry()) {
        if (c.kind != case_kind::peer || c.conv != conv || c.size != size) continue;
        installed = true;
        const result* r = find(name);
        // Peers that failed or were not run cannot win; if none has a valid time, peer stays null
        // while installed still tells whether one was registered.
        if (r && r->ok && (!peer || r->ms < peer->ms)) peer = r, peer_text = c.peer;
      }
      if (!peer) peer_text = "the fastest peer";
    } else {
      const std::string name = peer_case(conv, size, label);
      installed = !name.empty();
      peer = find(name);
    }
    std::string verdict;
    // The order matters: orvelin's own state is judged first, then whether the peer is registered,
    // has run and has succeeded. The last branch may therefore use both pointers and both times.
    if (!ours) verdict = "not run";
    else if (!ours->ok) verdict = "not measured: orvelin " + ours->message;
    else if (!installed) verdict = "not measured: peer not installed";
    else if (!peer) verdict = "not measured: peer not run";
    else if (!peer->ok) verdict = "not measured: peer " + peer->message;
    else {
      const double ratio = ours->ms / peer->ms;
      // A limit below 1 is also met by a ratio equal to it, while a limit of 1 or more needs a
      // smaller ratio. A miss reports the factor over the limit: 0.50 against 0.40 gives x1.25.
      verdict = ratio < limit || (limit < 1 && ratio <= limit) ? "met"
                                                             : "missed by x" + fmt("%.2f", ratio / limit);
    }
    o << "| " << text << " | " << peer_text << " | " << time_cell(ours) << " | "
      << time_cell(peer) << " | "
      << (ours && ours->ok && peer && peer->ok ? "x" + fmt("%.2f", ours->ms / peer->ms) : "")
      << " | " << (limit == 1.0 ? "below x1" : "x" + fmt(limit < 1 ? "%.2f" : "%.1f", limit))
      << " | " << verdict
      << " |\n";
  }

  // Narrow and tiny frames: the cost per pixel of 176 x 144 Bayer and of the 720-wide YUV
  // frames on the 16-pixel path against 640 x 480's (within x1.15), and the fixed cost of
  // a frame (below 0.5 us): a 64 x 12 frame's time less its rows at the rate of a
  // 64 x 1024 frame's, on the 8-pixel path, which every frame below 128 pixels wide takes.
  void render_small_frames(std::ostringstream& o) const {
    std::ostringstream rows;
    // Adds a row only when both sizes have valid times, so a partial run drops the comparison
    // instead of showing blanks.
    auto per_pixel = [&](const std::string& text, const std::string& conv,
                         const std::string& variant, const std::string& size) {
      const result* small = find(ours_name(conv, variant, size, "16px"));
      const result* base = find(ours_name(conv, variant, "640x480", "16px"));
      if (!small || !small->ok || !base || !base->ok) return;
      // Example: 0.1 ms for the 25344 pixels of 176 x 144 against 1 ms for the 307200 of 640 x 480
      // gives x1.21, which misses x1.15 by x1.05.
      const double ratio = (small->ms / pixels(size)) / (base->ms / pixels("640x480"));
      rows << "| " << text << " | " << size_text(size) << " per pixel against 640 x 480 | "
           << ms_text(small->ms) << " ms | " << ms_text(base->ms) << " ms | x"
           << fmt("%.2f", ratio) << " | x1.15 | "
           << (ratio <= 1.15 ? "met" : "missed by x" + fmt("%.2f", ratio / 1.15)) << " |\n";
    };
    auto fixed = [&](const std::string& text, const std::string& conv, const std::string& variant) {
      const result* tiny = find(ours_name(conv, variant, "64x12", "8px"));
      const result* tall = find(ours_name(conv, variant, "64x1024", "8px"));
      if (!tiny || !tiny->ok || !tall || !tall->ok) return;
      // Both frames are 64 wide, so this is the ratio of their rows, 12 / 1024, or about 0.0117.
      const double rows_of = pixels("64x12") / pixels("64x1024");
      // Takes a frame's time as a fixed cost F plus a cost per row. Subtracting the scaled tall
      // frame cancels the rows but also removes F * rows_of, hence the division. With F = 0.4 us
      // and 0.1 us per row, the frames take 1.6 and 102.8 us, and (1.6 - 1.205) / 0.988 gives back
      // 0.4. The 1e3 turns milliseconds into microseconds.
      const double us = 1e3 * (tiny->ms - tall->ms * rows_of) / (1 - rows_of);
      rows << "| " << text << " | 64 x 12 against 64 x 1024: fixed cost (8-pixel path) | "
           << fmt("%.2f", 1e3 * tiny->ms) << " us | " << ms_text(tall->ms) << " ms | "
           << fmt("%.2f", us) << " us | 0.5 us | "
           << (us < 0.5 ? "met" : "missed by " + fmt("%.2f", us - 0.5) + " us") << " |\n";
    };
    for (const char* q : {"q3", "q2", "q1", "q0"}) {
      for (const char* conv : {"bayer_i420", "bayer_yuyv", "bayer_rgb24"})
        per_pixel(conv_label(conv) + " " + q, conv, q, "176x144");
      fixed(conv_label("bayer_i420") + " " + q, "bayer_i420", q);
    }
    // Conversions whose name starts with "intl" are looked up under the "motion" variant, the
    // others under "full".
    for (const char* conv : {"yuyv_i420", "yuyv_rgb24", "intl_yuyv_i420"})
      for (const char* size : {"720x480", "720x576"})
        per_pixel(conv_label(conv), conv, std::string(conv).rfind("intl", 0) == 0 ? "motion" : "full",
                  size);
    // Rows were gathered in their own stream, so the heading can be left out when there are none.
    if (rows.str().empty()) return;
    o << "\n## Small and 720-wide frames\n\n"
         "| conversion | measure | orvelin | against | ratio or cost | limit | result |\n"
         "|---|---|--:|--:|--:|--:|---|\n"
      << rows.str();
  }

  // The largest repetition count over all cases, used for the note on how times were chosen; 0
  // when nothing was collected, which reads as one run.
  int runs_per_case() const {
    int n = 0;
    for (const auto& [name, r] : results_) n = std::max(n, r.runs);
    return n;
  }

  // Assembles the whole document in reading order: machine and peers, notes on the figures, speed
  // goals, small frames, peer groups, then all cases. It only reads the collected results and the
  // registry.
  std::string render() const {
    std::ostringstream o;
    const int runs = runs_per_case();
    o << "## Benchmark\n\n"
      << "Machine: " << cpu_model() << " (" << cpus_ << " logical CPUs; vector extensions "
      << vector_extensions() << "); every case on one thread, "
      << (pinned_cpu() >= 0 ? "pinned to CPU " + std::to_string(pinned_cpu())
                            : std::string("not pinned to one CPU"))
      << "; compiler " << __VERSION__ << ".\n";
    std::string found, missing;
    for (const auto& [peer, version] : peer_versions())
      found += (found.empty() ? "" : ", ") + peer + " " + version;
    for (const std::string& m : missing_peers()) missing += (missing.empty() ? "" : ", ") + m;
    o << "Peers: " << (found.empty() ? "none" : found) << "."
      << (missing.empty() ? "" : " Not installed: " + missing + ".") << "\n\n"
      << "Milliseconds per frame, "
      << (runs > 1 ? "the fastest of " + std::to_string(runs) + " runs" : "one run")
      << " each; Mpix/s counts input pixels. In brackets: orvelin's time over the peer's "
         "(below 1, orvelin is faster). orvelin runs its 16-pixel path on 16-byte aligned "
         "buffers; its Bayer source is restored from a pristine copy before every frame, "
         "outside the timed region. The copy floor reads every input byte and writes every "
         "output byte once. Conversions the library does not offer at a size are left out.\n\n";
    o << "## Speed goals (1280 x 1024, 16-pixel path)\n\n"
         "| goal | against | orvelin | peer | ratio | limit | result |\n"
         "|---|---|--:|--:|--:|--:|---|\n";
    struct bayer_goals {
      const char* name;
      const char* conv;
      const char* bilinear;
      const char* edge_aware;
      double q0_limit;  // the family's own limit at quality 0
    };
    // The peer names must equal the labels given at registration, character for character;
    // otherwise peer_case finds nothing and the goal reads as "peer not installed".
    const bayer_goals bayer[] = {
        {"I420", "bayer_i420", "OpenCV bilinear + BGR to I420", "OpenCV edge-aware + BGR to I420", 1.0},
        {"YUYV", "bayer_yuyv", "OpenCV bilinear + libyuv", "OpenCV edge-aware + libyuv", 1.0},
        {"UYVY", "bayer_uyvy", "OpenCV bilinear + libyuv", "OpenCV edge-aware + libyuv", 1.0},
        {"RGB24", "bayer_rgb24", "OpenCV bilinear", "OpenCV edge-aware", 1.5},
        {"RGB32", "bayer_rgb32", "OpenCV bilinear", "OpenCV edge-aware + BGR to BGRA", 1.5},
    };
    for (const bayer_goals& g : bayer) {
      const std::string to = std::string("Bayer to ") + g.name;
      render_goal(o, to + " q3 faster than the bilinear peer", g.conv, "q3", g.bilinear, 1.0);
      render_goal(o, to + " q3 at most x0.40 of the bilinear peer", g.conv, "q3", g.bilinear, 0.4);
      // The wording follows the limit: a family with 1.0 must beat the edge-aware peer, one with
      // 1.5 may take up to half as long again. The exact comparison works because the value is the
      // same literal as in the table.
      render_goal(o, to + (g.q0_limit == 1.0 ? " q0 faster than" : " q0 within x1.5 of") +
                         " the edge-aware peer",
                  g.conv, "q0", g.edge_aware, g.q0_limit);
      render_goal(o, to + " q0 at most x0.85 of the edge-aware peer", g.conv, "q0", g.edge_aware,
                  0.85);
    }
    render_goal(o, "YUYV to I420 within x1.5 of libyuv", "yuyv_i420", "full", "libyuv", 1.5);
    render_goal(o, "UYVY to I420 within x1.5 of libyuv", "uyvy_i420", "full", "libyuv", 1.5);
    render_goal(o, "YUYV to RGB24 at most x1.2 of libyuv", "yuyv_rgb24", "full",
                "libyuv to ARGB to RGB24", 1.2);
    render_goal(o, "UYVY to RGB24 at most x1.2 of libyuv", "uyvy_rgb24", "full",
                "libyuv to ARGB to RGB24", 1.2);
    render_small_frames(o);
    o << "\n## Against the peers (16-pixel path)\n\n";
    const std::vector<std::string> qualities{"q3", "q2", "q1", "q0"};
    // Conversions in one group share a table and its peer columns, so a peer that covers only one
    // of them shows a dash in the other's rows.
    const group groups[] = {
        {"Bayer to I420", {"bayer_i420"}, qualities},
        {"Bayer to YUYV and UYVY", {"bayer_yuyv", "bayer_uyvy"}, qualities},
        {"Bayer to RGB24", {"bayer_rgb24"}, qualities},
        {"Bayer to RGB32", {"bayer_rgb32"}, qualities},
        {"YUYV and UYVY to I420", {"yuyv_i420", "uyvy_i420"}, {"full"}},
        {"YUYV and UYVY to RGB24", {"yuyv_rgb24", "uyvy_rgb24"}, {"full"}},
        {"RGB24 to RGB32", {"rgb24_rgb32"}, {"full"}},
    };
    for (const group& g : groups) render_group(o, g);
    render_all(o);
    return o.str();
  }

  std::string path_;
  int cpus_ = 0;
  // Keyed by registered case name. Filled by collect and read through find, which hands out
  // pointers to its elements.
  std::map<std::string, result> results_;
};

}  // namespace

// A function-local static is built on first use, so callers may add names at any point of
// start-up. They all share this one list, which render prints as not installed.
std::vector<std::string>& missing_peers() {
  static std::vector<std::string> m;
  return m;
}

// The caller owns the reporter, and an empty path sends the table to the console.
std::unique_ptr<benchmark::BenchmarkReporter> make_table_reporter(const std::string& path) {
  return std::make_unique<table_reporter>(path);
}

}  // namespace bench
