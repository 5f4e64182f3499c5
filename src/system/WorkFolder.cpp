// The work-folder owner (WinOwners.h).
#include <windows.h>

#include "system/Files.h"
#include "system/UtilsSysInfo.h"
#include "system/WinOwners.h"

namespace vk {

WorkFolder::WorkFolder(std::string path, WorkFolderName name) : path_(RemoveTrailingBackslash(path)) {
  if (path_.empty() || IsWholeDrive(path_)) return;
  // A folder we could not empty is not one we made, and may hold what
  // someone else put in it.
  std::string made = CreateFreshFolder(path_, ProcessIsElevated(), true,
                                       name == WorkFolderName::Exactly ? 1 : kFreshFolderNames);
  made_ = !made.empty();
  if (made_) path_ = made;
  if (made_) inUse_.Take(path_);
}

WorkFolder::~WorkFolder() {
  if (!made_ || keep_) return;
  inUse_.Release();
  try {
    // Read-only files too: nothing of the run may stay behind in TEMP.
    DeleteFolderTree(path_, true);
  } catch (...) {
    // Out of memory while unwinding: the folder stays, the run still ends.
  }
}

}  // namespace vk
