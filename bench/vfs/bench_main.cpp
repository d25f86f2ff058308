// Runs the file system's benchmarks and then prints, for each data set, the LZO1X decoding throughput of our
// decoder as a ratio of the reference library's safe decoder on the same blocks (the goal is at least 0.9).
#include <cstdio>
#include <map>
#include <string>

#include <benchmark/benchmark.h>

namespace {

// Prints like the console reporter and remembers each benchmark's time per iteration.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        times_[run.benchmark_name()] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void print_ratios() const {
    const std::string ours = "BM_LzoOurs/";
    bool header = false;
    for (const auto& [name, time] : times_) {
      if (name.rfind(ours, 0) != 0) continue;
      std::string rest = name.substr(ours.size());
      auto reference = times_.find("BM_LzoReference/" + rest);
      if (reference == times_.end() || time <= 0) continue;
      if (!header) std::printf("\nLZO1X decoding, ours / reference safe decoder (throughput ratio, goal >= 0.9):\n");
      header = true;
      std::printf("  %-24s %.2fx\n", rest.c_str(), reference->second / time);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratios();
  benchmark::Shutdown();
  return 0;
}
