// The stand-in's registry, timed loop and report. The clock is the platform layer's monotonic one; the report is
// one line per benchmark in the console form of the library: name, time per iteration in its unit, iterations,
// counters.
#include "benchmark/benchmark.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string_view>
#include <vector>

#include "base/system.h"

namespace benchmark {

namespace {

struct Options {
  std::string filter = ".";
  double min_time_s = 0.5;
  uint64_t fixed_iterations = 0;  // "--benchmark_min_time=10x": exactly that many
};

// The registry is filled by static initialisers before main and read by RunSpecifiedBenchmarks alone.
std::vector<std::unique_ptr<internal::Benchmark>>& registry() {
  static std::vector<std::unique_ptr<internal::Benchmark>> all;
  return all;
}

Options& options() {
  static Options o;
  return o;
}

std::vector<std::string>& unrecognized() {
  static std::vector<std::string> words;
  return words;
}

const char* unit_name(TimeUnit unit) {
  switch (unit) {
    case kNanosecond: return "ns";
    case kMicrosecond: return "us";
    case kMillisecond: return "ms";
    case kSecond: return "s";
  }
  return "?";
}

double in_unit(double seconds, TimeUnit unit) {
  switch (unit) {
    case kNanosecond: return seconds * 1e9;
    case kMicrosecond: return seconds * 1e6;
    case kMillisecond: return seconds * 1e3;
    case kSecond: return seconds;
  }
  return seconds;
}

State run(const internal::Benchmark& b, uint64_t iterations) {
  State state(iterations);
  b.run(state);
  return state;
}

}  // namespace

void State::SkipWithError(const char* message) {
  skipped_ = true;
  error_ = message;
}

bool State::next() {
  if (!started_) {
    started_ = true;
    start_s_ = base::monotonic_seconds();
  }
  if (!skipped_ && done_ < iterations_) {
    ++done_;
    return true;
  }
  seconds_ = base::monotonic_seconds() - start_s_;
  iterations_ = std::max<uint64_t>(done_, 1);
  return false;
}

namespace internal {

Benchmark* add(const char* name, void (*run)(State&)) {
  registry().push_back(std::make_unique<Benchmark>(Benchmark{.name = name, .run = run}));
  return registry().back().get();
}

}  // namespace internal

void Initialize(int* argc, char** argv) {
  for (int i = 1; i < *argc; ++i) {
    const std::string_view word = argv[i];
    if (word.starts_with("--benchmark_filter=")) {
      options().filter = std::string(word.substr(19));
    } else if (word.starts_with("--benchmark_min_time=")) {
      std::string value(word.substr(21));
      if (!value.empty() && value.back() == 'x') {
        options().fixed_iterations = std::strtoull(value.c_str(), nullptr, 10);
      } else {
        if (!value.empty() && value.back() == 's') value.pop_back();
        options().min_time_s = std::strtod(value.c_str(), nullptr);
      }
    } else {
      unrecognized().emplace_back(word);
    }
  }
}

bool ReportUnrecognizedArguments(int, char** argv) {
  for (const std::string& word : unrecognized()) std::fprintf(stderr, "%s: unrecognized argument '%s'\n", argv[0], word.c_str());
  return !unrecognized().empty();
}

void RunSpecifiedBenchmarks() {
  const std::regex filter(options().filter);
  std::printf("%-40s %15s %12s UserCounters...\n", "Benchmark", "Time", "Iterations");
  for (const auto& b : registry()) {
    if (!std::regex_search(b->name, filter)) continue;
    State state = run(*b, options().fixed_iterations ? options().fixed_iterations : 1);
    if (!state.skipped() && !options().fixed_iterations && state.seconds() < options().min_time_s) {
      // One iteration told the time of one; as many again as fill the minimum time, at most a million.
      const double each_s = std::max(state.seconds(), 1e-9);
      const auto more = static_cast<uint64_t>(std::min(options().min_time_s / each_s * 1.1, 1e6));
      if (more > 1) state = run(*b, more);
    }
    if (state.skipped()) {
      std::printf("%-40s ERROR OCCURRED: '%s'\n", b->name.c_str(), state.error().c_str());
      continue;
    }
    std::string counters;
    for (const auto& [name, value] : state.counters) counters += " " + name + "=" + std::to_string(value);
    std::printf("%-40s %12.3f %-2s %12llu%s\n", b->name.c_str(),
                in_unit(state.seconds() / static_cast<double>(state.iterations()), b->unit), unit_name(b->unit),
                static_cast<unsigned long long>(state.iterations()), counters.c_str());
    std::fflush(stdout);
  }
}

void Shutdown() {}

}  // namespace benchmark
