// Special folders from the system (unit ShellDir): the shell's two folder
// queries, both looked up at run time in libraries loaded from the system
// folder, so that the launcher starts on systems that lack them.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

#include "package/ShellDirCore.h"

namespace vk {

// The folder, with exactly one trailing backslash or none.
std::string ShellDir(ShellFolder which, bool withBackslash);

// The system's answers. folderLibrary names the library of the shell-folder
// query; a name that does not load stands for a system without it.
class SystemShellQueries : public ShellQueries {
public:
  explicit SystemShellQueries(std::string_view folderLibrary = "SHFolder.dll");
  std::string FolderPath(int csidl) override;
  std::string SpecialFolderPath(int csidl) override;
  bool FolderExists(const std::string& path) override;
  std::string WindowsDir() override;
  std::string RegisteredOwner() override;

private:
  using FolderPathFn = HRESULT(WINAPI*)(HWND owner, int csidl, HANDLE token, DWORD flags, LPSTR path);
  using SpecialFolderPathFn = BOOL(WINAPI*)(HWND owner, LPSTR path, int csidl, BOOL create);
  FolderPathFn folderPath_;
  SpecialFolderPathFn specialFolderPath_;
};

}  // namespace vk
