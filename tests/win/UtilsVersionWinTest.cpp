#include <gtest/gtest.h>

#include <string>

#include "WinTestSupport.h"
#include "system/UtilsVersion.h"

namespace vk {
namespace {

TEST(ExeVersion, ReadsTheLaunchersVersionResource) {
  std::string stub = test::SiblingExe("VorkitStub.exe");
  EXPECT_EQ(GetExeVersion(stub), "1.0.0.0");
  EXPECT_EQ(GetExeVersion(stub, 2, 2), "01.00");
  EXPECT_EQ(GetProductVersion(stub), "1.0.0.0");
  EXPECT_EQ(GetProductVersion(stub, 1, 3), "1.0.0");
  EXPECT_FALSE(GetProductVersion("C:\\windows\\system32\\kernel32.dll").empty());
}

TEST(ExeVersion, FileWithoutResourceGivesEmptyTextAndAnErrorRecord) {
  test::TempFolder folder("version");
  std::string plain = folder / "plain.txt";
  ASSERT_TRUE(test::WriteWholeFile(plain, "no resources here"));
  std::string exe, product, missing;
  {
    test::LogCapture log;
    exe = GetExeVersion(plain);
    product = GetProductVersion(plain);
    missing = GetExeVersion(folder / "missing.exe");
  }
  EXPECT_EQ(exe, "");
  EXPECT_EQ(product, "");
  EXPECT_EQ(missing, "");
  const std::string& all = test::LogCapture::Text();
  EXPECT_EQ(all.rfind(" ---  [ Method = Utils.GetExeVersion() ]  [ ErrMsg = ", 0), 0u) << all;
  EXPECT_NE(all.find("missing.exe"), std::string::npos) << all;
}

}  // namespace
}  // namespace vk
