// The one place where the system's last error code becomes text for the log.
#pragma once
#include <string>

namespace vk {

// The system's message for the calling thread's last error, without the
// trailing blanks, line breaks and full stop; empty when the system has none.
std::string LastErrorText();

}  // namespace vk
