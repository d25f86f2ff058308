// Fuzzes the archive reader: the input is a whole .rfa file, opened through an in-memory file and read entry by
// entry. Any input must give an archive or an error, never a crash, a hang or unbounded memory.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

#include "vfs/rfa.h"

namespace {

// One in-memory file for the whole run, reached by path as the reader opens archives by path.
int memory_file() {
  static int fd = [] {
    int made = memfd_create("fuzz_rfa", 0);
    if (made < 0) std::abort();
    return made;
  }();
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int fd = memory_file();
  if (ftruncate(fd, 0) != 0) std::abort();
  if (size > 0 && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
  auto archive = rfa::open("/proc/self/fd/" + std::to_string(fd));
  if (!archive) return 0;
  for (const rfa::RfaEntry& entry : archive->entries) {
    auto contents = rfa::read_entry(*archive, entry);
    if (contents && contents->size() != entry.decoded_size) std::abort();
  }
  return 0;
}
