#include <gtest/gtest.h>
#include <windows.h>

#include "WinTestSupport.h"

namespace vk {
namespace {

using test::Exists;
using test::ScopedEnv;
using test::TempFolder;
using test::WaitUntil;

// The probe runs from its own folder with a temporary folder of its own, so the
// batch it leaves cannot meet another test's. A read-only copy and a folder
// with an accented letter (the batch is read in the OEM code page) must go too.
TEST(FilesSelfDelete, BatchRemovesTheEndedExecutable) {
  const struct {
    bool removeFolder;
    const char* workTag;
    DWORD attributes;
  } cases[] = {{false, "selfdel_work", FILE_ATTRIBUTE_READONLY}, {true, "selfdel_w\xe9rk", FILE_ATTRIBUTE_NORMAL}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.workTag);
    TempFolder work(c.workTag), temp("selfdel_temp");
    const std::string exe = work / "X_Probe.exe", batch = temp / "_DEL_ME_.BAT";
    ASSERT_TRUE(CopyFileA(test::SiblingExe("SelfDeleteProbe.exe").c_str(), exe.c_str(), FALSE));
    SetFileAttributesA(exe.c_str(), c.attributes);

    test::RunResult run;
    {
      ScopedEnv tmp("TMP", temp.Path()), tempVar("TEMP", temp.Path()), log("SELFDEL_LOG", temp / "probe.log");
      run = test::RunProgram(test::Quoted(exe) + (c.removeFolder ? " /folder" : ""),
                             {.timeoutMs = 30000, .folder = work.Path(), .detached = true});
    }
    ASSERT_TRUE(run.started);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(test::ReadWholeFile(temp / "probe.log"), "[ExeName]  [" + exe + "]\r\n");

    EXPECT_TRUE(WaitUntil([&] { return !Exists(exe) && !Exists(batch); }, 60000));
    EXPECT_EQ(WaitUntil([&] { return !Exists(work.Path()); }, c.removeFolder ? 30000 : 0), c.removeFolder);
  }
}

}  // namespace
}  // namespace vk
