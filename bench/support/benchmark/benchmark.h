// The part of Google Benchmark's interface that the benchmarks built for Windows use, for the Windows build, where
// the library is not packaged: registration (BENCHMARK, BENCHMARK_CAPTURE, Unit), the timed loop over State with
// SkipWithError and counters, DoNotOptimize, and a main that takes --benchmark_filter and --benchmark_min_time.
// Each benchmark runs once to learn its time, then as many iterations as fill the minimum time; the report is
// the wall time per iteration.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace benchmark {

enum TimeUnit { kNanosecond, kMicrosecond, kMillisecond, kSecond };

class State {
 public:
  explicit State(uint64_t iterations) : iterations_(iterations) {}

  // The timed loop: `for (auto _ : state)` runs the body `iterations` times unless SkipWithError is called.
  struct __attribute__((unused)) Value {};
  struct Iterator {
    State* state;
    bool operator!=(const Iterator&) const { return state->next(); }
    void operator++() {}
    Value operator*() const { return {}; }
  };
  Iterator begin() { return Iterator{this}; }
  Iterator end() { return Iterator{this}; }

  void SkipWithError(const char* message);

  uint64_t iterations() const { return iterations_; }
  double seconds() const { return seconds_; }
  bool skipped() const { return skipped_; }
  const std::string& error() const { return error_; }

  std::map<std::string, double> counters;

 private:
  bool next();

  uint64_t iterations_ = 1;
  uint64_t done_ = 0;
  bool started_ = false;
  bool skipped_ = false;
  double start_s_ = 0;
  double seconds_ = 0;
  std::string error_;
};

template <class T>
inline void DoNotOptimize(const T& value) {
  asm volatile("" : : "g"(&value) : "memory");
}

namespace internal {

struct Benchmark {
  std::string name;
  void (*run)(State&) = nullptr;
  TimeUnit unit = kNanosecond;

  Benchmark* Unit(TimeUnit u) {
    unit = u;
    return this;
  }
};

Benchmark* add(const char* name, void (*run)(State&));

}  // namespace internal

void Initialize(int* argc, char** argv);
bool ReportUnrecognizedArguments(int argc, char** argv);
void RunSpecifiedBenchmarks();
void Shutdown();

}  // namespace benchmark

#define BENCHMARK_NAME_JOIN2(a, b) a##b
#define BENCHMARK_NAME_JOIN(a, b) BENCHMARK_NAME_JOIN2(a, b)
#define BENCHMARK_SLOT static ::benchmark::internal::Benchmark* BENCHMARK_NAME_JOIN(benchmark_slot_, __LINE__)

#define BENCHMARK(fn) BENCHMARK_SLOT = ::benchmark::internal::add(#fn, fn)
#define BENCHMARK_CAPTURE(fn, case_name, ...) \
  BENCHMARK_SLOT = ::benchmark::internal::add(#fn "/" #case_name, [](::benchmark::State& s) { fn(s, __VA_ARGS__); })

#define BENCHMARK_MAIN()                                                      \
  int main(int argc, char** argv) {                                          \
    ::benchmark::Initialize(&argc, argv);                                    \
    if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;      \
    ::benchmark::RunSpecifiedBenchmarks();                                   \
    ::benchmark::Shutdown();                                                 \
    return 0;                                                                \
  }
