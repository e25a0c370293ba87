// The benchmarks' workloads on their own, built for WebAssembly and run under Node.js:
//   node trinchera_workload.js [--repetitions R] [--only NAME]
// scripts/bench.sh runs it beside `trinchera_bench --workload` and compares the two.
#include "bench/workload.hpp"

int main(int argc, char** argv) { return bench::workload_main(argc, argv); }
