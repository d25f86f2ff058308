// What both sides of the content manager's platform layer share.
#pragma once

#include <filesystem>

namespace content::platform {

// The file that a chain of links ends at, whether it exists or not; the path itself when it is no link.
std::filesystem::path follow_links(std::filesystem::path path);

}  // namespace content::platform
