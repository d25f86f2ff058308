// Archives: written by the game maker or byte by byte, opened and read back; every directory and entry error with
// its text; reads from many threads at once.
#include "vfs/rfa.h"

#include <array>
#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include "gamemaker/byte_writer.h"
#include "gamemaker/game_folder.h"
#include "gamemaker/rfa_writer.h"
#include "gamemaker/samples.h"
#include "gamemaker/temp_folder.h"
#include "vfs/vfs.h"

namespace {

using base::IoKind;
using gamemaker::RfaCompression;
using gamemaker::RfaFile;
using gamemaker::RfaOptions;
using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// One directory entry written by hand.
struct RawEntry {
  std::string name;
  uint32_t stored = 0;
  uint32_t decoded = 0;
  uint32_t offset = 0;
  bool tail = true;  // the 12 bytes after the data offset
};

// Header, `data` at offset 8, then a directory of `entries` (with `count` in place of their number if given).
Bytes raw_archive(uint32_t flag, const Bytes& data, const std::vector<RawEntry>& entries,
                  std::optional<uint32_t> count = std::nullopt) {
  gamemaker::ByteWriter out;
  // The first header word is the directory's position, right after the data: two data bytes give
  // 10.
  out.u32(static_cast<uint32_t>(8 + data.size()));
  out.u32(flag);
  out.bytes(data);
  out.u32(count.value_or(static_cast<uint32_t>(entries.size())));
  for (const RawEntry& e : entries) {
    out.u32(static_cast<uint32_t>(e.name.size()));
    out.bytes(e.name);
    out.u32(e.stored);
    out.u32(e.decoded);
    out.u32(e.offset);
    if (e.tail) out.zeros(12);
  }
  return out.take();
}

class RfaTest : public ::testing::Test {
 protected:
  fs::path write(const std::string& name, const Bytes& bytes) {
    fs::path path = temp_.path() / name;
    EXPECT_TRUE(gamemaker::write_file(path, bytes));
    return path;
  }

  gamemaker::TempFolder temp_;
};

// Picked for their edges: an empty file, a name with backslashes, a name with a Latin-1 byte, and,
// with segments of 4096 bytes, a file that takes 18 of them (70000 / 4096 is just over 17) beside
// others that fit in one.
std::vector<RfaFile> sample_files() {
  return {
      {.name = "empty.txt", .data = {}},
      {.name = "Bf1942\\Levels\\X.con", .data = gamemaker::sample_text(5000, 1)},
      {.name = "standardmesh/tank.sm", .data = gamemaker::sample_binary(70000, 2)},
      {.name = "texture/noise.dds", .data = gamemaker::sample_noise(3000, 3)},
      {.name = "caf\xE9.con", .data = gamemaker::sample_text(17, 4)},
  };
}

TEST_F(RfaTest, ReadsBackWhatWasWritten) {
  const auto files = sample_files();
  const std::vector<std::string> names = {"empty.txt", "Bf1942/Levels/X.con", "standardmesh/tank.sm",
                                          "texture/noise.dds", "caf\xC3\xA9.con"};
  // Three compression choices and both values of reverse_segments make six archives, and each must
  // give back the same names, sizes and bytes.
  for (RfaCompression level : {RfaCompression::None, RfaCompression::Lzo1x1, RfaCompression::Lzo1x999}) {
    for (bool reverse : {false, true}) {
      RfaOptions options{.compression = level, .segment_bytes = 4096, .reverse_segments = reverse};
      auto archive = rfa::open(write("a.rfa", gamemaker::make_rfa(files, options)));
      ASSERT_TRUE(archive) << archive.error().text();
      EXPECT_EQ(archive->compressed, level != RfaCompression::None);
      ASSERT_EQ(archive->entries.size(), files.size());
      for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(archive->entries[i].name, names[i]);
        EXPECT_EQ(archive->entries[i].decoded_size, files[i].data.size());
        auto data = rfa::read_entry(*archive, archive->entries[i]);
        ASSERT_TRUE(data) << data.error().text();
        EXPECT_TRUE(*data == files[i].data) << names[i] << " level " << int(level) << " reverse " << reverse;
      }
    }
  }
}

TEST_F(RfaTest, NamesAreLatin1WithForwardSlashes) {
  // The lengths are passed because the second name holds a zero byte, where a plain C string would
  // end. Each Latin-1 byte from 0x80 up becomes two UTF-8 bytes, 0xE9 giving C3 A9, so an entry's
  // name can be longer than the stored one.
  Bytes bytes = raw_archive(0, {}, {{.name = std::string("A\\b/\xE9\xFF", 6)}, {.name = std::string("x\0y", 3)}});
  auto archive = rfa::open(write("names.rfa", bytes));
  ASSERT_TRUE(archive) << archive.error().text();
  EXPECT_EQ(archive->entries[0].name, "A/b/\xC3\xA9\xC3\xBF");
  EXPECT_EQ(archive->entries[1].name, std::string("x\0y", 3));
}

TEST_F(RfaTest, DamagedHeadersAndDirectoriesFailTheArchive) {
  struct Case {
    const char* what;
    Bytes bytes;
    IoKind kind;
    std::string text;  // after "<path>: ": every error names the archive
  } cases[] = {
      {"shorter than the header", Bytes{8, 0, 0, 0, 0}, IoKind::UnexpectedEof, "failed to fill whole buffer"},
      {"compression flag 2", raw_archive(2, {}, {}), IoKind::InvalidData, "compression flag 2"},
      {"table offset at the end", Bytes{8, 0, 0, 0, 0, 0, 0, 0}, IoKind::InvalidData, "table offset 8 past the end"},
      {"count cut", Bytes{8, 0, 0, 0, 0, 0, 0, 0, 1, 0}, IoKind::InvalidData, "truncated"},
      {"count larger than the entries", raw_archive(0, {}, {{.name = "a"}}, 2), IoKind::InvalidData, "truncated"},
      {"name length missing", raw_archive(0, {}, {}, 1), IoKind::InvalidData, "truncated"},
      {"name longer than the directory", [] {
         // A count of 1 with no entry ends the archive right after the count; the lines below then
         // append a name length of 100 with just three bytes behind it.
         Bytes b = raw_archive(0, {}, {}, 1);
         gamemaker::ByteWriter w(std::move(b));
         w.u32(100);
         w.bytes("abc");
         return w.take();
       }(),
       IoKind::InvalidData, "truncated name"},
      {"sizes cut", [] {
         Bytes b = raw_archive(0, {}, {{.name = "a", .tail = false}});
         // Without its tail the entry ends with three numbers of four bytes; cutting two leaves 10
         // of those 12 bytes. A lacking tail alone would be accepted for the last entry.
         b.resize(b.size() - 2);
         return b;
       }(),
       IoKind::InvalidData, "truncated"},
  };
  // A table offset equal to the file size is refused too: in the eight-byte case, offset 8 leaves
  // no room for the count. A cut header is an UnexpectedEof, while damage found after it is
  // InvalidData.
  for (const Case& c : cases) {
    fs::path path = write("bad.rfa", c.bytes);
    auto archive = rfa::open(path);
    ASSERT_FALSE(archive) << c.what;
    EXPECT_EQ(archive.error().kind, c.kind) << c.what;
    EXPECT_EQ(archive.error().text(), path.string() + ": " + c.text) << c.what;
  }
  auto missing = rfa::open(temp_.path() / "missing.rfa");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, IoKind::NotFound);
  EXPECT_TRUE(missing.error().text().starts_with((temp_.path() / "missing.rfa").string() + ": "));
}

TEST_F(RfaTest, APipeNamedLikeAnArchiveIsRefusedWithoutWaiting) {
#ifdef _WIN32
  // Windows keeps pipes in their own namespace, so no mod folder can hold one; a pipe with a waiting server is
  // what an open could hang on.
  const fs::path pipe = L"\\\\.\\pipe\\corvalisk-rfa-" + std::to_wstring(GetCurrentProcessId()) + L".rfa";
  HANDLE server = CreateNamedPipeW(pipe.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0,
                                   nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  auto archive = rfa::open(pipe);
  // Closed before the checks, since a failing ASSERT returns from the test and would leave the
  // handle open.
  CloseHandle(server);
  ASSERT_FALSE(archive);
  EXPECT_EQ(archive.error().kind, IoKind::InvalidInput);
  EXPECT_EQ(archive.error().text(), pipe.string() + ": not a regular file");
#else
  const fs::path pipe = temp_.path() / "x.rfa";
  // Opening a FIFO for reading normally waits until some process opens it for writing. Nothing
  // does so here, so the reader has to find out the file type without such a wait.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  auto archive = rfa::open(pipe);
  ASSERT_FALSE(archive);
  EXPECT_EQ(archive.error().kind, IoKind::InvalidInput);
  EXPECT_EQ(archive.error().text(), pipe.string() + ": not a regular file");

  // In a mod's Archives folder it fails the mount at once, naming the pipe, instead of holding it for ever.
  const fs::path mod = temp_.path() / "mod";
  fs::create_directories(mod / "Archives");
  ASSERT_EQ(::mkfifo((mod / "Archives" / "x.rfa").c_str(), 0600), 0);
  vfs::Vfs v;
  auto mounted = vfs::mount(v, mod, {});
  ASSERT_FALSE(mounted);
  EXPECT_EQ(mounted.error().text(), (mod / "Archives" / "x.rfa").string() + ": not a regular file");
#endif
}

TEST_F(RfaTest, LastEntryMayLackItsTail) {
  // Entry b starts at 9, one byte after a, and the file ends right after its offset field. Entry a
  // needs its tail, because b's name length is looked for behind it.
  Bytes bytes = raw_archive(0, {'h', 'i'}, {{.name = "a", .decoded = 2, .offset = 8},
                                            {.name = "b", .decoded = 1, .offset = 9, .tail = false}});
  auto archive = rfa::open(write("tail.rfa", bytes));
  ASSERT_TRUE(archive) << archive.error().text();
  ASSERT_EQ(archive->entries.size(), 2u);
  EXPECT_EQ(*rfa::read_entry(*archive, archive->entries[1]), Bytes{'i'});
}

TEST_F(RfaTest, PlainEntriesIgnoreTheStoredSize) {
  // A stored size of zero passes in an uncompressed archive; the decoded size alone says how many
  // bytes to read. Any other value has to match, as the next test shows.
  Bytes bytes = raw_archive(0, {'h', 'e', 'l', 'l', 'o'}, {{.name = "a", .stored = 0, .decoded = 5, .offset = 8}});
  auto archive = rfa::open(write("plain.rfa", bytes));
  ASSERT_TRUE(archive);
  EXPECT_EQ(*rfa::read_entry(*archive, archive->entries[0]), (Bytes{'h', 'e', 'l', 'l', 'o'}));
}

TEST_F(RfaTest, PlainEntriesWhoseStoredSizeIsAnotherSizeAreRefused) {
  // Both entries start at 8 and ask for five of the seven data bytes; they differ in the stored
  // size. The mismatch is found when b is read, so the archive still opens and a still reads.
  Bytes bytes = raw_archive(0, {'h', 'e', 'l', 'l', 'o', '!', '!'},
                            {{.name = "a", .stored = 5, .decoded = 5, .offset = 8},
                             {.name = "Bf1942\\b.con", .stored = 7, .decoded = 5, .offset = 8}});
  fs::path path = write("mixed.rfa", bytes);
  auto archive = rfa::open(path);
  ASSERT_TRUE(archive);
  EXPECT_EQ(*rfa::read_entry(*archive, archive->entries[0]), (Bytes{'h', 'e', 'l', 'l', 'o'}));
  auto data = rfa::read_entry(*archive, archive->entries[1]);
  ASSERT_FALSE(data);
  EXPECT_EQ(data.error().kind, IoKind::InvalidData);
  EXPECT_EQ(data.error().text(),
            path.string() + ": Bf1942/b.con: stored size 7 differs from its size 5 in an uncompressed archive");
}

// A compressed archive with one entry "e" whose stored bytes are `stored` and decoded size `decoded`.
Bytes compressed_archive(const Bytes& stored, uint32_t decoded) {
  return raw_archive(1, stored,
                     {{.name = "e", .stored = static_cast<uint32_t>(stored.size()), .decoded = decoded, .offset = 8}});
}

// Lays out a compressed entry: a segment count, twelve bytes for each segment, then the blocks.
// Segment offsets count from the first block, not from the start of the entry or the file. One
// segment with an eight-byte block makes 4 + 12 + 8 = 24 stored bytes.
Bytes segment_table(std::vector<std::array<uint32_t, 3>> segments, const Bytes& blocks) {
  gamemaker::ByteWriter w;
  w.u32(static_cast<uint32_t>(segments.size()));
  for (auto [stored, decoded, offset] : segments) {
    w.u32(stored);
    w.u32(decoded);
    w.u32(offset);
  }
  w.bytes(blocks);
  return w.take();
}

TEST_F(RfaTest, DamagedCompressedEntriesFailWithArchiveAndEntry) {
  // Eight bytes that decode to four. Two copies in a row put the second at offset 8, which lets
  // the cases below build valid, short, overlapping and reordered tables from known blocks.
  const Bytes abcd_block = {0x15, 'a', 'b', 'c', 'd', 0x11, 0x00, 0x00};
  Bytes two_blocks = abcd_block;
  two_blocks.insert(two_blocks.end(), abcd_block.begin(), abcd_block.end());
  struct Case {
    const char* what;
    Bytes stored;
    uint32_t decoded;
    std::string text;  // after "<path>: e: "; empty when the read succeeds
  } cases[] = {
      {"no segments, nothing expected", segment_table({}, {}), 0, ""},
      {"no segments, one byte expected", segment_table({}, {}), 1, "decoded 0 bytes, expected 1"},
      {"segment count cut", Bytes{1, 0}, 0, "truncated"},
      {"segment header cut", Bytes{1, 0, 0, 0, 8, 0, 0, 0, 4, 0}, 4, "truncated"},
      {"first segment past the data", segment_table({{8, 4, 1}}, abcd_block), 4, "segment 0 out of bounds"},
      {"first segment longer than the data", segment_table({{9, 4, 0}}, abcd_block), 4, "segment 0 out of bounds"},
      {"bad first segment", segment_table({{3, 4, 0}}, abcd_block), 4, "segment 0: LZO1X: InputOverrun"},
      {"second segment short", segment_table({{8, 4, 0}, {8, 5, 8}}, two_blocks), 9,
       "segment 1: LZO1X: ShortOutput { got: 4, expected: 5 }"},
      {"segments decode to less", segment_table({{8, 4, 0}, {8, 4, 8}}, two_blocks), 9, "decoded 8 bytes, expected 9"},
      {"two blocks", segment_table({{8, 4, 8}, {8, 4, 0}}, two_blocks), 8, ""},
      {"segments decode to more", segment_table({{8, 4, 0}, {8, 4, 8}}, two_blocks), 7, "decoded 8 bytes, expected 7"},
      // Segments that name the same bytes again would let a small entry decode to any size.
      {"one block twice", segment_table({{8, 4, 0}, {8, 4, 0}}, abcd_block), 8, "segments 0 and 1 overlap"},
      {"blocks sharing a byte", segment_table({{8, 4, 8}, {8, 4, 1}}, two_blocks), 8, "segments 0 and 1 overlap"},
      {"a block inside another", segment_table({{8, 4, 0}, {8, 4, 8}, {2, 1, 3}}, two_blocks), 9,
       "segments 0 and 2 overlap"},
      // An entry's size is refused when its stored bytes could never decode to it, before they are read.
      {"an entry larger than its bytes can hold", segment_table({{8, 4, 0}}, abcd_block), 1u << 30,
       "decoded size 1073741824 is more than 24 stored bytes can hold"},
      // No LZO1X block decodes to more than 256 bytes for each of its bytes.
      {"a segment larger than its bytes can hold", segment_table({{8, 8 * 256 + 1, 0}}, abcd_block), 8 * 256 + 1,
       "segment 0: decoded size 2049 is more than 8 stored bytes can hold"},
  };
  // The overlap cases by numbers: {8, 4, 8} covers bytes 8 to 15 and {8, 4, 1} covers 1 to 8, so
  // they share byte 8. The check is not limited to neighbours in the table, as {2, 1, 3} clashes
  // with segment 0. Blocks in reverse order are fine: offsets 8 and 0 read back.
  for (const Case& c : cases) {
    fs::path path = write("c.rfa", compressed_archive(c.stored, c.decoded));
    auto archive = rfa::open(path);
    ASSERT_TRUE(archive) << c.what << ": " << archive.error().text();
    // The last case passes the check on the whole entry, since 24 stored bytes could hold 2049,
    // and fails at the segment, where 8 bytes allow 8 * 256 = 2048.
    auto data = rfa::read_entry(*archive, archive->entries[0]);
    if (c.text.empty()) {
      ASSERT_TRUE(data) << c.what << ": " << data.error().text();
      EXPECT_EQ(data->size(), c.decoded);
      continue;
    }
    ASSERT_FALSE(data) << c.what;
    EXPECT_EQ(data.error().kind, IoKind::InvalidData) << c.what;
    EXPECT_EQ(data.error().text(), path.string() + ": e: " + c.text) << c.what;
    // The same bytes decoded on their own give the inner text.
    auto inner = rfa::decode_segments(c.stored, c.decoded);
    ASSERT_FALSE(inner);
    EXPECT_EQ(inner.error().text(), c.text);
  }
}

TEST_F(RfaTest, ManySegmentsOverOneBlockAreRefusedBeforeDecoding) {
  // A small damaged entry whose segment table names one block a hundred thousand times must not decode them all.
  const Bytes abcd_block = {0x15, 'a', 'b', 'c', 'd', 0x11, 0x00, 0x00};
  // The sizes agree so that nothing but the overlap can refuse the entry: 100000 segments of 4
  // bytes give the 400000 asked for, and the table alone is 1200004 bytes, more than the decoded
  // size.
  std::vector<std::array<uint32_t, 3>> segments(100000, {8, 4, 0});
  auto decoded = rfa::decode_segments(segment_table(segments, abcd_block), 400000);
  ASSERT_FALSE(decoded);
  EXPECT_EQ(decoded.error().text(), "segments 0 and 1 overlap");
}

TEST_F(RfaTest, EntryDataPastTheEndFailsBeforeReserving) {
  // Sizes near 4 GiB that the file cannot hold fail with the archive and the entry named, whatever the mode.
  struct Case {
    const char* what;
    // Decides which size is checked against the file: a plain entry occupies its decoded size, a
    // compressed one its stored size.
    uint32_t flag;
    RawEntry entry;
    std::string text;
  } cases[] = {
      {"plain, decoded size too large", 0, {.name = "big.dds", .stored = 1, .decoded = 0xFFFFFFF0, .offset = 8},
       "big.dds: data at 8 (+4294967280) past the end"},
      {"plain, offset past the end", 0, {.name = "far.con", .stored = 0, .decoded = 1, .offset = 0xFFFFFF00},
       "far.con: data at 4294967040 (+1) past the end"},
      {"compressed, stored size too large", 1, {.name = "z.sm", .stored = 0x7FFFFFFF, .decoded = 4, .offset = 8},
       "z.sm: data at 8 (+2147483647) past the end"},
  };
  for (const Case& c : cases) {
    // Four data bytes and one entry make a file of 51 bytes for the seven-character names (8 + 4 +
    // 4 + 4 + 7 + 12 + 12), far below the sizes claimed. In the first case the stored size does
    // not match either, but the bounds error is the one reported.
    Bytes bytes = raw_archive(c.flag, {1, 2, 3, 4}, {c.entry});
    fs::path path = write("past.rfa", bytes);
    auto archive = rfa::open(path);
    ASSERT_TRUE(archive) << c.what;
    auto data = rfa::read_entry(*archive, archive->entries[0]);
    ASSERT_FALSE(data) << c.what;
    EXPECT_EQ(data.error().kind, IoKind::InvalidData) << c.what;
    EXPECT_EQ(data.error().text(),
              path.string() + ": " + c.text + " (" + std::to_string(bytes.size()) + " bytes)")
        << c.what;
  }
}

TEST_F(RfaTest, EntryDataMayEndExactlyAtTheEnd) {
  // Header 8, data 4, directory 4 + (4 + 4 + 12 + 12) = 36: the file is 48 bytes; data may end at byte 48.
  for (uint32_t size : {4u, 5u}) {
    // Offset 44 lies inside the directory, which is allowed; only the file's end counts. Size 4
    // ends at 48 and reads, size 5 would end at 49 and fails.
    Bytes bytes = raw_archive(0, {1, 2, 3, 4}, {{.name = "edge", .decoded = size, .offset = 44}});
    ASSERT_EQ(bytes.size(), 48u);
    auto archive = rfa::open(write("edge.rfa", bytes));
    ASSERT_TRUE(archive);
    auto data = rfa::read_entry(*archive, archive->entries[0]);
    EXPECT_EQ(bool(data), size == 4);
  }
}

TEST_F(RfaTest, EightThreadsReadOneArchiveExactly) {
  std::vector<RfaFile> files;
  for (int i = 0; i < 24; ++i) {
    // Sizes grow with i within each kind, so a read that returned another such entry's bytes would
    // not match. The text and binary files are longer than one 8192-byte segment; the noise files,
    // at most 5391 bytes, fit in one.
    Bytes data = i % 3 == 0   ? gamemaker::sample_text(20000 + 997 * i, i)
                 : i % 3 == 1 ? gamemaker::sample_binary(30000 + 131 * i, i)
                              : gamemaker::sample_noise(5000 + 17 * i, i);
    files.push_back({.name = "f" + std::to_string(i), .data = std::move(data)});
  }
  for (RfaCompression level : {RfaCompression::None, RfaCompression::Lzo1x1}) {
    auto archive = rfa::open(write("mt.rfa", gamemaker::make_rfa(files, {.compression = level,
                                                                          .segment_bytes = 8192})));
    ASSERT_TRUE(archive);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
      // t is copied because the loop changes it while threads run; the rest is taken by reference
      // and stays alive until the join below.
      threads.emplace_back([&, t] {
        for (int round = 0; round < 6; ++round) {
          for (size_t k = 0; k < files.size(); ++k) {
            // 7 has no common factor with 24, so each round visits each file once. Thread and
            // round shift the start: in round 0 thread 0 begins 0, 7, 14 and thread 1 begins 5,
            // 12, 19, which spreads the threads over different entries.
            size_t i = (k * 7 + static_cast<size_t>(t) * 5 + static_cast<size_t>(round)) % files.size();
            auto data = rfa::read_entry(*archive, archive->entries[i]);
            if (!data || *data != files[i].data) ++wrong;
          }
        }
      });
    }
    // Each thread must be joined before it is destroyed, or the program terminates, and before
    // archive and wrong go out of scope.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0) << "level " << int(level);
  }
}

}  // namespace
