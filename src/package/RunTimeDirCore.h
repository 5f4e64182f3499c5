// Run-time directories: the folders of other installed software a setup
// depends on, each found from a descriptor that says where to look. Portable:
// the look-ups themselves come through RunTimeLookups.
//
// A descriptor is a list string; a flag item is on when it equals "1":
//   0/1   look in the application path registry / for this executable name
//   2/3   read a registry value / root and key, optionally "\" value name
//   4/5   search the drives for a file / its name; 6, 7 fixed, network drives
//   8/9   search the drives for a folder / its name; 10, 11 fixed, network
//   12/13 use a fixed path / the path
//   16    tell the user when nothing was found; 17 set the missing marker
//   18/19 call the before-search hook before the file / folder search
//   20/21 registry view of items 1 / 3 (see ReadInView)
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace vk {

class RunTimeLookups {
public:
  virtual ~RunTimeLookups() = default;
  virtual std::string AppPathDir(const std::string& exeName, int view) = 0;
  virtual std::string RegistryDir(const std::string& path, int view) = 0;
  // Drive types are the system's (3 fixed, 4 network).
  virtual std::string FindFileOnDrives(const std::string& fileName, int driveType) = 0;
  virtual std::string FindFolderOnDrives(const std::string& folderName, int driveType) = 0;
  virtual void BeforeSearch() = 0;
};

struct RunTimeResolution {
  std::string dir;           // without trailing backslash; empty when not found
  std::string name;          // what was looked for, for the not-found message
  bool tellUser = false;     // not found, and the descriptor asks to say so
  bool markMissing = false;  // not found, and the descriptor asks for the marker
};

// The look-ups in their order: application path, registry value, file
// search, folder search, fixed path; the first that gives a folder wins.
RunTimeResolution ResolveRunTimeDir(std::string_view descriptor, RunTimeLookups& lookups);

// A registry read in a view: 0 the program's default view, 1 the 32-bit
// view, 2 the 64-bit view, 3 or more the 32-bit view and, when that gives
// nothing, the 64-bit one. read(use64BitView) reads once.
std::string ReadInView(int view, bool defaultIs64, const std::function<std::string(bool use64BitView)>& read);

// The folder a registry path names: the key's unnamed value; when that is
// empty, the value named by the path's last part in the key before it. A
// value naming an existing file gives the file's folder (when that exists).
// read(key, valueName) reads one value.
std::string RegistryDirFrom(std::string_view path,
                            const std::function<std::string(std::string_view key, std::string_view valueName)>& read,
                            const std::function<bool(const std::string&)>& folderExists,
                            const std::function<bool(const std::string&)>& fileExists);

}  // namespace vk
