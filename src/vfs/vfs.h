// The mounted game file system of one level load: mod folders and their .rfa archives seen as one tree of files,
// found by normalised path. Filled by one mount per mod path and aliased once for the level, then only read,
// without locks, from any thread. Every archive source refers to an open archive and one of its entries.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "base/error.h"
#include "base/files.h"
#include "vfs/paths.h"
#include "vfs/rfa.h"
#include "vfs/walk.h"

namespace vfs {

// A file inside an archive of the file system.
struct Archive {
  uint64_t archive = 0;  // position in the Vfs's archives
  uint64_t entry = 0;    // position in that archive's entries
};

// A file of a mod folder.
struct Loose {
  std::filesystem::path path;  // full file-system path
};

using FileSource = std::variant<Archive, Loose>;

struct VfsFile {
  std::string display;  // the path as spelled at its source, '/' separators, its own letter case
  FileSource source;
};

using FileMap = std::unordered_map<std::string, VfsFile>;  // normalised path -> file; iteration order means nothing

class Vfs;

// Adds one mod path to `vfs`: the loose files and archives of `base_folder` and of the `further` mod folders (a
// later further folder before an earlier one, each before the base). Mounts accumulate; earlier files stay unless
// a patch archive or a changed replacement archive takes their place.
base::IoResult<void> mount(Vfs& vfs, const std::filesystem::path& base_folder,
                           std::span<const std::filesystem::path> further);

// Makes the level's own meshes, tree meshes, animated meshes and menu textures visible at the game-wide paths
// (replacing those), and its textures where no game-wide one exists. Returns the number of aliases made.
uint64_t alias_level_folders(Vfs& vfs, std::string_view level_folder);

class Vfs {
 public:
  const std::vector<rfa::RfaArchive>& archives() const { return archives_; }
  const FileMap& files() const { return files_; }

 private:
  friend base::IoResult<void> mount(Vfs&, const std::filesystem::path&, std::span<const std::filesystem::path>);
  friend uint64_t alias_level_folders(Vfs&, std::string_view);

  std::vector<rfa::RfaArchive> archives_;  // in the order the mounts opened them
  FileMap files_;
};

// Reads a file whole. The path is normalised first; one that is not mounted fails with kind NotFound and the
// path exactly as passed.
base::IoResult<base::Bytes> read(const Vfs& vfs, std::string_view path);

// The display texts of all files, sorted by their lower-cased form compared as bytes.
std::vector<std::string> paths(const Vfs& vfs);

}  // namespace vfs
