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
  // A peer not found at configure time is named in the table as not installed.
#ifdef ORVELIN_PEER_OPENCV
  bench::register_opencv();
#else
  bench::missing_peers().push_back("OpenCV");
#endif
#ifdef ORVELIN_PEER_V4LCONVERT
  bench::register_v4lconvert();
#else
  bench::missing_peers().push_back("libv4lconvert");
#endif
#ifdef ORVELIN_PEER_DC1394
  bench::register_dc1394();
#else
  bench::missing_peers().push_back("libdc1394");
#endif
#ifdef ORVELIN_PEER_SWSCALE
  bench::register_swscale();
#else
  bench::missing_peers().push_back("swscale");
#endif
#ifdef ORVELIN_PEER_LIBYUV
  bench::register_libyuv();
#else
  bench::missing_peers().push_back("libyuv");
#endif
#if defined(ORVELIN_PEER_OPENCV) && defined(ORVELIN_PEER_LIBYUV)
  bench::register_opencv_libyuv();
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
