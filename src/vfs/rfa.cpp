// Reading .rfa archives: the header, the directory, plain and segmented entries. All numbers are little-endian and
// every field is read through the bounds-checked reader; an entry's data is checked against the archive's length
// before any room is made for it, so a damaged directory cannot make us reserve or read what is not there.
#include "vfs/rfa.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/byte_reader.h"
#include "base/unicode.h"
#include "vfs/lzo.h"

namespace rfa {

namespace {

constexpr size_t HEADER_BYTES = 8;
constexpr size_t ENTRY_TAIL_BYTES = 12;  // after each entry's data offset; never read
constexpr size_t SEGMENT_HEADER_BYTES = 12;

std::string shown(const std::filesystem::path& path) { return path.string(); }

std::string entry_name(std::span<const uint8_t> bytes) {
  std::string name = base::latin1_to_utf8(bytes);
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

}  // namespace

base::IoResult<RfaArchive> open(const std::filesystem::path& path) {
  auto file = base::RegularFile::open(path);
  if (!file) return tl::unexpected(std::move(file.error()));
  RfaArchive archive;
  archive.path = path;
  archive.size_bytes = file->size_bytes();
  archive.file = std::make_unique<base::RegularFile>(std::move(*file));

  auto header = archive.file->read_at(0, HEADER_BYTES);
  if (!header) return tl::unexpected(header.error());
  base::ByteReader head(*header);
  uint32_t table_offset = *head.u32();
  uint32_t flag = *head.u32();
  if (flag > 1) return base::invalid_data(fmt::format("{}: compression flag {}", shown(path), flag));
  if (table_offset >= archive.size_bytes) {
    return base::invalid_data(fmt::format("{}: table offset {} past the end", shown(path), table_offset));
  }
  archive.compressed = flag == 1;

  auto table = archive.file->read_at(table_offset, static_cast<size_t>(archive.size_bytes - table_offset));
  if (!table) return tl::unexpected(table.error());
  base::ByteReader in(*table);
  // A damaged directory's texts are the bare words, as the archive reader has always given them; the mount names
  // the mod path around them.
  auto truncated = [](std::string_view what) { return base::invalid_data(std::string(what)); };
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
  auto data = archive.file->read_at(entry.offset, static_cast<size_t>(length));
  if (!data || !archive.compressed) return data;
  auto decoded = decode_segments(*data, entry.decoded_size);
  if (!decoded) {
    return base::invalid_data(fmt::format("{}: {}: {}", shown(archive.path), entry.name, decoded.error().text()));
  }
  return decoded;
}

base::IoResult<base::Bytes> decode_segments(std::span<const uint8_t> data, size_t expected) {
  base::ByteReader in(data);
  auto count = in.u32();
  if (!count) return base::invalid_data("truncated");
  const uint64_t table_end = 4 + uint64_t{SEGMENT_HEADER_BYTES} * *count;
  base::Bytes out;
  // Segments may share their bytes, so the data bounds only the first reservation; the output grows past it.
  out.reserve(std::min({expected, MAX_RESERVED_ENTRY_BYTES, data.size() * lzo::MAX_EXPANSION}));
  for (uint32_t i = 0; i < *count; ++i) {
    auto stored = in.u32();
    auto decoded = in.u32();
    auto offset = in.u32();
    if (!stored || !decoded || !offset) return base::invalid_data("truncated");
    uint64_t start = table_end + *offset;
    if (start + *stored > data.size()) return base::invalid_data(fmt::format("segment {} out of bounds", i));
    // Segments may all point at the same few bytes; stop as soon as the joined output would outgrow the entry,
    // or a small damaged archive could decode without end.
    if (out.size() + uint64_t{*decoded} > expected) {
      return base::invalid_data(fmt::format("decoded {} bytes, expected {}", out.size() + uint64_t{*decoded}, expected));
    }
    auto done = lzo::decompress_append(data.subspan(static_cast<size_t>(start), *stored), *decoded, out);
    if (!done) return base::invalid_data(fmt::format("segment {}: {}", i, done.error().text()));
  }
  if (out.size() != expected) {
    return base::invalid_data(fmt::format("decoded {} bytes, expected {}", out.size(), expected));
  }
  return out;
}

}  // namespace rfa
