#include <gtest/gtest.h>
#include <windows.h>

#include <string_view>

#include "WinTestSupport.h"

namespace vk {
namespace {

using test::Exists;
using test::ScopedEnv;
using test::TempFolder;
using test::WaitUntil;

// The batches ("_DEL_ME_<tag>.BAT") left in folder.
int BatchesIn(const TempFolder& folder) {
  WIN32_FIND_DATAA found{};
  HANDLE h = FindFirstFileA((folder / "_DEL_ME_*.BAT").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return 0;
  int count = 0;
  do count += std::string_view(found.cFileName) != "_DEL_ME_.BAT";
  while (FindNextFileA(h, &found));
  FindClose(h);
  return count;
}

// Runs the probe as exe (with its folder removed too when asked) with temp
// as its temporary folder; the probe leaves the batch and ends at once.
void RunProbe(const std::string& exe, const std::string& folder, const TempFolder& temp, bool removeFolder) {
  test::RunResult run;
  {
    ScopedEnv tmp("TMP", temp.Path()), tempVar("TEMP", temp.Path()), log("SELFDEL_LOG", temp / "probe.log");
    run = test::RunProgram(test::Quoted(exe) + (removeFolder ? " /folder" : ""),
                           {.timeoutMs = 30000, .folder = folder, .detached = true});
  }
  ASSERT_TRUE(run.started);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(test::ReadWholeFile(temp / "probe.log"), "[ExeName]  [" + exe + "]\r\n");
}

// A read-only copy, a folder with an accented letter (the batch is read in
// the OEM code page) and a folder whose name holds "%OS%" (which the batch
// must not read as a variable: the folder it would name stays). The fixed
// name of old, planted and held open by another process, is never run.
TEST(FilesSelfDelete, BatchRemovesTheEndedExecutable) {
  const struct {
    bool removeFolder;
    const char* workTag;
    DWORD attributes;
  } cases[] = {{false, "selfdel_work", FILE_ATTRIBUTE_READONLY},
               {true, "selfdel_w\xe9rk", FILE_ATTRIBUTE_NORMAL},
               {true, "selfdel_app_%OS%", FILE_ATTRIBUTE_NORMAL}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.workTag);
    TempFolder work(c.workTag), temp("selfdel_temp");
    const std::string exe = work / "X_Probe.exe";
    ASSERT_TRUE(CopyFileA(test::SiblingExe("SelfDeleteProbe.exe").c_str(), exe.c_str(), FALSE));
    SetFileAttributesA(exe.c_str(), c.attributes);

    // Where "%OS%" expanded would point: a copy that must survive.
    std::string decoy = work.Path();
    const size_t at = decoy.find("%OS%");
    if (at != std::string::npos) {
      char os[64] = {};
      GetEnvironmentVariableA("OS", os, sizeof os);
      decoy.replace(at, 4, os);
      CreateDirectoryA(decoy.c_str(), nullptr);
      ASSERT_TRUE(CopyFileA(exe.c_str(), (decoy + "\\X_Probe.exe").c_str(), FALSE));
    }
    test::MakeFile(temp / "_DEL_ME_.BAT", "ECHO planted> planted.txt\r\n");
    HANDLE planted = CreateFileA((temp / "_DEL_ME_.BAT").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, 0, nullptr);

    RunProbe(exe, work.Path(), temp, c.removeFolder);

    EXPECT_TRUE(WaitUntil([&] { return !Exists(exe) && BatchesIn(temp) == 0; }, 60000));
    EXPECT_EQ(WaitUntil([&] { return !Exists(work.Path()); }, c.removeFolder ? 30000 : 0), c.removeFolder);
    EXPECT_FALSE(Exists(temp / "planted.txt"));
    CloseHandle(planted);
    if (at != std::string::npos) {
      EXPECT_TRUE(Exists(decoy + "\\X_Probe.exe"));
      DeleteFileA((decoy + "\\X_Probe.exe").c_str());
      RemoveDirectoryA(decoy.c_str());
    }
  }
}

// An executable that cannot be deleted (another program holds it without
// sharing deletion) does not keep the batch looping for ever: it gives up
// after about a minute and removes itself.
TEST(FilesSelfDelete, BatchGivesUpOnAFileItCannotDelete) {
  TempFolder work("selfdel_held"), temp("selfdel_temp");
  const std::string exe = work / "X_Probe.exe";
  ASSERT_TRUE(CopyFileA(test::SiblingExe("SelfDeleteProbe.exe").c_str(), exe.c_str(), FALSE));
  HANDLE held = CreateFileA(exe.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);

  RunProbe(exe, work.Path(), temp, false);

  EXPECT_TRUE(WaitUntil([&] { return BatchesIn(temp) == 0; }, 180000));
  EXPECT_TRUE(Exists(exe));
  CloseHandle(held);
}

}  // namespace
}  // namespace vk
