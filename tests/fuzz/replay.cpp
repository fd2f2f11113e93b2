// Replays the fuzz target's seeds without the fuzzer, so that the ordinary test suite runs
// every one of them through the same checks. Arguments: seed files of hex lines (as
// tests/fuzz/seeds.txt: "name: hex bytes", '#' starts a comment) or raw inputs.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

bool parse_hex(const std::string& text, std::vector<uint8_t>& out) {
  int digits = 0, value = 0;
  for (char ch : text) {
    if (std::isspace(static_cast<unsigned char>(ch))) continue;
    if (!std::isxdigit(static_cast<unsigned char>(ch))) return false;
    value = value * 16 +
            (std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0' : (ch | 0x20) - 'a' + 10);
    if (++digits % 2 == 0) out.push_back(static_cast<uint8_t>(value)), value = 0;
  }
  return digits % 2 == 0;
}

}  // namespace

int main(int argc, char** argv) {
  int passed = 0;
  for (int i = 1; i < argc; ++i) {
    std::ifstream f(argv[i], std::ios::binary);
    if (!f) {
      std::fprintf(stderr, "cannot read %s\n", argv[i]);
      return 1;
    }
    const std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::istringstream lines(all);
    std::string line;
    bool hex_file = true;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
    while (hex_file && std::getline(lines, line)) {
      if (line.empty() || line[0] == '#') continue;
      const size_t colon = line.find(':');
      std::vector<uint8_t> bytes;
      hex_file = colon != std::string::npos && parse_hex(line.substr(colon + 1), bytes);
      if (hex_file) seeds.emplace_back(line.substr(0, colon), bytes);
    }
    if (!hex_file) seeds = {{argv[i], std::vector<uint8_t>(all.begin(), all.end())}};
    for (const auto& s : seeds) {
      std::printf("%s\n", s.first.c_str());
      std::fflush(stdout);
      LLVMFuzzerTestOneInput(s.second.data(), s.second.size());  // aborts on a broken rule
      ++passed;
    }
  }
  std::printf("replayed %d inputs\n", passed);
  return 0;
}
