#include "system/ProcessViewerCore.h"

#include "system/UtilsText.h"

namespace vk {

namespace {

// Splits text at every occurrence of separator; the pieces between them,
// including empty ones, in order.
template <typename Visit>
bool ForEachPiece(std::string_view text, char separator, Visit visit) {
  for (;;) {
    size_t end = text.find(separator);
    if (visit(text.substr(0, end))) return true;
    if (end == std::string_view::npos) return false;
    text.remove_prefix(end + 1);
  }
}

std::string_view StripEnds(std::string_view text, char ch) {
  while (!text.empty() && text.front() == ch) text.remove_prefix(1);
  while (!text.empty() && text.back() == ch) text.remove_suffix(1);
  return text;
}

ProcessId ToPid(std::string_view text) {
  int64_t value = ToInt64(Trim(text), 0);
  return value > 0 && value <= UINT32_MAX ? static_cast<ProcessId>(value) : 0;
}

}  // namespace

bool SameName(std::string_view a, std::string_view b) {
  std::string ta = Trim(a);
  return !ta.empty() && SameTextTrimmed(ta, b);
}

std::string CleanExeName(std::string_view exeName) {
  std::string name = Trim(exeName);
  std::string_view view = StripEnds(name, '"');
  return std::string(view);
}

bool ProcessRunsExe(std::string_view exeName, std::string_view exeShort, const ProcessNames& process,
                    bool fullPathOnly) {
  return SameName(exeName, process.fullName) || (!fullPathOnly && SameName(exeName, process.baseName)) ||
         SameName(exeShort, process.shortName);
}

ProcessId PidFromTaskListOutput(std::string_view output, std::string_view fileName) {
  // One line per process after the header; the image name and the id are the
  // first two fields and hold no commas, so a plain split is enough.
  std::string text = ReplaceAll(Trim(output), "\"", "");
  ProcessId found = 0;
  ForEachPiece(text, '\n', [&](std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = StripEnds(line, ',');
    size_t comma = line.find(',');
    if (comma == std::string_view::npos || !SameName(line.substr(0, comma), fileName)) return false;
    std::string_view rest = line.substr(comma + 1);
    found = ToPid(rest.substr(0, rest.find(',')));
    return found > 0;
  });
  return found;
}

ProcessId PidFromNameList(std::string_view nameList, std::string_view key, std::string_view keyShort,
                          ShortPathFunction shortPathOf) {
  if (nameList.size() < 2 || nameList.back() != nameList.front()) return 0;
  char separator = nameList.front();
  std::string_view items = nameList.substr(1, nameList.size() - 2);
  // The latest process of a name wins: search from the end.
  for (;;) {
    size_t cut = items.rfind(separator);
    std::string_view entry = cut == std::string_view::npos ? items : items.substr(cut + 1);
    // The id has no "=", a file name may: split at the last one.
    size_t eq = entry.rfind('=');
    if (eq != std::string_view::npos) {
      std::string_view name = entry.substr(0, eq);
      if (SameName(name, key) || (shortPathOf && SameName(shortPathOf(name), keyShort))) {
        ProcessId pid = ToPid(entry.substr(eq + 1));
        if (pid > 0) return pid;
      }
    }
    if (cut == std::string_view::npos) break;
    items = items.substr(0, cut);
  }
  return 0;
}

std::string NameListEntry(std::string_view name, ProcessId pid) {
  std::string entry(name);
  entry += '=';
  entry += std::to_string(pid);
  return entry;
}

PidMethod MainWindowPidMethod(const WindowsFamily& family) {
  if (!family.nt) return PidMethod::Snapshot;
  return family.win8OrLater ? PidMethod::TaskList : PidMethod::Modules;
}

PidMethod RunningPidMethod(const WindowsFamily& family) {
  return family.nt ? PidMethod::NameList : PidMethod::Snapshot;
}

NameListMethod NameListMethodFor(const WindowsFamily& family) {
  return family.nt && family.xp ? NameListMethod::Modules : NameListMethod::Windows;
}

}  // namespace vk
