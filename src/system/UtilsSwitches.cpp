#include "system/UtilsSwitches.h"

#include "system/UtilsText.h"

namespace vk {

namespace {

// Separates the entries of the switch list; no command line holds it.
constexpr char kEntrySeparator = '\x01';

std::string_view FileNameOf(std::string_view path) {
  const size_t slash = path.find_last_of("\\/:");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The line from `end` on, trimmed; a single stray character left behind the
// program's name means no arguments.
std::string RestAfter(std::string_view line, size_t end) {
  std::string rest = Trim(line.substr(end));
  return rest.size() == 1 ? std::string() : rest;
}

}  // namespace

std::string CommandLineTail(std::string_view rawCommandLine, std::string_view ownPath) {
  const std::string name(FileNameOf(ownPath));
  // Without a file name there is nothing to look for: a bare quote would
  // otherwise cut the line at its first quote.
  if (!name.empty()) {
    // The first occurrence is the program's name; the search ignores case
    // because the system reports the name as it was typed. A quoted name is
    // looked for only when the line begins with a quote: an unquoted program
    // name must not be skipped for a quoted argument that holds the same name.
    const std::string line = Trim(rawCommandLine);
    if (!line.empty() && line[0] == '"')
      if (size_t quoted = PosNoCase(name + '"', line); quoted != 0)
        return RestAfter(line, quoted - 1 + name.size() + 1);
    if (size_t bare = PosNoCase(name, line); bare != 0) return RestAfter(line, bare - 1 + name.size());
  }
  std::string line(rawCommandLine);
  if (!ownPath.empty())
    if (size_t full = line.find(ownPath); full != std::string::npos) line.erase(full, ownPath.size());
  return Trim(line);
}

bool HasSwitch(std::string_view tail, std::string_view name) {
  const std::string wanted = Trim(name);
  if (wanted.empty()) return false;
  // A blank on both sides: "/hide" is not the start of "/hidden" nor the end
  // of "/x=a/hide".
  return PosNoCase(' ' + wanted + ' ', ' ' + std::string(tail) + ' ') != 0;
}

std::string GetSwitchValue(std::string_view tail, std::string_view nameIn, std::string_view def) {
  std::string name = Trim(nameIn);
  if (name.empty()) return std::string(def);
  const char switchChar = name[0] == '-' ? '-' : '/';
  name = ReplaceAll(name, std::string(1, switchChar), "");
  name = ReplaceUntilGone(name, " =", "=");
  if (name.empty() || name == "=") return std::string(def);
  if (name.back() != '=') name += '=';

  // One entry per switch: quotes go, every blank before a switch character
  // starts a new entry, so a value runs up to the next switch.
  std::string list = ReplaceAll(' ' + std::string(tail), "\"", "");
  list = ReplaceAll(list, std::string{' ', switchChar}, std::string(1, kEntrySeparator));
  list = kEntrySeparator + list + kEntrySeparator;
  list = ReplaceUntilGone(list, " =", "=");

  const std::string pattern = kEntrySeparator + name;
  const size_t found = PosNoCase(pattern, list);
  if (found == 0) return std::string(def);
  const size_t begin = found - 1 + pattern.size();
  const size_t end = list.find(kEntrySeparator, begin);
  return Trim(std::string_view(list).substr(begin, end - begin));
}

int64_t GetSwitchInt(std::string_view tail, std::string_view name, int64_t def) {
  return ToInt64(GetSwitchValue(tail, name, ""), def);
}

}  // namespace vk
