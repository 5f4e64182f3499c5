#include "system/ProcessData.h"

#include "system/VSUB.h"

namespace vk {

namespace {

// A list entry must not hold the list's separator, or the seven lists would
// fall out of step; window texts and class names may contain one.
void Append(std::string& list, std::string_view entry) {
  for (char ch : entry) list += ch == '|' ? '!' : ch;
  list += '|';
}

}  // namespace

TProcessData::TProcessData(bool allWindows, std::string_view targetExe, int32_t targetPid)
    : AllWindows(allWindows), TargetExe(targetExe), TargetPid(targetPid) {}

bool TProcessData::Lists(std::string_view exeName) const {
  return AllWindows || !SUB::Contains(ExeNames, exeName, true, true);
}

bool TProcessData::Take(const ListedWindow& window) {
  if (Lists(window.exeName)) {
    Append(Pids, std::to_string(window.pid));
    Append(ExeNames, window.exeName);
    Append(ClassNames, window.className);
    Append(Handles, std::to_string(window.handle));
    Append(ThreadIds, std::to_string(window.threadId));
    Append(Titles, window.title);
    Append(Visible, window.visible ? "1" : "0");
  }
  return !AllWindows && (window.exeName == TargetExe ||
                         (TargetPid >= 0 && window.pid == static_cast<uint32_t>(TargetPid)));
}

std::string TProcessData::NameList() const {
  std::string list = "|";
  int count = SUB::Count(ExeNames);
  for (int i = 0; i < count; ++i) {
    Append(list, NameListEntry(SUB::Item(ExeNames, i), static_cast<ProcessId>(SUB::ItemInt64(Pids, i, 0))));
  }
  return list;
}

}  // namespace vk
