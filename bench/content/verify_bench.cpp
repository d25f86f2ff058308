// Verifying a 1 GiB synthetic install (three data folders, files from 1 KiB to 200 MiB, as in the game) against
// tables made from it, and `openssl md5` over the same files in the same run; at the end the throughput of
// both in MB/s and their ratio. The folder is written to a temporary folder on first use and removed at exit.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "content/fingerprint.h"
#include "content/md5.h"
#include "content/platform.h"
#include "gamemaker/samples.h"
#include "gamemaker/temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr uint64_t MIB = 1u << 20;

struct Install {
  gamemaker::TempFolder temp;
  std::vector<fingerprint::Table> tables;
  std::vector<std::string> files;  // full paths, for openssl
  uint64_t bytes = 0;

  Install();
};

Install::Install() {
  // Sizes in MiB per folder, adding up to 1 GiB: a few large sound and texture archives and many levels.
  struct Folder {
    std::string name;
    std::vector<std::pair<std::string, uint64_t>> files;  // path, size in bytes
  };
  std::vector<Folder> folders = {{"bf1942", {}}, {"XPack1", {}}, {"XPack2", {}}};
  folders[0].files = {{"Archives/sound.rfa", 200 * MIB}, {"Archives/texture.rfa", 150 * MIB},
                      {"Archives/standardMesh.rfa", 100 * MIB}, {"init.con", 444}};
  for (int i = 0; i < 40; ++i) folders[0].files.push_back({fmt::format("Archives/bf1942/levels/L{:02}.rfa", i), 7 * MIB});
  folders[1].files = {{"Archives/Sound.rfa", 120 * MIB}, {"Archives/Bf1942/Levels/salerno_001.rfa", 1355}};
  for (int i = 0; i < 12; ++i) folders[1].files.push_back({fmt::format("Archives/Bf1942/Levels/M{:02}.rfa", i), 6 * MIB});
  folders[2].files = {{"Archives/Texture.rfa", 32 * MIB}, {"init.con", 264}};
  for (int i = 0; i < 10; ++i) folders[2].files.push_back({fmt::format("Archives/bf1942/Levels/N{:02}.rfa", i), 7 * MIB - 1});

  base::Bytes chunk = gamemaker::sample_noise(MIB, 7);
  uint64_t seed = 1;
  for (const Folder& folder : folders) {
    fingerprint::Table table{.folder = folder.name, .version = "bench"};
    for (const auto& [rel, size] : folder.files) {
      fs::path path = temp.path() / "Mods" / folder.name / rel;
      fs::create_directories(path.parent_path());
      std::FILE* f = std::fopen(path.c_str(), "wb");
      if (!f) std::abort();
      fingerprint::Md5 md5;
      for (uint64_t done = 0; done < size;) {
        chunk[seed++ % chunk.size()] ^= 0x5a;  // every piece differs a little from the last
        size_t n = static_cast<size_t>(std::min<uint64_t>(chunk.size(), size - done));
        if (std::fwrite(chunk.data(), 1, n, f) != n) std::abort();
        md5.update({chunk.data(), n});
        done += n;
      }
      std::fclose(f);
      table.files.push_back({.path = rel, .size = size, .md5 = fingerprint::hex(md5.finish())});
      files.push_back(path.string());
      bytes += size;
    }
    std::sort(table.files.begin(), table.files.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    tables.push_back(std::move(table));
  }
}

Install& install() {
  static auto made = std::make_unique<Install>();
  return *made;
}

std::map<std::string, double> g_mb_per_s;

void BM_Verify(benchmark::State& state) {
  Install& in = install();
  for (auto _ : state) {
    auto checks = fingerprint::check_all(in.temp.path(), in.tables);
    for (const auto& c : checks) {
      if (!c.different.empty() || !c.missing.empty()) state.SkipWithError("the synthetic install did not verify");
    }
    benchmark::DoNotOptimize(checks);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.bytes));
}
BENCHMARK(BM_Verify)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_OpensslMd5(benchmark::State& state) {
  Install& in = install();
  for (auto _ : state) {
    std::vector<std::string> args = {"md5"};
    args.insert(args.end(), in.files.begin(), in.files.end());
    auto out = content::platform::run_child("openssl", args);
    if (!out || out->exit_code != 0) state.SkipWithError("openssl md5 could not run");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.bytes));
}
BENCHMARK(BM_OpensslMd5)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Prints like the console reporter and keeps each benchmark's bytes per second.
class ThroughputReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      auto it = run.counters.find("bytes_per_second");
      if (run.run_type == Run::RT_Iteration && it != run.counters.end()) {
        g_mb_per_s[run.benchmark_name()] = it->second.value / 1e6;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ThroughputReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double ours = 0, theirs = 0;
  for (const auto& [name, mbs] : g_mb_per_s) {
    if (name.starts_with("BM_Verify")) ours = mbs;
    if (name.starts_with("BM_OpensslMd5")) theirs = mbs;
  }
  if (ours > 0 && theirs > 0) {
    std::printf("verify %.0f MB/s, openssl md5 %.0f MB/s on the same %.2f GiB: %.2f of openssl's speed\n", ours,
                theirs, static_cast<double>(install().bytes) / (1u << 30), ours / theirs);
  }
  benchmark::Shutdown();
  return 0;
}
