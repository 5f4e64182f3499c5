// Where the user's and all users' profile, application-data, documents,
// start-menu and desktop folders are: the shell's answer first, then, folder by
// folder, fixed names under the profile or Windows folder, so that every
// Windows generation from the ones with "Profiles" folders onward gets a
// usable answer. Portable: the system's answers come through ShellQueries.
#pragma once
#include <string>

namespace vk {

// In the order of their path macros.
enum class ShellFolder {
  UserDir,
  UserAppDataDir,
  UserLocalAppDataDir,
  MyDocumentsDir,
  UserStartMenuDir,
  UserStartProgramMenuDir,
  UserDesktopDir,
  DocumentsAndSettingsDir,
  AllUsersDir,
  AllUsersAppDataDir,
  AllUsersDocumentsDir,
  AllUsersStartMenuDir,
  AllUsersStartProgramMenuDir,
  AllUsersDesktopDir,
};
constexpr int kShellFolderCount = 14;

// What the folders are derived from. Shell answers are empty when the shell
// gives none (or the query is missing on this system).
class ShellQueries {
public:
  virtual ~ShellQueries() = default;
  // The folder of a CSIDL number from the shell-folder library's query.
  virtual std::string FolderPath(int csidl) = 0;
  // The same from the shell's own query (never creating the folder).
  virtual std::string SpecialFolderPath(int csidl) = 0;
  virtual bool FolderExists(const std::string& path) = 0;
  virtual std::string WindowsDir() = 0;  // without trailing backslash
  virtual std::string RegisteredOwner() = 0;
};

// The folder, ending in exactly one backslash with withBackslash and in none
// without (see SetTrailingBackslash). Never fails: when the shell gives
// nothing, the fallback names come back whether they exist or not.
std::string ShellFolderPath(ShellFolder which, ShellQueries& queries, bool withBackslash);

}  // namespace vk
