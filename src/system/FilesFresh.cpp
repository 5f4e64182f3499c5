// Fresh folders (unit Files). The launcher runs elevated in a temporary
// folder that unelevated processes of the same user can write, and later runs
// what it put into its folders: so a folder it works in is always one this
// process created itself, never something found at the name, and in an
// elevated process it is closed to everybody but the user, the Administrators
// and SYSTEM before anything is put into it.
#include <windows.h>

#include <optional>
#include <vector>

#include "system/Files.h"
#include "system/UtilsSysInfo.h"
#include "system/WinOwners.h"

namespace vk {

namespace {

// Security attributes whose access list lets in only the user, the
// Administrators and SYSTEM, and which does not take entries from the parent
// folder. Valid() is false when the list could not be built.
class ClosedFolderSecurity {
public:
  ClosedFolderSecurity() {
    WinHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Receive())) return;
    DWORD size = 0;
    GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
    user_.resize(size);
    if (size == 0 || !GetTokenInformation(token.Get(), TokenUser, user_.data(), size, &size)) return;
    PSID user = reinterpret_cast<TOKEN_USER*>(user_.data())->User.Sid;
    if (!WellKnown(WinBuiltinAdministratorsSid, admins_) || !WellKnown(WinLocalSystemSid, system_)) return;

    const PSID sids[] = {user, admins_.data(), system_.data()};
    DWORD aclSize = sizeof(ACL);
    for (PSID sid : sids) aclSize += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(sid);
    acl_.resize(aclSize);
    ACL* acl = reinterpret_cast<ACL*>(acl_.data());
    if (!InitializeAcl(acl, aclSize, ACL_REVISION)) return;
    for (PSID sid : sids) {
      if (!AddAccessAllowedAceEx(acl, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, FILE_ALL_ACCESS, sid))
        return;
    }
    if (!InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) ||
        !SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
      return;
    attributes_ = {sizeof attributes_, &descriptor_, FALSE};
    valid_ = true;
  }
  ClosedFolderSecurity(const ClosedFolderSecurity&) = delete;
  ClosedFolderSecurity& operator=(const ClosedFolderSecurity&) = delete;

  bool Valid() const { return valid_; }
  SECURITY_ATTRIBUTES* Attributes() { return &attributes_; }

private:
  static bool WellKnown(WELL_KNOWN_SID_TYPE type, std::vector<BYTE>& sid) {
    DWORD size = SECURITY_MAX_SID_SIZE;
    sid.resize(size);
    return CreateWellKnownSid(type, nullptr, sid.data(), &size) != FALSE;
  }

  std::vector<BYTE> user_, admins_, system_;
  std::vector<BYTE> acl_;  // ACL alignment is that of a DWORD, which the allocation gives
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
  bool valid_ = false;
};

class Win32FreshFolderOps : public FreshFolderOps {
public:
  Win32FreshFolderOps(bool closed, bool clearName) : clearName_(clearName) {
    if (closed) security_.emplace();
  }

  void RemoveAtName(const std::string& path) override {
    if (!clearName_) return;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      // Another launcher's live work folder, maybe with its engine running.
      if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT) && FolderMarkedInUse(path)) return;
      DeleteFolderTree(path, true);  // a link goes as a link, never what it points to
    } else {
      // Attributes set through a link would land on what it points to.
      if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileA(path.c_str());
    }
  }

  bool CreateNew(const std::string& path) override {
    CreateFolderTree(FolderOf(path, false));
    if (security_ && !security_->Valid()) return false;  // never an open folder in its place
    return CreateDirectoryA(path.c_str(), security_ ? security_->Attributes() : nullptr) != FALSE;
  }

private:
  bool clearName_;
  std::optional<ClosedFolderSecurity> security_;  // only for a closed folder
};

}  // namespace

bool FolderMarkedInUse(const std::string& folder) {
  // The holders share everything but deletion; an open for deletion fails
  // with a sharing violation exactly while one holds the file open.
  HANDLE file = CreateFileA((folder + "\\" + kFolderInUseFile).c_str(), DELETE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return false;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

bool FolderInUseMark::Take(const std::string& folder) {
  file_.Reset(CreateFileA((folder + "\\" + kFolderInUseFile).c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  return Held();
}

std::string CreateFreshFolder(const std::string& base, bool closed, bool clearName, int names) {
  Win32FreshFolderOps ops(closed, clearName);
  return MakeFreshFolder(base, ops, names);
}

}  // namespace vk
