// Runs one caption operation a fixed number of times with callgrind's instrumentation on only
// around the loop, so that callgrind's total is the instructions of exactly those runs:
//   valgrind --tool=callgrind --instr-atstart=no caption_count NAME ITERATIONS
// `caption_count --list` prints the names, one a line.
#include <valgrind/callgrind.h>

#include <charconv>
#include <cstdio>
#include <string_view>

#include "CaptionOperations.hpp"

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--list") {
    for (const Bench::TOperation& operation : Bench::Operations()) {
      std::printf("%.*s\n", static_cast<int>(operation.Name.size()), operation.Name.data());
    }
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s OPERATION ITERATIONS | --list\n", argv[0]);
    return 2;
  }
  const std::string_view name = argv[1];
  const std::string_view count = argv[2];
  long iterations = 0;
  const auto parsed = std::from_chars(count.data(), count.data() + count.size(), iterations);
  if (parsed.ec != std::errc() || parsed.ptr != count.data() + count.size() || iterations <= 0) {
    std::fprintf(stderr, "%s: ITERATIONS must be a positive number, not \"%s\"\n", argv[0],
                 argv[2]);
    return 2;
  }
  Bench::TCaptionScene scene;
  for (const Bench::TOperation& operation : Bench::Operations()) {
    if (operation.Name != name)
      continue;
    std::size_t sink = 0;
    for (int warm = 0; warm < 100; ++warm) sink += operation.Run(scene);
    CALLGRIND_START_INSTRUMENTATION;
    for (long i = 0; i < iterations; ++i) sink += operation.Run(scene);
    CALLGRIND_STOP_INSTRUMENTATION;
    std::printf("%zu\n", sink);
    return 0;
  }
  std::fprintf(stderr, "%s: no operation named \"%s\"; these are known:\n", argv[0], argv[1]);
  for (const Bench::TOperation& operation : Bench::Operations()) {
    std::fprintf(stderr, "  %.*s\n", static_cast<int>(operation.Name.size()),
                 operation.Name.data());
  }
  return 2;
}
