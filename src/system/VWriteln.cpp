// Lines without the process id: plain lines and name/value pairs.
#include "system/VDebugCore.h"

namespace vk {

void WriteLogLine(std::string_view text) { Log() << text << LogEnd; }

void WriteLogPair(std::string_view name, std::string_view value) {
  std::string line;
  line.append("[").append(name).append("]  [").append(value).append("]");
  WriteLogLine(line);
}

}  // namespace vk
