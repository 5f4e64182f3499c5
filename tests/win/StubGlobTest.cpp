// The launcher's state on Win32: work folders made fresh (what stands at the
// name removed without following a link, another name when the name cannot be
// cleared, an access list closed to others), the alternative drive, and the
// settings files beside the launcher read and written key by key.
#include <gtest/gtest.h>
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <winioctl.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "WinTestSupport.h"
#include "launcher/StubGlob.h"
#include "launcher/StubGlobSettings.h"
#include "system/BinFile.h"
#include "system/Files.h"
#include "system/UtilsSysInfo.h"
#include "system/WinOwners.h"

namespace vk {
namespace {

using test::Exists;
using test::LockedFile;
using test::MakeFile;
using test::ReadWholeFile;
using test::ScopedEnv;
using test::TempFolder;
using test::WriteWholeFile;

bool IsRealFolder(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) && !(a & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool IsEmptyFolder(const std::string& path) {
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA((path + "\\*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return false;
  int entries = 0;
  do {
    std::string name = found.cFileName;
    if (name != "." && name != "..") ++entries;
  } while (FindNextFileA(h, &found));
  FindClose(h);
  return entries == 0;
}

// A link to a folder, as an unelevated process of the user could plant it: a
// symbolic link, else a junction. False when the system here makes neither.
bool IsLink(const std::string& path) {
  const DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool PlantFolderLink(const std::string& link, const std::string& target) {
  // Some systems answer success without making the link.
  if (CreateSymbolicLinkA(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) && IsLink(link)) return true;
  if (!CreateDirectoryA(link.c_str(), nullptr)) return false;
  HANDLE h = CreateFileA(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    RemoveDirectoryA(link.c_str());
    return false;
  }
  // A mount-point reparse buffer: the NT path, then the printed path.
  std::wstring nt = L"\\??\\";
  for (char c : target) nt += static_cast<wchar_t>(static_cast<unsigned char>(c));
  const USHORT ntBytes = static_cast<USHORT>(nt.size() * sizeof(wchar_t));
  std::vector<BYTE> buffer(8 + 8 + ntBytes + 2 + 2, 0);
  auto put16 = [&buffer](size_t at, USHORT v) { std::memcpy(buffer.data() + at, &v, 2); };
  const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
  std::memcpy(buffer.data(), &tag, 4);
  put16(4, static_cast<USHORT>(buffer.size() - 8));
  put16(8, 0);
  put16(10, ntBytes);
  put16(12, static_cast<USHORT>(ntBytes + 2));
  put16(14, 0);
  std::memcpy(buffer.data() + 16, nt.data(), ntBytes);
  DWORD got = 0;
  const bool made = DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, buffer.data(), static_cast<DWORD>(buffer.size()),
                                    nullptr, 0, &got, nullptr);
  CloseHandle(h);
  if (!made) RemoveDirectoryA(link.c_str());
  return made && IsLink(link);
}

TEST(FreshFolder, WhatStandsAtTheNameGoesAndTheFolderIsNew) {
  TempFolder temp("fresh");
  const std::string base = temp / "SETUP_1";

  // A leftover folder with a read-only file, and a file in place of the folder.
  CreateDirectoryA(base.c_str(), nullptr);
  MakeFile(base + "\\old.txt", "x", FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(CreateFreshFolder(base, false), base);
  EXPECT_TRUE(IsRealFolder(base) && IsEmptyFolder(base));

  const std::string asFile = temp / "SETUP_2";
  MakeFile(asFile, "planted");
  EXPECT_EQ(CreateFreshFolder(asFile, false), asFile);
  EXPECT_TRUE(IsRealFolder(asFile) && IsEmptyFolder(asFile));
}

TEST(FreshFolder, ALinkAtTheNameIsNeverFollowed) {
  TempFolder temp("link");
  std::string victim = temp / "victim";
  CreateDirectoryA(victim.c_str(), nullptr);
  MakeFile(victim + "\\keep.txt", "precious");
  CreateDirectoryA((victim + "\\sub").c_str(), nullptr);
  MakeFile(victim + "\\sub\\keep.txt", "precious");
  std::string base = temp / "SETUP_3";
  if (!PlantFolderLink(base, victim)) {
    // Wine makes no links of its own: the test set-up plants a Unix one (see
    // FilesTreeTest.cpp), which Wine reports as a link to a folder.
    base = "C:\\vk_links\\fresh\\SETUP_3", victim = "C:\\vk_links\\fresh_target";
    if (!IsLink(base)) GTEST_SKIP() << "the link is made by the test set-up (ctest)";
  }
  const std::string kept = ReadWholeFile(victim + "\\keep.txt");
  ASSERT_FALSE(kept.empty());  // the link leads to the victim
  ASSERT_TRUE(Exists(base + "\\keep.txt"));

  // Windows removes the link itself; Wine cannot remove a Unix link, so the
  // next name is taken. Either way nothing is deleted through it.
  const std::string made = CreateFreshFolder(base, false);
  EXPECT_TRUE(made == base || made == base + "_1") << made;
  EXPECT_TRUE(IsRealFolder(made) && IsEmptyFolder(made));
  EXPECT_EQ(ReadWholeFile(victim + "\\keep.txt"), kept);
  EXPECT_TRUE(Exists(victim + "\\sub\\keep.txt"));
}

TEST(FreshFolder, ANameThatCannotBeClearedGivesTheNextName) {
  TempFolder temp("held");
  const std::string base = temp / "SETUP_4";
  CreateDirectoryA(base.c_str(), nullptr);
  MakeFile(base + "\\in-use.txt", "busy");
  LockedFile held(base + "\\in-use.txt");  // another run's file, still open
  ASSERT_TRUE(held.Held());
  const std::string next = base + "_1";
  MakeFile(next, "planted");  // the next name is cleared like the first

  EXPECT_EQ(CreateFreshFolder(base, false), next);
  EXPECT_TRUE(IsRealFolder(next) && IsEmptyFolder(next));
  EXPECT_TRUE(Exists(base + "\\in-use.txt"));
}

// The entries of a folder's access list as the system reports them.
struct FolderAccess {
  bool read = false;
  std::set<std::string> sids;  // allowed entries, as SID texts
  bool allInherit = true;      // every entry passes on to files and folders inside
};

std::string SidText(PSID sid) {
  char* text = nullptr;
  if (!ConvertSidToStringSidA(sid, &text)) return "?";
  std::string s = text;
  LocalFree(text);
  return s;
}

FolderAccess ReadFolderAccess(const std::string& path) {
  FolderAccess access;
  HANDLE h = CreateFileA(path.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return access;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (GetSecurityInfo(h, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr, &sd) ==
          ERROR_SUCCESS &&
      dacl) {
    access.read = true;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
      ACE_HEADER* ace = nullptr;
      if (!GetAce(dacl, i, reinterpret_cast<void**>(&ace))) continue;
      if (ace->AceType != ACCESS_ALLOWED_ACE_TYPE) {
        access.sids.insert("not an allow entry");
        continue;
      }
      access.sids.insert(SidText(&reinterpret_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart));
      access.allInherit &= (ace->AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE)) ==
                           (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
    }
  }
  if (sd) LocalFree(sd);
  CloseHandle(h);
  return access;
}

std::string OwnUserSid() {
  HANDLE token = nullptr;
  OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
  BYTE buffer[256];
  DWORD size = 0;
  std::string sid = GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size)
                        ? SidText(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid)
                        : "";
  CloseHandle(token);
  return sid;
}

// Only the user, the Administrators and SYSTEM have entries, the user among them.
bool ClosedToOthers(const std::string& folder) {
  const std::set<std::string> allowed = {OwnUserSid(), "S-1-5-32-544", "S-1-5-18"};
  FolderAccess access = ReadFolderAccess(folder);
  if (!access.read || !access.sids.count(OwnUserSid())) return false;
  for (const std::string& sid : access.sids) {
    if (!allowed.count(sid)) return false;
  }
  return true;
}

TEST(FreshFolder, ClosedToAllButTheUserAdministratorsAndSystem) {
  TempFolder temp("closed");
  const std::string folder = CreateFreshFolder(temp / "SETUP_5", true);
  ASSERT_EQ(folder, temp / "SETUP_5");
  EXPECT_TRUE(ClosedToOthers(folder)) << "entries: " << ::testing::PrintToString(ReadFolderAccess(folder).sids);
  EXPECT_TRUE(ReadFolderAccess(folder).allInherit);
  // A folder made without the list lets everybody read (Everyone, S-1-1-0, here).
  const std::string open = CreateFreshFolder(temp / "SETUP_6", false);
  EXPECT_FALSE(ClosedToOthers(open)) << ::testing::PrintToString(ReadFolderAccess(open).sids);
  // The launcher itself still writes into it and removes it.
  MakeFile(folder + "\\Engine.exe", "MZ");
  EXPECT_EQ(ReadWholeFile(folder + "\\Engine.exe"), "MZ");
  EXPECT_TRUE(DeleteFolderTree(folder, false));
}

// Puts the work-folder state back as a new process has it.
struct WorkDirState {
  WorkDirState() { Reset(); }
  ~WorkDirState() { Reset(); }
  static void Reset() {
    TStubGlob& g = StubGlob();
    g.WorkDirOwner.reset();
    g.AltWorkDirOwner.reset();
    g.WorkDir.clear();
    g.AltTempRoot.clear();
    g.AltWorkDir.clear();
    g.RunMode = RunModeFacts{};
  }
};

// One test for every use of the test program's own work-folder name, which
// tests running side by side would otherwise share.
TEST(WorkDir, OncePerProcessInTheTemporaryFolderRemovedAtTheEnd) {
  WorkDirState state;
  const std::string own = OwnExePath(false);
  const std::string expected = TempDir(true) + "SETUP_" + std::to_string(FileDosTime(own) & 0xFFFF);
  DeleteFolderTree(expected, true);

  const std::string dir = GetWorkDir();
  EXPECT_EQ(dir, expected);
  EXPECT_TRUE(IsRealFolder(dir));
  EXPECT_EQ(ClosedToOthers(dir), ProcessIsElevated());
  // Marked in use while the run holds it: it does not go.
  EXPECT_TRUE(FolderMarkedInUse(dir));
  EXPECT_FALSE(DeleteFolderTree(dir, false));
  // Kept for the process: not made again once gone.
  RemoveWorkFolders();
  EXPECT_FALSE(Exists(expected));
  EXPECT_EQ(GetWorkDir(), expected);
  EXPECT_FALSE(Exists(expected));

  // A name held by another run gives the next one; the end of the run
  // removes the folder this process made, and only that one.
  WorkDirState::Reset();
  CreateDirectoryA(expected.c_str(), nullptr);
  MakeFile(expected + "\\in-use.txt");
  {
    LockedFile held(expected + "\\in-use.txt");
    EXPECT_EQ(GetWorkDir(), expected + "_1");
    MakeFile(expected + "_1\\Engine.exe", "x", FILE_ATTRIBUTE_READONLY);
    RemoveWorkFolders();
    EXPECT_FALSE(Exists(expected + "_1"));
    EXPECT_TRUE(Exists(expected + "\\in-use.txt"));
  }
  DeleteFolderTree(expected, true);

  // A CD set's launcher leaves its folder to the Y_ copy it starts there.
  WorkDirState::Reset();
  StubGlob().RunMode.CdSpannedStart = true;
  EXPECT_EQ(GetWorkDir(), expected);
  RemoveWorkFolders();
  EXPECT_TRUE(IsRealFolder(expected));
  DeleteFolderTree(expected, true);

  // A Y_ copy works in the folder a CD set's launcher copied it into, never
  // in one it was started from elsewhere (here: the tests' folder).
  WorkDirState::Reset();
  StubGlob().RunMode.YCopyRemovesItself = true;
  EXPECT_EQ(GetWorkDir(), expected);
  RemoveWorkFolders();
  EXPECT_TRUE(Exists(own));
  EXPECT_FALSE(Exists(expected));
}

TEST(AltWorkDir, RoomierDriveWhenTheTemporaryFolderIsElsewhere) {
  WorkDirState state;
  // Wine has one fixed drive, C:; with the temporary folder on Z: (the
  // file system's root) C: is the roomier drive.
  TempFolder temp("alt");
  const std::string unixTemp = "Z:\\tmp";
  ScopedEnv tmp("TMP", unixTemp), tempVar("TEMP", unixTemp);
  ASSERT_EQ(TempDir(false)[0], 'Z');
  const bool hadTemp = FolderExists("C:\\TEMP");

  EXPECT_TRUE(GetAltWorkDir().empty());  // nothing chosen yet
  ASSERT_TRUE(FindAltTempRoot());
  EXPECT_EQ(StubGlob().AltTempRoot, hadTemp ? "C:\\TEMP\\TEMP" : "C:\\TEMP");
  EXPECT_EQ(FolderExists("C:\\TEMP"), hadTemp);  // the probe left nothing behind

  const std::string alt = GetAltWorkDir();
  EXPECT_EQ(alt.rfind(StubGlob().AltTempRoot + "_", 0), 0u) << alt;
  EXPECT_TRUE(IsRealFolder(alt));
  EXPECT_EQ(ClosedToOthers(alt), ProcessIsElevated());
  EXPECT_EQ(GetAltWorkDir(), alt);
  RemoveAltWorkDir();
  EXPECT_FALSE(Exists(alt));
  EXPECT_TRUE(StubGlob().AltWorkDir.empty());
  EXPECT_TRUE(FindAltTempRoot());  // chosen once

  // With the temporary folder on C: itself there is no roomier drive.
  WorkDirState::Reset();
  ScopedEnv onC("TMP", temp.Path()), onCToo("TEMP", temp.Path());
  EXPECT_FALSE(FindAltTempRoot());
  EXPECT_TRUE(GetAltWorkDir().empty());
}

// A launcher package whose update list names the INFO file, beside the tests.
class SettingsFiles : public ::testing::Test {
protected:
  void SetUp() override {
    name_ = "vk-state-" + std::to_string(GetCurrentProcessId());
    auto reader = std::make_unique<TGFileInfo>("");
    reader->UpdateList = "|http://127.0.0.1/u/|" + name_ + ".v2.info|Agent.exe|";
    saved_ = std::move(StubGlob().PackageReader);
    StubGlob().PackageReader = std::move(reader);
    StubGlob().Transient = TTransientOverrides{};
  }
  void TearDown() override {
    DeleteFileA(OriginalFilePath().c_str());
    DeleteFileA(InfoFilePath().c_str());
    StubGlob().PackageReader = std::move(saved_);
    StubGlob().Transient = TTransientOverrides{};
  }
  std::string name_;
  std::unique_ptr<TGFileInfo> saved_;
};

TEST_F(SettingsFiles, NamedAfterTheInfoFileBesideTheLauncher) {
  EXPECT_EQ(OriginalFilePath(), OwnExeDir(true) + name_ + ".original");
  EXPECT_EQ(InfoFilePath(), OwnExeDir(true) + name_ + ".v2.info");
  StubGlob().PackageReader->UpdateList = "|http://127.0.0.1/u/|";
  EXPECT_EQ(OriginalFilePath(), "");
  EXPECT_EQ(GetMsgBoxFontName(), "Tahoma");
  EXPECT_FALSE(SetProbeSecondsInterval(5));
}

TEST_F(SettingsFiles, OriginalFileKeysAndDefaults) {
  // Missing file: every default.
  EXPECT_EQ(GetProbeSecondsInterval(), 0);
  EXPECT_EQ(GetMsgBoxBtnText(), "|&OK|&Cancel|&Yes|&No|&Abort|&Retry|&Ignore|");
  EXPECT_EQ(GetMsgBoxError() + GetMsgBoxConfirm() + GetMsgBoxAttention(), "ErrorConfirmAttention");
  EXPECT_EQ(GetMsgBoxFontName(), "Tahoma");
  EXPECT_EQ(GetMsgBoxFontSize(), 8);
  EXPECT_EQ(GetAutoInformW(), 360);
  EXPECT_EQ(GetAutoUpdateText("s2", "built-in"), "built-in");

  ASSERT_TRUE(WriteWholeFile(OriginalFilePath(),
                             "[OriginalSetup]\r\nProbeSecondsInterval=8589934592\r\nVersionOriginal=4294967295\r\n"
                             "Stamp=abc\r\nProgramName=Demo Product\r\n"
                             "[Directories]\r\nTargetDir=C:\\Prog\\Demo\r\nAuxiliaryDir=\r\n"
                             "[UnInstall]\r\nStartUpLink=C:\\Links\\Demo.lnk\r\n"
                             "[MsgBox]\r\nFontName=Arial\r\nCharSet=177\r\n"
                             "[AutoUpdate]\r\ns2=A new version\r\n"));
  EXPECT_EQ(GetProbeSecondsInterval(), 8589934592LL);  // all 64 bits count
  EXPECT_EQ(GetVersionOriginal(), -1);                 // used as a 32-bit value
  EXPECT_EQ(GetOriginalStamp(), 0);
  EXPECT_EQ(GetOriginalProgramName(), "Demo Product");
  EXPECT_EQ(GetTargetDir(), "C:\\Prog\\Demo");
  EXPECT_EQ(GetAuxiliaryDir(), "");
  EXPECT_EQ(GetStartUpLink(), "C:\\Links\\Demo.lnk");
  EXPECT_EQ(GetCheckforNewUpdateLink(), "");
  EXPECT_EQ(GetMsgBoxFontName(), "Arial");
  EXPECT_EQ(GetMsgBoxCharSet(), 177);
  EXPECT_EQ(GetAutoUpdateText("s2", "built-in"), "A new version");

  // Every read is fresh: another process's write shows at once.
  WritePrivateProfileStringA("MsgBox", "FontName", "Courier", OriginalFilePath().c_str());
  EXPECT_EQ(GetMsgBoxFontName(), "Courier");
}

std::string RawKey(const std::string& file, const char* key) {
  char value[256] = {};
  GetPrivateProfileStringA("OriginalSetup", key, "<missing>", value, sizeof value, file.c_str());
  return value;
}

TEST_F(SettingsFiles, WritersOfTheAgentsKeys) {
  const int64_t probe = 3974193010LL;  // 06-DEC-2025 14:30:10 in seconds since 1899
  ASSERT_TRUE(SetProbeSecondsLast(probe));
  ASSERT_TRUE(SetReAskSecondsLast(probe + 60));
  ASSERT_TRUE(SetProbeSecondsInterval(86400));
  ASSERT_TRUE(SetReAskSecondsInterval(0));
  ASSERT_TRUE(SetVersionOriginal(-2));
  ASSERT_TRUE(SetOriginalStamp(INT32_MIN));
  ASSERT_TRUE(SetOriginalProgramName("Demo"));
  const std::string file = OriginalFilePath();
  EXPECT_EQ(RawKey(file, "ProbeSecondsLast"), std::to_string(probe));
  EXPECT_EQ(RawKey(file, "__ProbeSecondsLast"), "06-DEC-2025 14:30:10");
  EXPECT_EQ(RawKey(file, "__ReAskSecondsLast"), SecondsTwinText(probe + 60));
  EXPECT_EQ(RawKey(file, "__ProbeSecondsInterval"), "<missing>");  // only the two times have twins
  EXPECT_EQ(RawKey(file, "VersionOriginal"), "-2");                // sign-extended, not 4294967294
  EXPECT_EQ(RawKey(file, "Stamp"), "-2147483648");
  EXPECT_EQ(GetProbeSecondsLast(), probe);
  EXPECT_EQ(GetReAskSecondsLast(), probe + 60);
  EXPECT_EQ(GetProbeSecondsInterval(), 86400);
  EXPECT_EQ(GetVersionOriginal(), -2);
  EXPECT_EQ(GetOriginalStamp(), INT32_MIN);
  EXPECT_EQ(GetOriginalProgramName(), "Demo");
}

TEST_F(SettingsFiles, InfoFileAndTheTransientOverrides) {
  ASSERT_TRUE(WriteWholeFile(InfoFilePath(),
                             "[NewSetup]\r\nDownloadURL_UPDATE=http://127.0.0.1/u/\r\nNameOfUpdateFile=Update.exe\r\n"
                             "SizeOfUpdateFile=123456\r\nBackgroundUpdate=1\r\nRestartProcess=yes\r\n"
                             "RequestConfirmationBeforeInstallForce=1\r\nVersionNew=7\r\nStamp=0x10\r\n"
                             "ValidVersions=5,6\r\nRemoveStartUpShortcut=1\r\nProgramName=Demo 2\r\n"
                             "[General]\r\nAutoInform=2\r\n"
                             "[AutoInform]\r\nNameOfInformFile=news.html\r\nAutoInformH=480\r\n"));
  EXPECT_EQ(GetDownloadURL_UPDATE(), "http://127.0.0.1/u/");
  EXPECT_EQ(GetNameOfUpdateFile(), "Update.exe");
  EXPECT_EQ(GetSizeOfUpdateFile(), 123456);
  EXPECT_EQ(GetVersionNew(), 7);
  EXPECT_EQ(GetNewStamp(), 16);
  EXPECT_EQ(GetValidVersions(), "5,6");
  EXPECT_EQ(GetNewProgramName(), "Demo 2");
  EXPECT_TRUE(GetRemoveStartUpShortcut());
  EXPECT_FALSE(GetRemoveCheckForNewUpdateShortcut());
  EXPECT_EQ(GetAutoInform(), 2);  // not 1: no inform page
  EXPECT_EQ(GetNameOfInformFile(), "news.html");
  EXPECT_EQ(GetAutoInformW(), 360);
  EXPECT_EQ(GetAutoInformH(), 480);

  // Nothing set: the file decides, true exactly for "1".
  EXPECT_TRUE(GetBackgroundUpdate());
  EXPECT_FALSE(GetRestartProcess());
  EXPECT_TRUE(GetRequestConfirmationBeforeInstallForce());
  EXPECT_FALSE(GetRequestConfirmationBeforeDownload());
  EXPECT_FALSE(GetConfirmCheck());  // no key: false unless its override is 1

  SetTransientItem(4, 0);  // agent command 23 with 0
  SetTransientFromList("|1|1|x|x|x|1|");  // the items that are no number stay
  EXPECT_FALSE(GetBackgroundUpdate());
  EXPECT_TRUE(GetRestartProcess());
  EXPECT_TRUE(GetRequestConfirmationBeforeDownload());
  EXPECT_TRUE(GetConfirmCheck());
  EXPECT_EQ(TransientText(), "|1|1|255|0|255|1|255|255|");
  SetTransientItem(6, 2);
  EXPECT_FALSE(GetRestartProcess());
}

}  // namespace
}  // namespace vk
