// A tree of accented names packed by the Linux packer and extracted by the
// launcher's extractor: the names Windows shows are the names the author
// gave. The package comes from tests/win/accented-names, which packs it and
// runs this test with its path in LINUX_PACKED_SETUP.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <set>
#include <string>

#include "WinTestSupport.h"
#include "package/UnPack.h"

namespace vk {
namespace {

// Every file below folder as Windows names it, in UTF-8, with "\" between parts.
void WideNames(const std::wstring& folder, const std::wstring& prefix, std::set<std::string>& names) {
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      WideNames(folder + L"\\" + name, prefix + name + L"\\", names);
      continue;
    }
    std::wstring full = prefix + name;
    int size = WideCharToMultiByte(CP_UTF8, 0, full.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size > 0 ? size - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, full.c_str(), -1, utf8.data(), size, nullptr, nullptr);
    names.insert(utf8);
  } while (FindNextFileW(find, &found));
  FindClose(find);
}

TEST(AccentedNames, WindowsShowsTheNamesTheAuthorGave) {
  const char* setup = std::getenv("LINUX_PACKED_SETUP");
  if (!setup) GTEST_SKIP() << "run through the wine.accented_names test, which packs the setup on Linux";
  // The package holds code page 1252, the ANSI code page of this prefix.
  ASSERT_EQ(GetACP(), 1252u);
  test::TempFolder folder("accented");
  ExtractParams params;
  params.SourceFile = setup;
  params.TargetDir = folder.Path();
  ExtractHost host;
  ExtractResult result = Extract(params, host);
  EXPECT_TRUE(result.ChecksumOk);

  std::wstring wide(folder.Path().begin(), folder.Path().end());
  std::set<std::string> names;
  WideNames(wide, L"", names);
  EXPECT_EQ(names, (std::set<std::string>{"caf\u00E9.txt", "\u00DCber\\na\u00EFve.txt", "\u20AC \u00BD \u0152.txt"}));
}

}  // namespace
}  // namespace vk
