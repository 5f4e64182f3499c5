#include <gtest/gtest.h>
#include <windows.h>

#include "WinTestSupport.h"
#include "system/Files.h"

namespace vk {
namespace {

using test::Exists;
using test::TempFolder;

// Sets an environment variable of this process for the lifetime of the object.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    char old[MAX_PATH + 1] = {};
    had_ = GetEnvironmentVariableA(name, old, sizeof old) > 0;
    old_ = old;
    SetEnvironmentVariableA(name, value.c_str());
  }
  ~ScopedEnv() { SetEnvironmentVariableA(name_, had_ ? old_.c_str() : nullptr); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

template <class Done>
bool WaitUntil(Done done, DWORD timeoutMs) {
  for (DWORD waited = 0; waited < timeoutMs; waited += 100) {
    if (done()) return true;
    Sleep(100);
  }
  return done();
}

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
    ASSERT_TRUE(CopyFileA((OwnExeDir(true) + "SelfDeleteProbe.exe").c_str(), exe.c_str(), FALSE));
    SetFileAttributesA(exe.c_str(), c.attributes);

    PROCESS_INFORMATION process{};
    {
      ScopedEnv tmp("TMP", temp.Path()), tempVar("TEMP", temp.Path()), log("SELFDEL_LOG", temp / "probe.log");
      STARTUPINFOA startup{};
      startup.cb = sizeof startup;
      std::string commandLine = "\"" + exe + "\"" + (c.removeFolder ? " /folder" : "");
      ASSERT_TRUE(CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                                 work.Path().c_str(), &startup, &process));
    }
    ASSERT_EQ(WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(ReadFileText(temp / "probe.log"), "[ExeName]  [" + exe + "]\r\n");

    EXPECT_TRUE(WaitUntil([&] { return !Exists(exe) && !Exists(batch); }, 60000));
    EXPECT_EQ(WaitUntil([&] { return !Exists(work.Path()); }, c.removeFolder ? 30000 : 0), c.removeFolder);
  }
}

}  // namespace
}  // namespace vk
