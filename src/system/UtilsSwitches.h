// The launcher's command-line switches, over a given raw command line and own
// path (the launcher passes the process's own; tests pass theirs). Nothing is
// cached. Switch names are case-insensitive; double quotes are dropped; a value
// runs to the next blank that is followed by the switch character.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vk {

// The raw command line without the program's name, trimmed: everything up to
// the first occurrence of the own file name (ignoring case), and the closing
// quote when the line begins with a quote. A single character left over
// counts as no arguments. Without the name the line is taken whole, less the
// own full path.
std::string CommandLineTail(std::string_view rawCommandLine, std::string_view ownPath);
// Whether a flag switch such as "/hide" stands in the tail on its own, between
// blanks or the ends (not as the start of "/hidden" nor the end of "/x=a/hide").
bool HasSwitch(std::string_view tail, std::string_view name);
// The value of a switch such as "/OriginExe="; def when the switch is absent.
std::string GetSwitchValue(std::string_view tail, std::string_view name, std::string_view def);
// The value as a 64-bit integer; def when absent, empty or not a number.
int64_t GetSwitchInt(std::string_view tail, std::string_view name, int64_t def);

}  // namespace vk
