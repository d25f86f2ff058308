// vfs_fuzz_seeds <folder>: writes small seed inputs for fuzz_lzo (two bytes of expected size, then an LZO1X block)
// and fuzz_rfa (whole archives) into <folder>/fuzz_lzo and <folder>/fuzz_rfa. The checked-in seeds came from here.
#include <cstdio>
#include <string>
#include <vector>

#include "gamemaker/byte_writer.h"
#include "gamemaker/game_folder.h"
#include "gamemaker/rfa_writer.h"
#include "gamemaker/samples.h"

namespace {

using gamemaker::RfaCompression;

// Names the failed path on stderr and returns false instead of exiting, so main can go on to the
// remaining seeds.
bool write(const std::filesystem::path& path, const base::Bytes& data) {
  if (gamemaker::write_file(path, data)) return true;
  std::fprintf(stderr, "vfs_fuzz_seeds: cannot write %s\n", path.string().c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: vfs_fuzz_seeds <folder>\n", stderr);
    return 2;
  }
  const std::filesystem::path root = argv[1];
  // Gathered with &=, which does not short-circuit: after one failed write the later ones are
  // still tried.
  bool ok = true;

  struct Sample {
    const char* name;
    base::Bytes data;
  };
  const std::vector<Sample> samples = {{"text", gamemaker::sample_text(300, 1)},
                                       {"binary", gamemaker::sample_binary(400, 2)},
                                       {"noise", gamemaker::sample_noise(40, 3)}};
  for (const Sample& s : samples) {
    // Two levels for each of three samples give six seeds, and the tag keeps their names apart, as
    // in text_1 and text_999.
    for (auto [level, tag] : {std::pair{RfaCompression::Lzo1x1, "1"}, std::pair{RfaCompression::Lzo1x999, "999"}}) {
      gamemaker::ByteWriter seed;
      // fuzz_lzo reads this prefix low byte first, so 300 must be stored as 0x2C, 0x01. A sample
      // over 65535 bytes would lose its high bits in the cast and no longer match its block.
      seed.u16(static_cast<uint16_t>(s.data.size()));
      seed.bytes(gamemaker::lzo_compress(s.data, level));
      ok &= write(root / "fuzz_lzo" / (std::string(s.name) + "_" + tag), seed.take());
    }
  }

  // The entry without data covers a decoded size of zero.
  const std::vector<gamemaker::RfaFile> files = {
      {.name = "Bf1942\\Game\\init.con", .data = gamemaker::sample_text(200, 4)},
      {.name = "texture/a.dds", .data = gamemaker::sample_binary(150, 5)},
      {.name = "empty", .data = {}}};
  ok &= write(root / "fuzz_rfa" / "plain", gamemaker::make_rfa(files, {}));
  ok &= write(root / "fuzz_rfa" / "lzo1x_1",
              gamemaker::make_rfa(files, {.compression = RfaCompression::Lzo1x1, .segment_bytes = 64}));
  // Reversing matters only for entries of several segments, hence a segment size below the 200 and
  // 150 bytes asked for above.
  ok &= write(root / "fuzz_rfa" / "lzo1x_999_reversed",
              gamemaker::make_rfa(files, {.compression = RfaCompression::Lzo1x999,
                                          .segment_bytes = 100,
                                          .reverse_segments = true}));
  return ok ? 0 : 1;
}
