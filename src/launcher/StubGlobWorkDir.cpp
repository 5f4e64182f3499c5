// The launcher's work folders (unit StubGlob). The launcher runs elevated in a
// temporary folder that unelevated processes of the same user can write, and
// it later runs what it extracted there: so a work folder is always one this
// process created itself, never something found at the name, and in an
// elevated process it is closed to everybody but the user, the Administrators
// and SYSTEM before anything is put into it.
#include <windows.h>

#include <array>
#include <vector>

#include "launcher/StubGlob.h"
#include "system/Files.h"
#include "system/UtilsLastError.h"
#include "system/UtilsSysInfo.h"
#include "system/UtilsText.h"
#include "system/VDebugCore.h"
#include "system/WinOwners.h"

namespace vk {

namespace {

constexpr int64_t kRandomLow = 10000, kRandomHigh = 100000;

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
  Win32FreshFolderOps(bool closed, bool clearName) : closed_(closed), clearName_(clearName) {}

  void RemoveAtName(const std::string& path) override {
    if (!clearName_) return;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      // A link goes as a link: what it points to is not ours.
      folder ? RemoveDirectoryA(path.c_str()) : DeleteFileA(path.c_str());
    } else if (folder) {
      DeleteFolderTree(path, true);
    } else {
      SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileA(path.c_str());
    }
  }

  bool CreateNew(const std::string& path) override {
    CreateFolderTree(FolderOf(path, false));
    if (closed_ && !security_.Valid()) return false;  // never an open folder in its place
    return CreateDirectoryA(path.c_str(), closed_ ? security_.Attributes() : nullptr) != FALSE;
  }

private:
  bool closed_, clearName_;
  ClosedFolderSecurity security_;
};

std::string MakeFolder(const std::string& base, bool closed, bool clearName) {
  Win32FreshFolderOps ops(closed, clearName);
  std::string folder = MakeFreshFolder(base, ops);
  if (folder != base) WriteLogPair("MakeFreshFolder " + base, folder.empty() ? "FAILED " + LastErrorText() : folder);
  return folder;
}

std::string DriveFolder(char letter, const char* rest) { return std::string(1, letter) + rest; }

// Free bytes a probe folder on the drive can see; 0 when no probe could be
// made or written there. The probe is a folder of our own making.
double ProbeFreeSpace(char letter) {
  const bool tempExists = FolderExists(DriveFolder(letter, ":\\TEMP"));
  std::string probe = MakeFolder(AltProbeFolder(letter, tempExists, RandomNumberText(kRandomLow, kRandomHigh)),
                                 ProcessIsElevated(), false);
  if (probe.empty()) return 0;
  const std::string file = probe + "\\~aa.tmp";
  WriteFileText(file, "aa");
  const double free = FileExists(file) ? DiskFreeSpace(probe) : 0;
  DeleteFolderTree(probe, false);
  return free;
}

}  // namespace

std::string MakeFreshWorkFolder(const std::string& base, bool closed) { return MakeFolder(base, closed, true); }

std::string GetWorkDir() {
  TStubGlob& glob = StubGlob();
  if (!glob.WorkDir.empty()) return glob.WorkDir;
  if (glob.RunMode.YCopyRemovesItself) {
    // The launcher on the medium made this folder fresh and copied us into it.
    glob.WorkDir = OwnExeDir(false);
  } else {
    const std::string own = OwnExePath(false);
    glob.WorkDir = MakeFreshWorkFolder(WorkDirName(TempDir(false), FileDosTime(own)), ProcessIsElevated());
  }
  return glob.WorkDir;
}

bool FindAltTempRoot() {
  TStubGlob& glob = StubGlob();
  if (!glob.AltTempRoot.empty()) return true;
  std::array<double, 3> freeBytes{};
  for (size_t i = 0; i < kAltDrives.size(); ++i) {
    const char letter = kAltDrives[i];
    if (GetDriveTypeA(DriveFolder(letter, ":\\").c_str()) == DRIVE_FIXED) freeBytes[i] = ProbeFreeSpace(letter);
  }
  const std::string temp = TempDir(false);
  const char best = ChooseAltDrive(temp.empty() ? '\0' : temp[0], freeBytes);
  if (best != 0) glob.AltTempRoot = AltTempRootName(best, FolderExists(DriveFolder(best, ":\\TEMP")));
  return !glob.AltTempRoot.empty();
}

std::string GetAltWorkDir() {
  TStubGlob& glob = StubGlob();
  if (glob.AltWorkDir.empty() && !glob.AltTempRoot.empty()) {
    glob.AltWorkDir = MakeFreshWorkFolder(AltWorkDirName(glob.AltTempRoot, RandomNumberText(kRandomLow, kRandomHigh)),
                                          ProcessIsElevated());
  }
  return glob.AltWorkDir;
}

void RemoveAltWorkDir() {
  TStubGlob& glob = StubGlob();
  if (glob.AltWorkDir.empty()) return;
  DeleteFolderTree(glob.AltWorkDir, false);
  // The next extraction gets a folder made fresh again, not the old name.
  glob.AltWorkDir.clear();
}

}  // namespace vk
