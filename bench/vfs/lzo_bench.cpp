// LZO1X decoding throughput: our decoder and the reference library's safe decoder on the same blocks, cut into
// 32 KiB segments as the archives cut them. Ours appends into one reused buffer, as an entry's segments decode.
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <lzo/lzo1x.h>

#include "gamemaker/rfa_writer.h"
#include "gamemaker/samples.h"
#include "vfs/lzo.h"

namespace {

using gamemaker::RfaCompression;

// Prepares six sets of compressed blocks, from three kinds of sample data at two compression
// levels, and times two decoders on each set. The sets sit in one static vector that the first
// benchmark to run fills, so both decoders read the very same blocks. Registration happens before
// main and passes each benchmark the index of its set. Both loops check every block they decode
// and abort on a failure, so a reported speed comes from complete output.
constexpr size_t DATA_BYTES = 4 << 20;
constexpr size_t SEGMENT_BYTES = 0x8000;

struct Segments {
  // blocks[i] decodes to exactly sizes[i] bytes; both decoders take that length, so the two lists
  // must grow together.
  std::vector<base::Bytes> blocks;
  std::vector<size_t> sizes;
  size_t total = 0;
};

enum class DataKind { Text, Binary, Noise };

Segments make_segments(DataKind kind, RfaCompression level) {
  base::Bytes data = kind == DataKind::Text     ? gamemaker::sample_text(DATA_BYTES, 1)
                     : kind == DataKind::Binary ? gamemaker::sample_binary(DATA_BYTES, 2)
                                                : gamemaker::sample_noise(DATA_BYTES, 3);
  Segments s;
  for (size_t at = 0; at < data.size(); at += SEGMENT_BYTES) {
    // The last segment takes what is left, so a size that is no multiple of 32 KiB still works.
    size_t n = std::min(SEGMENT_BYTES, data.size() - at);
    s.blocks.push_back(gamemaker::lzo_compress(std::span(data).subspan(at, n), level));
    s.sizes.push_back(n);
    s.total += n;
  }
  return s;
}

// The data sets, compressed once on first use: the 999 compressor is slow.
const Segments& segments(int index) {
  static std::vector<Segments> all = [] {
    std::vector<Segments> v;
    // The order must match NAMES: each kind gives two entries, Lzo1x1 first, so index 3 is binary
    // data at Lzo1x999.
    for (DataKind kind : {DataKind::Text, DataKind::Binary, DataKind::Noise}) {
      v.push_back(make_segments(kind, RfaCompression::Lzo1x1));
      v.push_back(make_segments(kind, RfaCompression::Lzo1x999));
    }
    return v;
  }();
  return all[static_cast<size_t>(index)];
}

const char* const NAMES[] = {"text_lzo1x_1", "text_lzo1x_999", "binary_lzo1x_1",
                             "binary_lzo1x_999", "noise_lzo1x_1", "noise_lzo1x_999"};

void BM_LzoOurs(benchmark::State& state, int set) {
  const Segments& s = segments(set);
  std::vector<uint8_t> out;
  // Room for the whole set up front: clear() keeps the capacity, so no iteration pays for growing
  // the buffer.
  out.reserve(s.total);
  for (auto _ : state) {
    out.clear();
    for (size_t i = 0; i < s.blocks.size(); ++i) {
      if (!lzo::decompress_append(s.blocks[i], s.sizes[i], out)) std::abort();
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.total));
}

void BM_LzoReference(benchmark::State& state, int set) {
  if (lzo_init() != LZO_E_OK) std::abort();
  const Segments& s = segments(set);
  std::vector<uint8_t> out(s.total);
  for (auto _ : state) {
    size_t at = 0;
    for (size_t i = 0; i < s.blocks.size(); ++i) {
      // len goes in as the room for this block and comes back as the length written, so it is set
      // anew each time.
      lzo_uint len = s.sizes[i];
      int r = lzo1x_decompress_safe(s.blocks[i].data(), s.blocks[i].size(), out.data() + at, &len, nullptr);
      if (r != LZO_E_OK || len != s.sizes[i]) std::abort();
      at += len;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.total));
}

const bool REGISTERED = [] {
  for (int set = 0; set < 6; ++set) {
    // The part after the slash must be equal for both decoders, because the ratio report pairs
    // them by it, and so must the unit, because it divides their adjusted times.
    benchmark::RegisterBenchmark((std::string("BM_LzoOurs/") + NAMES[set]).c_str(), BM_LzoOurs, set)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string("BM_LzoReference/") + NAMES[set]).c_str(), BM_LzoReference, set)
        ->Unit(benchmark::kMicrosecond);
  }
  return true;
}();

}  // namespace
