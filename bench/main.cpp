// orvelin's benchmark: its converters and the peers that are installed, in one run, then
// the Markdown table. Google Benchmark's flags apply (--benchmark_filter=..., 
// --benchmark_repetitions=N, --benchmark_out=FILE ...); --table_out=FILE writes the table
// to FILE instead of after the console output.
#include <cstring>
#include <string>

#include "bench.h"

int main(int argc, char** argv) {
  std::string table_path;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    constexpr const char flag[] = "--table_out=";
    if (std::strncmp(argv[i], flag, sizeof flag - 1) == 0) table_path = argv[i] + sizeof flag - 1;
    else argv[kept++] = argv[i];
  }
  argc = kept;

  bench::register_ours();
  auto peer = [](const char* name, bool found, void (*reg)()) {
    if (found) reg();
    else bench::missing_peers().push_back(name);
  };
#ifdef ORVELIN_PEER_OPENCV
  peer("OpenCV", true, bench::register_opencv);
#else
  peer("OpenCV", false, nullptr);
#endif
#ifdef ORVELIN_PEER_V4LCONVERT
  peer("libv4lconvert", true, bench::register_v4lconvert);
#else
  peer("libv4lconvert", false, nullptr);
#endif
#ifdef ORVELIN_PEER_DC1394
  peer("libdc1394", true, bench::register_dc1394);
#else
  peer("libdc1394", false, nullptr);
#endif
#ifdef ORVELIN_PEER_SWSCALE
  peer("swscale", true, bench::register_swscale);
#else
  peer("swscale", false, nullptr);
#endif
#ifdef ORVELIN_PEER_LIBYUV
  peer("libyuv", true, bench::register_libyuv);
#else
  peer("libyuv", false, nullptr);
#endif

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (const auto& [name, version] : bench::peer_versions())
    benchmark::AddCustomContext("peer " + name, version);
  auto reporter = bench::make_table_reporter(table_path);
  benchmark::RunSpecifiedBenchmarks(reporter.get());
  benchmark::Shutdown();
  return 0;
}
