// Registry reads. The launcher never writes, creates or deletes keys.
#pragma once
#include <string>
#include <string_view>

#include "system/UtilsRegPath.h"

namespace vk {

// The value named valueName (empty: the key's unnamed value) of the key named
// by path ("HKLM\SOFTWARE\..."; without a root name, under the current user),
// as text (see RegistryValueText); def when the key or the value is missing,
// unreadable or larger than 10241 bytes. With use64BitView a 32-bit process
// on 64-bit Windows reads the 64-bit view instead of the redirected one.
std::string ReadRegValue(std::string_view path, std::string_view valueName, std::string_view def,
                         bool use64BitView);

}  // namespace vk
