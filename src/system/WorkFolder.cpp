// The work-folder owner (WinOwners.h).
#include <windows.h>

#include "system/Files.h"
#include "system/WinOwners.h"

namespace vk {

WorkFolder::WorkFolder(std::string path) : path_(RemoveTrailingBackslash(path)) {
  if (path_.empty() || IsWholeDrive(path_)) return;
  DeleteFolderTree(path_, true);
  const std::string parent = FolderOf(path_, false);
  if (!parent.empty() && !FolderExists(parent)) CreateFolderTree(parent);
  // Fails when anything is still there: a folder we could not empty is not
  // one we made, and may hold what someone else put in it.
  made_ = CreateDirectoryA(path_.c_str(), nullptr) != FALSE;
}

WorkFolder::~WorkFolder() {
  if (!made_ || keep_) return;
  try {
    // Read-only files too: nothing of the run may stay behind in TEMP.
    DeleteFolderTree(path_, true);
  } catch (...) {
    // Out of memory while unwinding: the folder stays, the run still ends.
  }
}

}  // namespace vk
