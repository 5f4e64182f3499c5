#include "package/ShellDir.h"

#include <cstring>

#include "system/Files.h"
#include "system/UtilsSysInfo.h"
#include "system/Win64.h"

namespace vk {

namespace {
// Both queries write at most a path of the system's limit; the buffer leaves
// room to spare and stays terminated whatever they write within that limit.
constexpr size_t kPathBuffer = 1025;

std::string Terminated(const char (&buffer)[kPathBuffer]) { return std::string(buffer, strnlen(buffer, kPathBuffer)); }
}  // namespace

SystemShellQueries::SystemShellQueries(std::string_view folderLibrary)
    : folderPath_(LoadFunctionAs<FolderPathFn>(folderLibrary, "SHGetFolderPathA")),
      specialFolderPath_(LoadFunctionAs<SpecialFolderPathFn>("shell32.dll", "SHGetSpecialFolderPathA")) {}

std::string SystemShellQueries::FolderPath(int csidl) {
  char buffer[kPathBuffer] = {};
  if (!folderPath_ || folderPath_(nullptr, csidl, nullptr, 0, buffer) != S_OK) return {};
  return Terminated(buffer);
}

std::string SystemShellQueries::SpecialFolderPath(int csidl) {
  char buffer[kPathBuffer] = {};
  if (!specialFolderPath_ || !specialFolderPath_(nullptr, buffer, csidl, FALSE)) return {};
  return Terminated(buffer);
}

bool SystemShellQueries::FolderExists(const std::string& path) { return vk::FolderExists(path); }
std::string SystemShellQueries::WindowsDir() { return vk::WindowsDir(false); }
std::string SystemShellQueries::RegisteredOwner() { return vk::RegisteredOwner(); }

std::string ShellDir(ShellFolder which, bool withBackslash) {
  static SystemShellQueries queries;  // the look-ups once per process
  return ShellFolderPath(which, queries, withBackslash);
}

}  // namespace vk
