#pragma once
// The workloads timed the same way by the native benchmark program and by its WebAssembly
// build under Node.js, so that the two can be compared in one run: level 1 replayed, and the
// scale level at 1,000 and 10,000 enemies. Each prints one line per workload with the median
// cost per frame of several repetitions and the state hash at the end, which must be the same
// on both sides for the figures to be comparable.
namespace bench {

// Arguments: [--repetitions R] [--only NAME]. Returns the process's exit status.
int workload_main(int argc, char** argv);

}  // namespace bench
