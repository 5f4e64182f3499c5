// File and product versions from a file's version resource. An empty file
// name means the launcher's own executable. Failures give an empty text.
#pragma once
#include <string>

#include "system/UtilsVersionCore.h"

namespace vk {

// The fixed file version as "%d.%d.%d.%d"; reformatted when width > 1 or
// parts < 4. A file without a readable version resource gives an empty text
// and an error record in the log.
std::string GetExeVersion(const std::string& fileName = "", int width = 1, int parts = 4);
// The "ProductVersion" string of the first translation, "," read as ".";
// reformatted when width > 1 or parts < 4.
std::string GetProductVersion(const std::string& fileName = "", int width = 1, int parts = 4);

}  // namespace vk
