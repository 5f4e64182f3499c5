/*
 * Resolves each ShellFolder to a path. Resolver asks the ShellQueries for the shell's answer and,
 * when that is empty or missing on disk, builds a fixed name under the profile, all-users or
 * Windows folder. Several folders come from cutting the last backslash off another answer, and
 * UserThenAllUsers falls back through the user's folder before all users'. Each call of
 * ShellFolderPath uses a fresh Resolver, so no answer is cached between calls.
 */
#include "package/ShellDirCore.h"

#include "system/FilesPath.h"

namespace vk {

namespace {

// Shell folder ids; 0x8000 asks the shell to create a missing folder.
constexpr int kCreate = 0x8000;
// Ids given to FolderPath are ORed with kCreate (kPersonal becomes 0x8005); ids given to
// SpecialFolderPath go bare, since that query takes no such flag.
constexpr int kPersonal = 0x0005;
constexpr int kAppData = 0x001A;
constexpr int kLocalAppData = 0x001C;
constexpr int kCommonAppData = 0x0023;
constexpr int kCommonDocuments = 0x002E;
constexpr int kStartMenu = 0x000B;
constexpr int kPrograms = 0x0002;
constexpr int kDesktop = 0x0010;
constexpr int kCommonStartMenu = 0x0016;
constexpr int kCommonPrograms = 0x0017;
constexpr int kCommonDesktop = 0x0019;

// The path up to its last backslash, without it.
std::string Parent(const std::string& path) {
  const size_t slash = path.rfind('\\');
  // With no backslash the result is empty, which Exists rejects, so the caller's fallback is
  // taken.
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

class Resolver {
public:
  explicit Resolver(ShellQueries& queries) : q_(queries) {}

  std::string Folder(ShellFolder which) {
    switch (which) {
      case ShellFolder::UserDir:
        return OrElse(ParentIfExists(q_.FolderPath(kCreate | kPersonal)), [&] { return Profiles(); });
      case ShellFolder::UserAppDataDir:
        return OrElse(q_.FolderPath(kCreate | kAppData), [&] { return Profiles() + "\\Application Data"; });
      case ShellFolder::UserLocalAppDataDir:
        return OrElse(q_.FolderPath(kCreate | kLocalAppData), [&] { return Profiles() + "\\Application Data"; });
      case ShellFolder::MyDocumentsDir:
        return OrElse(q_.FolderPath(kCreate | kPersonal), [&] { return Profiles() + "\\My Documents"; });
      case ShellFolder::UserStartMenuDir: return UserThenAllUsers(kStartMenu, "\\Start Menu");
      case ShellFolder::UserStartProgramMenuDir: return UserThenAllUsers(kPrograms, "\\Start Menu\\Programs");
      case ShellFolder::UserDesktopDir: return UserThenAllUsers(kDesktop, "\\Desktop");
      case ShellFolder::DocumentsAndSettingsDir:
        return OrElse(ParentIfExists(ParentIfExists(q_.FolderPath(kCreate | kPersonal))), [&] { return Profiles(); });
      case ShellFolder::AllUsersDir: return AllUsers();
      case ShellFolder::AllUsersAppDataDir:
        return OrElse(q_.FolderPath(kCreate | kCommonAppData), [&] { return q_.WindowsDir() + "\\Application Data"; });
      case ShellFolder::AllUsersDocumentsDir:
        return OrElse(q_.FolderPath(kCreate | kCommonDocuments), [&] { return q_.WindowsDir() + "\\Documents"; });
      case ShellFolder::AllUsersStartMenuDir:
        return OrElse(q_.SpecialFolderPath(kCommonStartMenu), [&] { return AllUsers() + "\\Start Menu"; });
      case ShellFolder::AllUsersStartProgramMenuDir:
        return OrElse(q_.SpecialFolderPath(kCommonPrograms), [&] { return AllUsers() + "\\Start Menu\\Programs"; });
      case ShellFolder::AllUsersDesktopDir:
        return OrElse(q_.SpecialFolderPath(kCommonDesktop), [&] { return AllUsers() + "\\Desktop"; });
    }
    // Reached only for a value outside the enumerators, giving an empty folder.
    return {};
  }

private:
  bool Exists(const std::string& path) { return !path.empty() && q_.FolderExists(path); }
  // The answer while it exists, else the fallback, taken whether it exists or not.
  // Fallbacks are asked only when needed: the profile folder costs registry reads.
  template <class Fallback>
  std::string OrElse(std::string answer, Fallback fallback) {
    return Exists(answer) ? answer : fallback();
  }
  std::string ParentIfExists(const std::string& path) { return Exists(path) ? Parent(path) : path; }

  // The Windows folder's "Profiles\<owner>" of the oldest systems, else the
  // Windows folder itself.
  std::string Profiles() {
    // E.g. "C:\WINDOWS" and owner "o" give "C:\WINDOWS\Profiles\o".
    const std::string profiles = SetTrailingBackslash(q_.WindowsDir(), true) + "Profiles\\" + q_.RegisteredOwner();
    return Exists(profiles) ? profiles : q_.WindowsDir();
  }
  std::string AllUsers() {
    // E.g. "C:\Documents and Settings\All Users\Application Data" gives "C:\Documents and
    // Settings\All Users".
    return OrElse(ParentIfExists(q_.FolderPath(kCreate | kCommonAppData)), [&] { return q_.WindowsDir(); });
  }
  // The user's folder, else the name under the user's profile, else under all users'.
  std::string UserThenAllUsers(int csidl, const char* name) {
    std::string answer = OrElse(q_.SpecialFolderPath(csidl), [&] { return Folder(ShellFolder::UserDir) + name; });
    // OrElse does not check its fallback, so the user-profile name is tested here and, when
    // absent, the same name under all users is taken.
    return Exists(answer) ? answer : AllUsers() + name;
  }

  // A reference, so the queries must outlive the Resolver.
  ShellQueries& q_;
};

}  // namespace

std::string ShellFolderPath(ShellFolder which, ShellQueries& queries, bool withBackslash) {
  return SetTrailingBackslash(Resolver(queries).Folder(which), withBackslash);
}

}  // namespace vk
