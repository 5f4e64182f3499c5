// TProcessData: the record of one enumeration of the top-level windows (unit
// Process). Seven parallel list strings, entry i of each describing the same
// window. Filling it is pure; the Win32 side feeds it the windows it finds.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "system/ProcessViewerCore.h"

namespace vk {

using WindowId = uintptr_t;

// What the enumeration learns of one window.
struct ListedWindow {
  ProcessId pid = 0;
  std::string exeName;     // as ExeNameOfWindow gives it
  std::string className;
  WindowId handle = 0;
  uint32_t threadId = 0;
  std::string title;
  bool visible = false;
};

struct TProcessData {
  TProcessData(bool allWindows, std::string_view targetExe, int32_t targetPid);

  bool AllWindows;
  std::string TargetExe;
  int32_t TargetPid;
  std::string Pids = "|";
  std::string ExeNames = "|";
  std::string ClassNames = "|";
  std::string Handles = "|";
  std::string ThreadIds = "|";
  std::string Titles = "|";
  std::string Visible = "|";

  // Whether a window of this executable would be listed: every window is
  // wanted, or the executable has no entry yet.
  bool Lists(std::string_view exeName) const;

  // Takes one window in enumeration order: lists it when every window is
  // wanted or its executable is not listed yet. Returns true when the
  // enumeration should stop after it (it is the target).
  bool Take(const ListedWindow& window);

  // The process name list of the listed windows: |exe=pid|exe=pid|.
  std::string NameList() const;
};

}  // namespace vk
