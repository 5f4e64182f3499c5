/*
 * Builds the command line that unit ExecPipe starts and the error text it reports when starting
 * fails, from text alone with no system calls.
 */
#include "system/ExecPipeCore.h"

#include "system/UtilsText.h"

namespace vk {

std::string CaptureCommandLine(std::string_view program, std::string_view params) {
  std::string line(program);
  // A program that already holds a quote is left as given, so quotes are never doubled.
  if (line.find(' ') != std::string::npos && line.find('"') == std::string::npos) {
    line = '"' + Trim(line) + '"';
  }
  if (!params.empty()) line.append(" ").append(params);
  return line;
}

std::string StartFailureText(std::string_view commandLine, std::string_view errorText) {
  if (commandLine.size() > kMaxCommandLine) return "Command line is too long";
  std::string text(commandLine.substr(0, 256));
  return text.append(" --- ").append(errorText);
}

}  // namespace vk
