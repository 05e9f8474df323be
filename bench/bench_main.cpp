#include <benchmark/benchmark.h>

#include "engine/core/context.h"

// The benchmarks run in one engine context of the whole program, as one run of the game would.
int main(int argc, char** argv) {
  engine::Context context;
  engine::ContextScope scope(context);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
