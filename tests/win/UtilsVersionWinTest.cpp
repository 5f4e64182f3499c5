/*
 * Checks GetExeVersion and GetProductVersion on a built executable with a version resource and on
 * a system DLL. It also checks a file with no resource and a path with no file: both give empty
 * text and an error record. The log's delivery is swapped for a lambda that collects each piece in
 * captured, then restored.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WinTestSupport.h"
#include "system/UtilsVersion.h"
#include "system/VDebugStream.h"

namespace vk {
namespace {

TEST(ExeVersion, ReadsTheLaunchersVersionResource) {
  std::string stub = test::SiblingExe("VorkitStub.exe");
  EXPECT_EQ(GetExeVersion(stub), "1.0.0.0");
  // The two numbers give digits per field and field count: 2,2 gives 01.00, and 1,3 gives 1.0.0.
  EXPECT_EQ(GetExeVersion(stub, 2, 2), "01.00");
  EXPECT_EQ(GetProductVersion(stub), "1.0.0.0");
  EXPECT_EQ(GetProductVersion(stub, 1, 3), "1.0.0");
  EXPECT_FALSE(GetProductVersion("C:\\windows\\system32\\kernel32.dll").empty());
}

std::vector<std::string> captured;

TEST(ExeVersion, FileWithoutResourceGivesEmptyTextAndAnErrorRecord) {
  test::TempFolder folder;
  std::string plain = folder.path() + "plain.txt";
  ASSERT_TRUE(test::WriteWholeFile(plain, "no resources here"));
  // Flushing first keeps earlier pending log text out of captured.
  Log().Flush();
  LogDelivery saved = Log().Delivery();
  captured.clear();
  Log().SetDelivery([](std::string_view piece) { captured.emplace_back(piece); });
  std::string exe = GetExeVersion(plain), product = GetProductVersion(plain);
  std::string missing = GetExeVersion(folder.path() + "missing.exe");
  Log().SetDelivery(saved);
  EXPECT_EQ(exe, "");
  EXPECT_EQ(product, "");
  EXPECT_EQ(missing, "");
  std::string all;
  for (const std::string& piece : captured) all += piece;
  // rfind with position 0 equals 0 only when the collected text starts with the record header.
  EXPECT_EQ(all.rfind(" ---  [ Method = Utils.GetExeVersion() ]  [ ErrMsg = ", 0), 0u) << all;
  EXPECT_NE(all.find("missing.exe"), std::string::npos) << all;
}

}  // namespace
}  // namespace vk
