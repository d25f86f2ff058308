// Display texts of the operating system's errors.
#include "base/error.h"

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace base {

std::string_view name(IoKind kind) {
  switch (kind) {
    case IoKind::NotFound: return "NotFound";
    case IoKind::PermissionDenied: return "PermissionDenied";
    case IoKind::InvalidData: return "InvalidData";
    case IoKind::InvalidInput: return "InvalidInput";
    case IoKind::UnexpectedEof: return "UnexpectedEof";
    case IoKind::Other: return "Other";
  }
  // Reached only by a value outside the enumerators, since the switch returns for each of them.
  return "Other";
}

IoError os_error(int err) {
  // Codes not matched below stay Other; the number in the message still tells them apart.
  IoKind kind = IoKind::Other;
  // ENOTDIR means a parent in the path is not a directory, so callers see it as a missing file.
  if (err == ENOENT || err == ENOTDIR) kind = IoKind::NotFound;
  if (err == EACCES || err == EPERM) kind = IoKind::PermissionDenied;
  return IoError{.kind = kind, .message = fmt::format("{} (os error {})", std::strerror(err), err)};
}

}  // namespace base
