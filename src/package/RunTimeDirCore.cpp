/*
 * Resolves one descriptor by trying the look-ups in order, each only when its flag item is "1" and
 * only while no folder has been found, and reports what was looked for and whether to tell the
 * user or set the missing marker. All system access goes through RunTimeLookups or the function
 * arguments, so the logic runs with any implementation of them. ReadInView picks the registry view
 * or views for one read, and RegistryDirFrom turns a registry path into a folder.
 */
#include "package/RunTimeDirCore.h"

#include "system/VSUB.h"
#include "system/FilesPath.h"

namespace vk {

namespace {

constexpr int kFixedDrive = 3;
constexpr int kNetworkDrive = 4;

// The descriptor's items by meaning.
enum Item {
  kUseAppPath = 0,
  kAppPathExe,
  kUseRegistry,
  kRegistryPath,
  kUseFileSearch,
  kFileName,
  kFileOnFixed,
  kFileOnNetwork,
  kUseFolderSearch,
  kFolderName,
  kFolderOnFixed,
  kFolderOnNetwork,
  kUseFixedPath,
  kFixedPath,
  // Items 14 and 15 are not read here; the jump keeps each enumerator equal to its item's position
  // in the descriptor.
  kTellUser = 16,
  kMarkMissing,
  kHookBeforeFileSearch,
  kHookBeforeFolderSearch,
  kAppPathView,
  kRegistryView,
};

}  // namespace

RunTimeResolution ResolveRunTimeDir(std::string_view descriptor, RunTimeLookups& lookups) {
  auto item = [descriptor](int index) { return SUB::Item(descriptor, index); };
  // A flag is on only for exactly "1"; empty or any other text is off.
  auto on = [&item](int index) { return item(index) == "1"; };
  // View items are read as integers with 0, the program's default view, as the fallback.
  auto view = [descriptor](int index) { return static_cast<int>(SUB::ItemInt64(descriptor, index, 0)); };

  RunTimeResolution r;
  if (on(kUseAppPath)) {
    r.name = item(kAppPathExe);
    r.dir = SetTrailingBackslash(lookups.AppPathDir(r.name, view(kAppPathView)), false);
  }
  if (r.dir.empty() && on(kUseRegistry)) {
    r.name = item(kRegistryPath);
    r.dir = SetTrailingBackslash(lookups.RegistryDir(r.name, view(kRegistryView)), false);
  }
  if (r.dir.empty() && on(kUseFileSearch)) {
    const std::string file = item(kFileName);
    // The registry step overwrites name, but the searches keep any name already set: with the
    // registry on and the file search also failing, the message names the registry path, not the
    // file.
    if (r.name.empty()) r.name = file;
    if (on(kFileOnFixed)) {
      if (on(kHookBeforeFileSearch)) lookups.BeforeSearch();
      r.dir = lookups.FindFileOnDrives(file, kFixedDrive);
    }
    if (r.dir.empty() && on(kFileOnNetwork)) {
      if (on(kHookBeforeFileSearch)) lookups.BeforeSearch();
      r.dir = lookups.FindFileOnDrives(file, kNetworkDrive);
    }
    // The file search gives the file's path; only its folder is kept.
    if (!r.dir.empty()) r.dir = FolderOf(r.dir, false);
    // A file in a drive's root: the root, not the bare drive, which would
    // name that drive's current folder.
    if (r.dir.size() == 2 && r.dir[1] == ':') r.dir += '\\';
  }
  if (r.dir.empty() && on(kUseFolderSearch)) {
    const std::string folder = item(kFolderName);
    if (r.name.empty()) r.name = folder;
    if (on(kFolderOnFixed)) {
      if (on(kHookBeforeFolderSearch)) lookups.BeforeSearch();
      r.dir = lookups.FindFolderOnDrives(folder, kFixedDrive);
    }
    if (r.dir.empty() && on(kFolderOnNetwork)) {
      if (on(kHookBeforeFolderSearch)) lookups.BeforeSearch();
      r.dir = lookups.FindFolderOnDrives(folder, kNetworkDrive);
    }
  }
  // The fixed path is used as written, without the trailing backslash being removed.
  if (r.dir.empty() && on(kUseFixedPath)) r.dir = item(kFixedPath);
  // tellUser and markMissing stay false whenever any look-up found a folder.
  if (r.dir.empty()) {
    r.tellUser = on(kTellUser);
    r.markMissing = on(kMarkMissing);
  }
  return r;
}

std::string ReadInView(int view, bool defaultIs64, const std::function<std::string(bool use64BitView)>& read) {
  if (view >= 3) {
    std::string value = read(false);
    return value.empty() ? read(true) : value;
  }
  // View 1 and any negative view compare unequal to 2 and read the 32-bit view; view 0 follows
  // defaultIs64.
  return read(view == 0 ? defaultIs64 : view == 2);
}

std::string RegistryDirFrom(std::string_view path,
                            const std::function<std::string(std::string_view key, std::string_view valueName)>& read,
                            const std::function<bool(const std::string&)>& folderExists,
                            const std::function<bool(const std::string&)>& fileExists) {
  std::string dir = read(path, "");
  const size_t slash = path.rfind('\\');
  // For "HKLM\Software\Vendor\InstallDir", the unnamed value of that key is read first; if it is
  // empty, the value "InstallDir" of "HKLM\Software\Vendor" is read.
  if (dir.empty() && slash != std::string_view::npos) dir = read(path.substr(0, slash), path.substr(slash + 1));
  // Only a value that is a file and not a folder is replaced; if the file's folder does not exist,
  // the file path itself is returned.
  if (!dir.empty() && !folderExists(dir) && fileExists(dir)) {
    std::string folder = FolderOf(dir, false);
    if (folderExists(folder)) dir = folder;
  }
  return dir;
}

}  // namespace vk
