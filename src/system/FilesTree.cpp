// Searches and deletions over folder trees, and the self-delete batch (unit
// Files). The walks pump window messages after every entry so that the
// caller's windows stay alive while a large tree is searched or removed; they
// do not sleep or yield the processor, which would cost a scheduling slice
// per entry on a busy machine.
#include <windows.h>

#include "system/BinFile.h"
#include "system/Files.h"
#include "system/MessagePump.h"
#include "system/UtilsLastError.h"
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

bool IsLink(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Removes a link (any reparse point) itself, never what it points to; true
// when it is gone.
bool RemoveLink(const std::string& path, DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_DIRECTORY)
    RemoveDirectoryA(path.c_str());
  else
    DeleteFileA(path.c_str());
  return GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES;
}

// The path as the command processor reads it from a batch file: in the OEM
// code page, or in its short form when that page cannot spell it. Empty when
// neither can be written faithfully: a "?" put in place of a letter would be
// a wildcard to DEL.
std::string OemPath(const std::string& path) {
  auto oem = [](const std::string& text) {
    std::string converted(text), back(text);
    CharToOemBuffA(text.c_str(), converted.data(), static_cast<DWORD>(text.size()));
    OemToCharBuffA(converted.c_str(), back.data(), static_cast<DWORD>(text.size()));
    return back == text ? converted : std::string();
  };
  std::string converted = oem(path);
  if (!converted.empty()) return converted;
  char shortPath[MAX_PATH + 1];
  DWORD length = GetShortPathNameA(path.c_str(), shortPath, sizeof shortPath);
  return length > 0 && length < sizeof shortPath ? oem(std::string(shortPath, length)) : std::string();
}

// Writes the batch under a name of its own in folder, created new: a file
// or link already there is never opened, whoever put it there. True when
// every byte was written; name is set to the file's name.
template <class Text>
bool WriteNewBatch(const std::string& folder, Text text, std::string& name) {
  LARGE_INTEGER counter{};
  QueryPerformanceCounter(&counter);
  uint64_t tag = (static_cast<uint64_t>(GetCurrentProcessId()) << 32) ^ static_cast<uint64_t>(counter.QuadPart);
  for (int attempt = 0; attempt < 16; ++attempt, ++tag) {
    name = SelfDeleteBatchName(tag);
    const std::string path = folder + "\\" + name;
    WinHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
      if (GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS) continue;
      name.clear();
      return false;
    }
    const std::string bytes = text(name);
    DWORD written = 0;
    return WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
  }
  name.clear();
  return false;
}

// Starts the batch hidden, in folder, through the system's command processor
// by its full path: /D keeps the commands of the user's AutoRun setting out,
// /V:OFF keeps "!" plain.
bool StartBatch(const std::string& folder, const std::string& name) {
  const std::string processor = SystemDir(true) + "cmd.exe";
  std::string commandLine = "\"" + processor + "\" /D /V:OFF /C .\\" + name;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION started{};
  if (!CreateProcessA(processor.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                      folder.c_str(), &startup, &started))
    return false;
  WinHandle process(started.hProcess), thread(started.hThread);
  return true;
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
      // Only where there is something to clear: the call costs as much as the
      // deletion. Never through a link: its target's attributes are not ours.
      if (clearAttributes && entries.Has(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM) &&
          !entries.Has(FILE_ATTRIBUTE_REPARSE_POINT))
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
  // A folder that is a link goes as a link, here as below: what it points to
  // is not ours, and a link planted where our folder should be must not turn
  // the deletion on someone else's files. Each level is looked at just before
  // it is entered.
  const DWORD attributes = GetFileAttributesA(base.c_str());
  if (IsLink(attributes)) return RemoveLink(base, attributes);
  const bool existed = FolderExists(base);
  DeleteFilesByMask(base + "\\*.*", clearAttributes);
  {
    FindEntries entries(base + "\\*.*");
    if (entries.Valid()) {
      do {
        if (entries.IsFolder() && !entries.IsDots() && !entries.Has(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) {
          const std::string sub = base + "\\" + entries.Name();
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
  const std::string exe = OwnExePath(false);
  WriteLogPair("ExeName", exe);
  // A read-only copy (made from a CD) would never go and keep the batch looping.
  SetFileAttributesA(exe.c_str(), FILE_ATTRIBUTE_NORMAL);
  const std::string temp = TempDir(false);
  const std::string exeOem = OemPath(exe), folderOem = OemPath(OwnExeDir(false)), tempOem = OemPath(temp);
  const std::string pingOem = OemPath(SystemDir(true) + "PING.EXE");
  if (exeOem.empty() || folderOem.empty() || tempOem.empty() || pingOem.empty()) {
    WriteLogLine("DeleteMySelf: the batch cannot name the files");
    return;
  }
  // The batch runs in the temporary folder, so our own folder is not held by it.
  SetCurrentDirectoryA(temp.c_str());
  std::string name;
  auto text = [&](const std::string& batchName) {
    return SelfDeleteBatchText(exeOem, folderOem, tempOem + "\\" + batchName, removeFolder, pingOem);
  };
  if (!WriteNewBatch(temp, text, name) || !StartBatch(temp, name)) {
    WriteLogLine("DeleteMySelf: the batch could not be written or started --- " + LastErrorText());
    if (!name.empty()) DeleteFileA((temp + "\\" + name).c_str());  // ours: created new
  }
}

}  // namespace vk
