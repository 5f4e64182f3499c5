// Accented names: a tree packed by the Linux packer and extracted by the
// launcher's extractor shows the names the author gave (the package comes
// from tests/win/accented-names, which packs it and runs this test with its
// path in LINUX_PACKED_SETUP); the Windows packer takes paths the ANSI code
// page cannot hold.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <set>
#include <string>

#include "WinTestSupport.h"
#include "package/UnPack.h"
#include "system/CodePage.h"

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

std::wstring WideOf(const std::string& utf8) {
  std::u32string text;
  DecodeUtf8(utf8, text);
  std::wstring wide;
  for (char32_t c : text) wide += static_cast<wchar_t>(c);  // the basic plane is enough here
  return wide;
}

// Runs a wide command line; its standard output goes to the file output.
DWORD RunWide(const std::wstring& commandLine, const std::string& output) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE out = CreateFileA(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = out;
  si.hStdError = out;
  PROCESS_INFORMATION pi{};
  std::wstring line = commandLine;
  DWORD code = 0xFFFFFFFF;
  if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
    WaitForSingleObject(pi.hProcess, 60000);
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  CloseHandle(out);
  return code;
}

TEST(AccentedNames, TheWindowsPackerTakesAnyPath) {
  test::TempFolder folder("wide");
  // A folder the ANSI code page (1252) cannot name, holding Polish names.
  const std::wstring root = WideOf(folder.Path()) + L"\\" + WideOf("\u0141\u00F3d\u017A");
  ASSERT_TRUE(CreateDirectoryW(root.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW((root + L"\\files").c_str(), nullptr));
  auto write = [](const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
  };
  write(root + L"\\files\\" + WideOf("\u017B\u00F3\u0142w.txt"), "turtle");
  write(root + L"\\settings.ini", "[Package]\nEngine=\nCodePage=1250\n");

  const std::wstring packer = L"\"" + WideOf(test::SiblingExe("vorkit-pack.exe")) + L"\"";
  const std::wstring stub = L"\"" + WideOf(test::SiblingExe("VorkitStub.exe")) + L"\"";
  const std::wstring setup = L"\"" + root + L"\\Setup.exe\"";
  EXPECT_EQ(RunWide(packer + L" build --stub " + stub + L" --files \"" + root + L"\\files\" --settings \"" + root +
                        L"\\settings.ini\" --out " + setup,
                    folder / "build.txt"),
            0u)
      << test::ReadWholeFile(folder / "build.txt");
  EXPECT_EQ(RunWide(packer + L" list --json --code-page 1250 " + setup, folder / "list.txt"), 0u);
  std::string listing = test::ReadWholeFile(folder / "list.txt");
  EXPECT_NE(listing.find(R"({"name": "\u017B\u00F3\u0142w.txt", )"), std::string::npos) << listing;
}

}  // namespace
}  // namespace vk
