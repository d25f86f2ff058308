// Reading .rfa archives: the header, the directory, plain and segmented entries. All numbers are little-endian and
// every field is read through the bounds-checked reader; an entry's data is checked against the archive's length
// before any room is made for it, so a damaged directory cannot make us reserve or read what is not there.
#include "vfs/rfa.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/platform.h"
#include "base/byte_reader.h"
#include "base/unicode.h"
#include "vfs/lzo.h"

namespace rfa {

namespace {

constexpr size_t HEADER_BYTES = 8;
constexpr size_t ENTRY_TAIL_BYTES = 12;  // after each entry's data offset; never read
constexpr size_t SEGMENT_HEADER_BYTES = 12;

std::string shown(const std::filesystem::path& path) { return base::utf8_from_path(path); }

// One segment of a compressed entry's table.
struct Segment {
  uint32_t index = 0;
  uint32_t stored = 0;   // bytes of LZO1X data
  uint32_t decoded = 0;  // bytes they decode to
  uint64_t start = 0;    // of the LZO1X data within the entry's stored bytes
};

// The error with the archive's path before its text, so that whoever reads it knows which file is damaged.
base::IoError named(const std::filesystem::path& path, base::IoError error) {
  error.message = fmt::format("{}: {}", shown(path), error.message);
  return error;
}

// Empty when `decoded` bytes can come from `stored` bytes of LZO1X data; else the refusal's text.
std::string check_decoded_size(uint64_t stored, uint64_t decoded) {
  if (decoded <= stored * lzo::MAX_EXPANSION) return {};
  return fmt::format("decoded size {} is more than {} stored bytes can hold", decoded, stored);
}

std::string entry_name(std::span<const uint8_t> bytes) {
  std::string name = base::latin1_to_utf8(bytes);
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

}  // namespace

base::IoResult<RfaArchive> open(const std::filesystem::path& path) {
  // Only a regular file is opened, without blocking: a pipe named like an archive cannot hold the mount.
  auto file = base::RegularFile::open(path);
  if (!file) return tl::unexpected(named(path, std::move(file.error())));
  RfaArchive archive;
  archive.path = path;
  archive.size_bytes = file->size_bytes();
  archive.file = std::make_unique<base::RegularFile>(std::move(*file));

  auto header = archive.file->read_at(0, HEADER_BYTES);
  if (!header) return tl::unexpected(named(path, std::move(header.error())));
  base::ByteReader head(*header);
  uint32_t table_offset = *head.u32();
  uint32_t flag = *head.u32();
  if (flag > 1) return base::invalid_data(fmt::format("{}: compression flag {}", shown(path), flag));
  if (table_offset >= archive.size_bytes) {
    return base::invalid_data(fmt::format("{}: table offset {} past the end", shown(path), table_offset));
  }
  archive.compressed = flag == 1;

  auto table = archive.file->read_at(table_offset, static_cast<size_t>(archive.size_bytes - table_offset));
  if (!table) return tl::unexpected(named(path, std::move(table.error())));
  base::ByteReader in(*table);
  // Every error names the archive, so an admin can find the damaged file among a mod's archives.
  auto truncated = [&path](std::string_view what) { return base::invalid_data(fmt::format("{}: {}", shown(path), what)); };
  auto count = in.u32();
  if (!count) return truncated("truncated");
  // Reserve no more than the directory could hold, whatever the count says.
  archive.entries.reserve(std::min<size_t>({*count, MAX_RESERVED_ENTRIES, in.left() / MIN_DIRECTORY_ENTRY_BYTES}));
  for (uint32_t i = 0; i < *count; ++i) {
    auto name_len = in.u32();
    if (!name_len) return truncated("truncated");
    auto name = in.bytes(*name_len);
    if (!name) return truncated("truncated name");
    auto stored = in.u32();
    auto decoded = in.u32();
    auto offset = in.u32();
    if (!stored || !decoded || !offset) return truncated("truncated");
    // The tail is skipped, not read: the last entry may end right after its data offset.
    (void)in.skip(std::min(ENTRY_TAIL_BYTES, in.left()));
    archive.entries.push_back(
        RfaEntry{.name = entry_name(*name), .stored_size = *stored, .decoded_size = *decoded, .offset = *offset});
  }
  return archive;
}

base::IoResult<base::Bytes> read_entry(const RfaArchive& archive, const RfaEntry& entry) {
  uint64_t length = archive.compressed ? entry.stored_size : entry.decoded_size;
  // A damaged directory may name data the file does not hold: refuse before reserving room for it.
  if (entry.offset > archive.size_bytes || length > archive.size_bytes - entry.offset) {
    return base::invalid_data(fmt::format("{}: {}: data at {} (+{}) past the end ({} bytes)", shown(archive.path),
                                          entry.name, entry.offset, length, archive.size_bytes));
  }
  // A plain entry's stored size is either left 0 or its size; any other value means the directory is not what the
  // header says (a compressed archive whose flag was cleared), and its bytes would be segment tables read as data.
  if (!archive.compressed && entry.stored_size != 0 && entry.stored_size != entry.decoded_size) {
    return base::invalid_data(fmt::format("{}: {}: stored size {} differs from its size {} in an uncompressed archive",
                                          shown(archive.path), entry.name, entry.stored_size, entry.decoded_size));
  }
  // A decoded size that the stored bytes cannot produce is refused before they are read.
  if (archive.compressed) {
    if (auto refused = check_decoded_size(entry.stored_size, entry.decoded_size); !refused.empty()) {
      return base::invalid_data(fmt::format("{}: {}: {}", shown(archive.path), entry.name, refused));
    }
  }
  auto data = archive.file->read_at(entry.offset, static_cast<size_t>(length));
  if (!data) return tl::unexpected(named(archive.path, std::move(data.error())));
  if (!archive.compressed) return data;
  auto decoded = decode_segments(*data, entry.decoded_size);
  if (!decoded) {
    return base::invalid_data(fmt::format("{}: {}: {}", shown(archive.path), entry.name, decoded.error().text()));
  }
  return decoded;
}

base::IoResult<base::Bytes> decode_segments(std::span<const uint8_t> data, size_t expected) {
  if (auto refused = check_decoded_size(data.size(), expected); !refused.empty()) return base::invalid_data(refused);
  base::ByteReader in(data);
  auto count = in.u32();
  if (!count) return base::invalid_data("truncated");
  const uint64_t table_end = 4 + uint64_t{SEGMENT_HEADER_BYTES} * *count;
  if (table_end > data.size()) return base::invalid_data("truncated");

  // The whole table is checked before any room is made for the output: every segment inside the data, no two
  // segments sharing bytes (or a small entry could name its few bytes again and again), each segment's size one
  // that LZO1X can produce from its bytes, and the segments together exactly the entry.
  std::vector<Segment> segments(*count);
  uint64_t total = 0;
  for (uint32_t i = 0; i < *count; ++i) {
    Segment& s = segments[i];
    s = Segment{.index = i, .stored = *in.u32(), .decoded = *in.u32(), .start = table_end + *in.u32()};
    if (s.start + s.stored > data.size()) return base::invalid_data(fmt::format("segment {} out of bounds", i));
    if (auto refused = check_decoded_size(s.stored, s.decoded); !refused.empty()) {
      return base::invalid_data(fmt::format("segment {}: {}", i, refused));
    }
    total += s.decoded;
  }
  std::vector<Segment> by_start = segments;
  std::sort(by_start.begin(), by_start.end(), [](const Segment& a, const Segment& b) {
    return a.start != b.start ? a.start < b.start : a.index < b.index;
  });
  for (size_t k = 1; k < by_start.size(); ++k) {
    const Segment& a = by_start[k - 1];
    const Segment& b = by_start[k];
    if (a.stored > 0 && b.stored > 0 && b.start < a.start + a.stored) {
      return base::invalid_data(
          fmt::format("segments {} and {} overlap", std::min(a.index, b.index), std::max(a.index, b.index)));
    }
  }
  if (total != expected) return base::invalid_data(fmt::format("decoded {} bytes, expected {}", total, expected));

  base::Bytes out;
  out.reserve(std::min(expected, MAX_RESERVED_ENTRY_BYTES));
  for (const Segment& s : segments) {
    auto done =
        lzo::decompress_append(data.subspan(static_cast<size_t>(s.start), s.stored), s.decoded, out);
    if (!done) return base::invalid_data(fmt::format("segment {}: {}", s.index, done.error().text()));
  }
  return out;
}

}  // namespace rfa
