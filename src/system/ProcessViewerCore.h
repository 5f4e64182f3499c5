// The pure rules of unit ProcessViewer: how a process is recognised by its
// executable's name, how the outputs of the process lists are read, and which
// way of finding a process suits which Windows. The Win32 side gathers the
// names and lists; everything here is a function of plain text.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vk {

using ProcessId = uint32_t;

// Stands for a file name that must not take part in a comparison.
inline constexpr std::string_view kNoNamePlaceholder = "*X*";
// Stands for the short form of a path that has none (the file does not
// exist), so that it never equals the empty short form of a process.
inline constexpr std::string_view kNoShortPathPlaceholder = "*XX*";

// "Same name": both trimmed of blanks, then equal ignoring case. An empty
// name is never the same as anything: an unreadable process has no name.
bool SameName(std::string_view a, std::string_view b);

// A name handed in by a caller: trimmed, and double quotes at both ends removed.
std::string CleanExeName(std::string_view exeName);

// The names of one running process as a listing method sees them; empty
// strings when the process could not be read.
struct ProcessNames {
  std::string fullName;   // its executable's full path
  std::string baseName;   // its executable's file name
  std::string shortName;  // the short form of fullName, empty when it has none
};

// Whether the process runs exeName. exeShort is the short form of exeName
// (kNoShortPathPlaceholder when it has none). With fullPathOnly the process's
// bare file name does not count, only its full path and short form.
bool ProcessRunsExe(std::string_view exeName, std::string_view exeShort, const ProcessNames& process,
                    bool fullPathOnly);

// The id of the first process that the system program "tasklist.exe" lists
// with "/FO csv" under the image name fileName; 0 when none.
ProcessId PidFromTaskListOutput(std::string_view output, std::string_view fileName);

// Gives the short form of a path, or "" when it has none.
using ShortPathFunction = std::string (*)(std::string_view path);

// Searches a process name list (|name=id|name=id|) from its last entry to its
// first for the name key, or a name whose short form is keyShort; the id of
// the first match, 0 when none.
ProcessId PidFromNameList(std::string_view nameList, std::string_view key, std::string_view keyShort,
                          ShortPathFunction shortPathOf);

// One entry of a process name list: name "=" id.
std::string NameListEntry(std::string_view name, ProcessId pid);

// The ways of finding a process id, and the choice among them.
enum class PidMethod { TaskList, Modules, Snapshot, NameList };
enum class NameListMethod { Windows, Modules };

struct WindowsFamily {
  bool nt = true;              // the NT family (else the 9x family)
  bool xp = false;             // NT 5.1
  bool win8OrLater = false;    // NT 6.2 or later
};

PidMethod MainWindowPidMethod(const WindowsFamily& family);   // FindProcessMainWindow
PidMethod RunningPidMethod(const WindowsFamily& family);      // IsProcessRunning, TerminateProcessByName
NameListMethod NameListMethodFor(const WindowsFamily& family);  // ProcessNameList

}  // namespace vk
