// The launcher's work folders (unit StubGlob): named here, made fresh and
// removed at the end by their owners (WorkFolder, WinOwners.h).
#include <windows.h>

#include <array>

#include "launcher/StubGlob.h"
#include "system/Files.h"
#include "system/UtilsSysInfo.h"
#include "system/UtilsText.h"
#include "system/VDebugCore.h"
#include "system/WinOwners.h"

namespace vk {

namespace {

constexpr int64_t kRandomLow = 10000, kRandomHigh = 100000;

// A work folder at base or the next free name; null when none could be made.
std::unique_ptr<WorkFolder> MakeWorkFolder(const std::string& base) {
  auto folder = std::make_unique<WorkFolder>(base, WorkFolderName::OrNextFree);
  if (folder->Made() && folder->Path() == base) return folder;
  WriteLogPair("WorkFolder " + base, folder->Made() ? folder->Path() : "FAILED");
  if (!folder->Made()) folder.reset();
  return folder;
}

std::string DriveFolder(char letter, const char* rest) { return std::string(1, letter) + rest; }

// Free bytes a probe folder on the drive can see; 0 when no probe could be
// made or written there. The probe is a folder of our own making; nothing
// found at its name is removed for it.
double ProbeFreeSpace(char letter) {
  const bool tempExists = FolderExists(DriveFolder(letter, ":\\TEMP"));
  const std::string probe = CreateFreshFolder(
      AltProbeFolder(letter, tempExists, RandomNumberText(kRandomLow, kRandomHigh)), ProcessIsElevated(), false);
  if (probe.empty()) return 0;
  const std::string file = probe + "\\~aa.tmp";
  WriteFileText(file, "aa");
  const double free = FileExists(file) ? DiskFreeSpace(probe) : 0;
  DeleteFolderTree(probe, false);
  return free;
}

}  // namespace

std::string GetWorkDir() {
  TStubGlob& glob = StubGlob();
  if (!glob.WorkDir.empty()) return glob.WorkDir;
  const std::string own = OwnExePath(false);
  const std::string temp = TempDir(false);
  const uint32_t ownTime = FileDosTime(own);
  if (glob.RunMode.YCopyRemovesItself && IsWorkDirName(OwnExeDir(false), temp, ownTime)) {
    // The launcher on the medium made this folder fresh and copied us into
    // it; the self-delete batch removes it after us. A Y_ file started from
    // anywhere else makes its own work folder like any setup.
    glob.WorkDir = OwnExeDir(false);
    glob.WorkDirInUse = std::make_unique<FolderInUseMark>(glob.WorkDir);
    return glob.WorkDir;
  }
  glob.WorkDirOwner = MakeWorkFolder(WorkDirName(temp, ownTime));
  if (!glob.WorkDirOwner) return {};
  // A CD set's launcher hands the folder to its Y_ copy, which runs on in it.
  if (glob.RunMode.CdSpannedStart) glob.WorkDirOwner->Keep();
  glob.WorkDir = glob.WorkDirOwner->Path();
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
    glob.AltWorkDirOwner =
        MakeWorkFolder(AltWorkDirName(glob.AltTempRoot, RandomNumberText(kRandomLow, kRandomHigh)));
    if (glob.AltWorkDirOwner) glob.AltWorkDir = glob.AltWorkDirOwner->Path();
  }
  return glob.AltWorkDir;
}

void RemoveAltWorkDir() {
  TStubGlob& glob = StubGlob();
  glob.AltWorkDirOwner.reset();
  // The next extraction gets a folder made fresh again, not the old name.
  glob.AltWorkDir.clear();
}

void RemoveWorkFolders() {
  TStubGlob& glob = StubGlob();
  glob.WorkDirOwner.reset();
  glob.AltWorkDirOwner.reset();
  if (glob.WorkDirInUse) {
    // The Y_ copy's folder: the self-delete batch removes it only when
    // nothing but the copy is left in it.
    glob.WorkDirInUse.reset();
    DeleteFileA((glob.WorkDir + "\\" + kFolderInUseFile).c_str());
  }
}

}  // namespace vk
