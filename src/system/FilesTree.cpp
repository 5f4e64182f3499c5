// Searches and deletions over folder trees, and the self-delete batch (unit
// Files). The walks pump window messages after every entry so that the
// caller's windows stay alive while a large tree is searched or removed; they
// do not sleep or yield the processor, which would cost a scheduling slice
// per entry on a busy machine.
#include <windows.h>

#include "system/BinFile.h"
#include "system/Files.h"
#include "system/MessagePump.h"
#include "system/VDebugCore.h"
#include "system/WinOwners.h"

namespace vk {

namespace {
// Owns a search handle; an entry at a time.
class FindEntries {
public:
  explicit FindEntries(const std::string& pattern) : handle_(FindFirstFileA(pattern.c_str(), &data_)) {}

  bool Valid() const { return static_cast<bool>(handle_); }
  bool Next() { return FindNextFileA(handle_.Get(), &data_) != FALSE; }

  bool IsFolder() const { return (data_.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
  bool IsDots() const {
    std::string_view name = data_.cFileName;
    return name == "." || name == "..";
  }
  bool Has(DWORD attributes) const { return (data_.dwFileAttributes & attributes) != 0; }
  std::string Name() const { return data_.cFileName; }

private:
  WIN32_FIND_DATAA data_{};
  FindHandle handle_;
};

std::string Upper(std::string text) {
  if (!text.empty()) CharUpperBuffA(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

// Depth-first walk of the visible subfolders of folder; stops at the first
// folder for which visit returns a hit.
template <class Visit>
std::string SearchSubfolders(const std::string& folder, Visit visit) {
  FindEntries entries(folder + "\\*.*");
  if (!entries.Valid()) return {};
  do {
    if (entries.IsFolder() && !entries.IsDots() && !entries.Has(FILE_ATTRIBUTE_HIDDEN)) {
      std::string hit = visit(folder + "\\" + entries.Name());
      if (!hit.empty()) return hit;
    }
    PumpWaitingMessages();
  } while (entries.Next());
  return {};
}

bool DriveOfType(char letter, int driveType) {
  const char root[] = {letter, ':', '\\', '\0'};
  return driveType >= 0 && GetDriveTypeA(root) == static_cast<UINT>(driveType);
}
}  // namespace

std::string FindFileInTree(const std::string& folder, const std::string& fileName) {
  if (fileName.empty()) return {};  // would match nothing after a walk of the whole drive
  std::string candidate = folder + "\\" + fileName;
  if (FileExists(candidate)) return candidate;
  return SearchSubfolders(folder, [&fileName](const std::string& sub) { return FindFileInTree(sub, fileName); });
}

std::string FindFolderInTree(const std::string& folder, const std::string& folderName) {
  if (folderName.empty()) return {};
  const std::string tail = Upper("\\" + folderName);
  auto visit = [&tail](const std::string& sub, auto& self) -> std::string {
    if (sub.size() >= tail.size() && Upper(sub.substr(sub.size() - tail.size())) == tail) return sub;
    return SearchSubfolders(sub, [&self](const std::string& next) { return self(next, self); });
  };
  return visit(folder, visit);
}

std::string FindFileOnDrives(const std::string& fileName, int driveType) {
  for (char letter = 'C'; letter <= 'Z'; ++letter) {
    if (!DriveOfType(letter, driveType)) continue;
    std::string hit = FindFileInTree(std::string(1, letter) + ":", fileName);
    if (!hit.empty()) return hit;
  }
  return {};
}

std::string FindFolderOnDrives(const std::string& folderName, int driveType) {
  if (HasDriveRoot(folderName)) {
    char letter = DriveRootOf(folderName)[0];
    return DriveOfType(letter, driveType) && FolderExists(folderName) ? folderName : std::string();
  }
  for (char letter = 'C'; letter <= 'Z'; ++letter) {
    if (!DriveOfType(letter, driveType)) continue;
    std::string hit = FindFolderInTree(std::string(1, letter) + ":", folderName);
    if (!hit.empty()) return hit;
  }
  return {};
}

namespace {
// Deletes the files that match mask and whose (long) names pass.
template <class Pass>
bool DeleteMatching(const std::string& mask, bool clearAttributes, Pass pass) {
  const std::string folder = FolderOf(mask, true);
  bool matched = false;
  FindEntries entries(mask);
  if (!entries.Valid()) return false;
  do {
    if (entries.IsFolder() || !pass(entries.Name())) continue;
    matched = true;
    try {
      std::string path = folder + entries.Name();
      // Only where there is something to clear: the call costs as much as the deletion.
      if (clearAttributes && entries.Has(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileA(path.c_str());
    } catch (...) {
      // One file that cannot be handled does not stop the others.
    }
  } while (entries.Next());
  return matched;
}
}  // namespace

bool DeleteFilesByMask(const std::string& mask, bool clearAttributes) {
  return DeleteMatching(mask, clearAttributes, [](const std::string&) { return true; });
}

bool DeleteSuffixedFiles(const std::string& path) {
  // The system's "name.*" also matches "name" itself, and short names: only
  // long names that go on after "name." count.
  const std::string prefix = Upper(FileNameOf(path) + ".");
  return DeleteMatching(path + ".*", false, [&prefix](const std::string& name) {
    return name.size() > prefix.size() && Upper(name.substr(0, prefix.size())) == prefix;
  });
}

bool DeleteFolderTree(const std::string& folder, bool clearAttributes) {
  // A whole drive is never anybody's work folder.
  if (folder.empty() || IsWholeDrive(folder)) return false;
  const std::string base = SetTrailingBackslash(folder, false);
  const bool existed = FolderExists(base);
  DeleteFilesByMask(base + "\\*.*", clearAttributes);
  {
    FindEntries entries(base + "\\*.*");
    if (entries.Valid()) {
      do {
        if (entries.IsFolder() && !entries.IsDots() && !entries.Has(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) {
          const std::string sub = base + "\\" + entries.Name();
          // A link to a folder elsewhere goes as a link: what it points to is not ours.
          if (entries.Has(FILE_ATTRIBUTE_REPARSE_POINT))
            RemoveDirectoryA(sub.c_str());
          else
            DeleteFolderTree(sub, clearAttributes);
        }
        // Keep the windows alive, but no pause: a large tree must not take minutes.
        PumpWaitingMessages();
      } while (entries.Next());
    }
  }
  RemoveDirectoryA(base.c_str());
  return existed && !FolderExists(base);
}

void DeleteMySelf(bool removeFolder) {
  const std::string batch = TempDir(true) + "_DEL_ME_.BAT";
  const std::string exe = OwnExePath(false);
  WriteLogPair("ExeName", exe);
  // A read-only copy (made from a CD) would never go and keep the batch looping.
  SetFileAttributesA(exe.c_str(), FILE_ATTRIBUTE_NORMAL);
  std::string text = SelfDeleteBatchText(exe, OwnExeDir(false), batch, removeFolder);
  // The command processor reads a batch file in the OEM code page: paths with
  // accented letters must be written in it, or the batch names other files.
  CharToOemBuffA(text.data(), text.data(), static_cast<DWORD>(text.size()));
  // The batch runs in the temporary folder, so our own folder is not held by it.
  SetCurrentDirectoryA(TempDir(false).c_str());
  WriteFileText(batch, text);
  WinExec(("\"" + batch + "\"").c_str(), SW_HIDE);
}

}  // namespace vk
