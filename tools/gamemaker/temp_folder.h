// A scratch folder for tests and benchmarks: created empty under the system's temporary folder, removed with
// everything in it when the owner goes away.
#pragma once

#include <filesystem>

namespace gamemaker {

class TempFolder {
 public:
  TempFolder();  // stops the program when no folder can be made
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace gamemaker
