// What the Windows sides of other modules share with base's: texts between UTF-8 and the UTF-16 of the system's
// calls, and the system's own text for an error code. Declared on Windows only; platform_win32.cpp defines them.
#pragma once

#ifdef _WIN32

#include <string>
#include <string_view>

#include "base/error.h"

namespace base::win32 {

// UTF-8 to UTF-16 and back; what does not convert (bytes that are not UTF-8, a lone surrogate) becomes U+FFFD.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

// The system's error `code` (a Win32 or Winsock error, a DWORD): its own text, then " (os error N)", as os_error
// does for errno values; not-found and access codes get their kinds.
IoError error(unsigned long code);

}  // namespace base::win32

#endif
