// What tests ask of the operating system to set up their cases, on POSIX and on Windows alike: the process
// environment and fresh scratch folders. Tests only; the system itself goes through base's platform layer.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <stdlib.h>
#endif

namespace test_os {

// Sets an environment variable of this process (an empty value stays set, and empty).
inline bool set_env(const std::string& name, const std::string& value) {
#ifdef _WIN32
  return SetEnvironmentVariableW(std::filesystem::path(name).wstring().c_str(),
                                 std::filesystem::path(value).wstring().c_str()) != 0;
#else
  return ::setenv(name.c_str(), value.c_str(), 1) == 0;
#endif
}

inline bool unset_env(const std::string& name) {
#ifdef _WIN32
  return SetEnvironmentVariableW(std::filesystem::path(name).wstring().c_str(), nullptr) != 0 ||
         GetLastError() == ERROR_ENVVAR_NOT_FOUND;
#else
  return ::unsetenv(name.c_str()) == 0;
#endif
}

// A new empty folder under the system's temporary folder, under a random name with `prefix`.
inline std::filesystem::path new_scratch_folder(const std::string& prefix) {
  std::random_device source;
  for (;;) {
    std::filesystem::path p = std::filesystem::temp_directory_path() /
                              (prefix + std::to_string(source()) + "-" + std::to_string(source()));
    if (std::filesystem::create_directory(p)) return p;
  }
}

// True when the file system of `folder` tells names apart by letter case (POSIX systems usually; Windows does not).
inline bool names_differ_by_case(const std::filesystem::path& folder) {
  std::filesystem::path probe = folder / "corvalisk-case-probe";
  { std::ofstream(probe) << ""; }
  bool differ = !std::filesystem::exists(folder / "CORVALISK-CASE-PROBE");
  std::filesystem::remove(probe);
  return differ;
}

}  // namespace test_os
