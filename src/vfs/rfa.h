// .rfa archives: one file holding a directory of named entries, each stored plainly or as a table of
// LZO1X-compressed segments. An open archive keeps its file for the run; its entries never change, and each read
// names its position, so reads from several threads never disturb one another.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/platform.h"

namespace rfa {

// Room reserved before the data is checked; valid archives may be larger, the lists then grow as they are read.
inline constexpr uint32_t MAX_RESERVED_ENTRIES = 0x100000;        // directory entries
inline constexpr size_t MAX_RESERVED_ENTRY_BYTES = 0x10000000;    // decoded bytes of one entry (256 MiB)
inline constexpr size_t MIN_DIRECTORY_ENTRY_BYTES = 16;           // name length and three sizes, name empty

struct RfaEntry {
  std::string name;           // stored Latin-1 bytes as UTF-8, every '\' turned into '/'
  uint32_t stored_size = 0;   // bytes occupied in the file; read only when the archive is compressed
  uint32_t decoded_size = 0;  // length of the entry's contents
  uint32_t offset = 0;        // absolute position of the entry's data in the archive file
};

struct RfaArchive {
  std::filesystem::path path;          // as opened; named in error texts
  std::unique_ptr<base::RegularFile> file;  // the open file, read at named positions
  uint64_t size_bytes = 0;                  // the file's length when it was opened
  bool compressed = false;             // entries are segment tables of LZO1X data
  std::vector<RfaEntry> entries;       // in directory order; the file system refers to them by position
};

// Opens an archive and reads its directory. A damaged header or directory fails the whole archive.
base::IoResult<RfaArchive> open(const std::filesystem::path& path);

// Reads one entry whole. Safe to call from several threads on one archive.
base::IoResult<base::Bytes> read_entry(const RfaArchive& archive, const RfaEntry& entry);

// Decodes a compressed entry's segment table and segments into `expected` bytes.
base::IoResult<base::Bytes> decode_segments(std::span<const uint8_t> data, size_t expected);

}  // namespace rfa
