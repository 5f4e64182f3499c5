// The setup road end to end: setups packed at test time with the test engine
// (Engine.exe, tests/fixtures/TestEngine.cpp), run as a user or a deployment
// tool would run them, and observed from outside: the engine's report, the
// exit code with all its bits, what is left in the temporary folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "HttpTestServer.h"
#include "WinTestSupport.h"

namespace vk {
namespace {

using test::Exists;
using test::Quoted;
using test::ReadWholeFile;
using test::RunResult;
using test::ScopedEnv;
using test::SiblingExe;
using test::TempFolder;

using Report = std::map<std::string, std::string>;

// Bytes that do not compress, from a fixed seed.
std::string Incompressible(size_t size) {
  std::string bytes(size, '\0');
  uint32_t state = 20240611;
  for (char& b : bytes) {
    state = state * 1664525u + 1013904223u;
    b = static_cast<char>(state >> 24);
  }
  return bytes;
}

// Packs a setup of the test engine, a text file and dataBytes of
// incompressible data with the given settings (INI text) and packer options;
// "" when the packer failed. With a text engine the run entry names a file
// that is no program.
std::string PackSetup(const TempFolder& folder, const std::string& settings, const std::string& outName,
                      const std::string& packerOptions = "", bool textEngine = false, size_t dataBytes = 0) {
  const std::string files = folder / ("files-" + outName), ini = folder / (outName + ".ini"), out = folder / outName;
  CreateDirectoryA(files.c_str(), nullptr);
  std::string engine = textEngine ? "not a program\r\n" : ReadWholeFile(SiblingExe("engine\\Engine.exe"));
  if (engine.empty() || !test::WriteWholeFile(files + "\\Engine.exe", engine) ||
      !test::WriteWholeFile(files + "\\readme.txt", std::string(20000, 'r')) || !test::WriteWholeFile(ini, settings) ||
      (dataBytes > 0 && !test::WriteWholeFile(files + "\\data.bin", Incompressible(dataBytes)))) {
    return "";
  }
  RunResult packed = test::RunProgram(Quoted(SiblingExe("vorkit-pack.exe")) + " build --stub " +
                                          Quoted(SiblingExe("VorkitStub.exe")) + " --files " + Quoted(files) +
                                          " --settings " + Quoted(ini) + " --out " + Quoted(out) + " " + packerOptions,
                                      {.quiet = true});
  return packed.finished && packed.exitCode == 0 ? out : "";
}

const char kEngineSettings[] = "[Package]\nEngine=Engine.exe\n";

Report ReadReport(const std::string& path) {
  Report report;
  std::string text = ReadWholeFile(path);
  for (size_t begin = 0; begin < text.size();) {
    size_t end = text.find("\r\n", begin);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(begin, end - begin);
    size_t eq = line.find('=');
    if (eq != std::string::npos) report[line.substr(0, eq)] = line.substr(eq + 1);
    begin = end + 2;
  }
  return report;
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.find_last_of('\\')); }

// One launcher run with the engine's report: the test holds the viewer lock,
// since every launcher logs to the first viewer window there is.
struct SetupRun {
  RunResult result;
  Report report;
  std::string workDir;  // the engine's folder; empty when the engine did not run
};

class SetupFlow : public ::testing::Test {
protected:
  SetupRun Run(const std::string& setup, const std::string& arguments, DWORD timeoutMs = 60000) {
    DeleteFileA(reportPath_.c_str());
    SetupRun run;
    run.result = test::RunProgram(Quoted(setup) + (arguments.empty() ? "" : " " + arguments),
                                  {.timeoutMs = timeoutMs, .quiet = true});
    run.report = ReadReport(reportPath_);
    if (!run.report["self"].empty()) run.workDir = FolderOf(run.report["self"]);
    return run;
  }

  // What the launchers left in their temporary folder.
  std::vector<std::string> TempLeft() const {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((temp_ + "\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
      if (std::string(data.cFileName) != "." && std::string(data.cFileName) != "..") names.push_back(data.cFileName);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return names;
  }

  test::ViewerLock lock_;
  TempFolder folder_{"setup flow"};
  std::string reportPath_ = folder_ / "report.txt";
  ScopedEnv report_{"ENGINE_REPORT", reportPath_};
  // The launchers get a temporary folder of their own, which they must leave empty.
  std::string temp_ = MakeFolder(folder_ / "temp");
  ScopedEnv tmp_{"TMP", temp_}, tempVar_{"TEMP", temp_};

  static std::string MakeFolder(const std::string& path) {
    CreateDirectoryA(path.c_str(), nullptr);
    return path;
  }
};

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += name + " ";
  return text;
}

TEST_F(SetupFlow, EngineGetsItsCommandLineAndTokenAndPassesItsExitCodeOn) {
  std::string setup = PackSetup(folder_, "[Package]\nEngine=Engine.exe\nEngineArgs=/LANG=1\n", "My Setup.exe");
  ASSERT_FALSE(setup.empty());
  const struct {
    std::string setup, arguments, exitCode, token;
    std::string expectedTail;  // the command line after the quoted engine path, up to "/TH_ID="
    DWORD exit;
  } cases[] = {
      {setup, "/hide", "3010", "take", " /hide /LANG=1 ", 3010},
      {setup, "/A=1 /hide", "0", "keep", " /A=1 /hide /LANG=1 ", 0},
      {setup, "", "1", "take", " /LANG=1 ", 1},
      // Span switches that name no disk set leave the engine's line.
      {setup, "/hide /SpanCdLvl=3 /SpanDiskFName1=", "70000", "take", " /hide /LANG=1 ", 70000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setup + " " + c.arguments);
    ScopedEnv exit("ENGINE_EXIT", c.exitCode), token("ENGINE_TOKEN", c.token);
    SetupRun run = Run(c.setup, c.arguments);
    ASSERT_TRUE(run.result.finished);
    EXPECT_EQ(run.result.exitCode, c.exit);
    ASSERT_FALSE(run.workDir.empty());
    std::string engine = run.workDir + "\\Engine.exe";
    std::string line = run.report["commandLine"];
    EXPECT_EQ(line.rfind(Quoted(engine) + c.expectedTail + "/TH_ID=_", 0), 0u) << line;
    std::string origin = " /OriginExe=" + Quoted(c.setup);
    EXPECT_NE(line.find(origin), std::string::npos) << line;
    EXPECT_EQ(line.size() - line.rfind(origin), origin.size()) << line;
    EXPECT_EQ(line.find("/Span"), std::string::npos) << line;
    EXPECT_EQ(run.report["atom"], "found");
    EXPECT_EQ(run.report["show"], c.arguments.find("/hide") != std::string::npos ? "0" : "5");
    EXPECT_FALSE(Exists(run.workDir)) << run.workDir;
    EXPECT_TRUE(TempLeft().empty()) << Joined(TempLeft());
  }
}

// The product's shortcut files named in the ".original" file beside the
// setup go after a completed setup (the engine took its token) when the INFO
// file asks for it, and stay when the token was left.
TEST_F(SetupFlow, ShortcutsGoOnlyWhenTheEngineTookItsToken) {
  std::string setup =
      PackSetup(folder_, "[Package]\nEngine=Engine.exe\n[Update]\nInfoFile=Product.info\n", "Setup.exe");
  ASSERT_FALSE(setup.empty());
  std::string startUp = folder_ / "StartUp.lnk", checkLink = folder_ / "Check.lnk";
  ASSERT_TRUE(test::WriteWholeFile(folder_ / "Product.original",
                                   "[UnInstall]\r\nStartUpLink=" + startUp + "\r\nCheckforNewUpdateLink=" + checkLink +
                                       "\r\n"));
  ASSERT_TRUE(test::WriteWholeFile(folder_ / "Product.info",
                                   "[NewSetup]\r\nRemoveStartUpShortcut=1\r\nRemoveCheckForNewUpdateShortcut=0\r\n"));
  for (const char* token : {"keep", "take"}) {
    SCOPED_TRACE(token);
    test::MakeFile(startUp);
    test::MakeFile(checkLink);
    ScopedEnv tokenVar("ENGINE_TOKEN", token);
    SetupRun run = Run(setup, "/hide");
    ASSERT_TRUE(run.result.finished);
    EXPECT_EQ(run.result.exitCode, 0u);
    EXPECT_EQ(Exists(startUp), std::string(token) == "keep");
    EXPECT_TRUE(Exists(checkLink));
  }
}

// Flips one byte in the middle of the package (past the launcher itself).
bool Damage(const std::string& path) {
  std::string bytes = ReadWholeFile(path);
  size_t stub = ReadWholeFile(SiblingExe("VorkitStub.exe")).size();
  if (bytes.size() <= stub + 100) return false;
  bytes[stub + (bytes.size() - stub) / 2] ^= 0x5A;
  return test::WriteWholeFile(path, bytes);
}

TEST_F(SetupFlow, FaultsEndWith1603AndLeaveNothing) {
  std::string badChecksum = PackSetup(folder_, kEngineSettings, "BadChecksum.exe");
  std::string badData = PackSetup(folder_, "[Package]\nEngine=Engine.exe\nChecksum=no\n", "BadData.exe");
  std::string truncated = PackSetup(folder_, kEngineSettings, "Truncated.exe");
  std::string textEngine = PackSetup(folder_, kEngineSettings, "TextEngine.exe", "", true);
  // A stored file changed after packing: only the manifest can tell.
  std::string storedChanged =
      PackSetup(folder_, "[Package]\nEngine=Engine.exe\nChecksum=no\nCompression=store\n", "StoredChanged.exe");
  ASSERT_TRUE(Damage(badChecksum));
  ASSERT_TRUE(Damage(badData));
  std::string stored = ReadWholeFile(storedChanged);
  ASSERT_GT(stored.size(), 200u);
  stored[stored.size() - 200] ^= 0x5A;  // inside readme.txt, the last entry
  ASSERT_TRUE(test::WriteWholeFile(storedChanged, stored));
  // Cut in the middle of the package; the launcher itself stays whole.
  std::string whole = ReadWholeFile(truncated);
  size_t stub = ReadWholeFile(SiblingExe("VorkitStub.exe")).size();
  ASSERT_TRUE(test::WriteWholeFile(truncated, whole.substr(0, stub + (whole.size() - stub) / 2)));
  ASSERT_FALSE(textEngine.empty());
  for (const std::string& setup : {badChecksum, badData, truncated, textEngine, storedChanged}) {
    SCOPED_TRACE(setup);
    SetupRun run = Run(setup, "/A /hide /B");
    ASSERT_TRUE(run.result.finished);
    EXPECT_EQ(run.result.exitCode, 1603u);
    EXPECT_TRUE(run.workDir.empty()) << "the engine ran";
    EXPECT_TRUE(TempLeft().empty()) << Joined(TempLeft());
  }
}

TEST_F(SetupFlow, EngineWindowsThatOutliveItAreWaitedFor) {
  std::string setup = PackSetup(folder_, kEngineSettings, "Setup.exe");
  ASSERT_FALSE(setup.empty());
  ScopedEnv owner("ENGINE_WINDOW", SiblingExe("WindowOwner.exe")), ms("ENGINE_WINDOW_MS", "3000");
  ScopedEnv exit("ENGINE_EXIT", "7");
  SetupRun run = Run(setup, "/hide");
  ASSERT_TRUE(run.result.finished);
  EXPECT_EQ(run.result.exitCode, 7u);
  std::string line = run.report["commandLine"];
  size_t tag = line.find("/TH_ID=");
  ASSERT_NE(tag, std::string::npos) << line;
  std::string className = ".SDialog_Class_Name." + line.substr(tag + 7, line.find(' ', tag) - tag - 7);
  // The launcher ended only after the window had gone.
  EXPECT_EQ(FindWindowA(className.c_str(), nullptr), nullptr) << className;
}

// Starts a program without waiting for it.
PROCESS_INFORMATION Start(const std::string& commandLine) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  std::string line = commandLine;
  CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info);
  if (info.hThread) CloseHandle(info.hThread);
  return info;
}

DWORD WaitExitCode(HANDLE process) {
  DWORD code = 0;
  WaitForSingleObject(process, 60000);
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  return code;
}

TEST_F(SetupFlow, SecondStartEndsAtOnceWhileOtherSetupsRun) {
  std::string setup = PackSetup(folder_, kEngineSettings, "Setup.exe");
  ASSERT_FALSE(setup.empty());
  // Another setup file, made at another time.
  std::string other = folder_ / "Other Setup.exe";
  ASSERT_TRUE(CopyFileA(setup.c_str(), other.c_str(), FALSE));
  {
    HANDLE file = CreateFileA(other.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME time;
    GetFileTime(file, nullptr, nullptr, &time);
    ULARGE_INTEGER t{{time.dwLowDateTime, time.dwHighDateTime}};
    t.QuadPart += 3600ULL * 10000000;  // an hour later
    time = {t.LowPart, t.HighPart};
    SetFileTime(file, nullptr, nullptr, &time);
    CloseHandle(file);
  }
  ScopedEnv wait("ENGINE_WAIT_MS", "4000"), exit("ENGINE_EXIT", "3010");
  std::string firstReport = folder_ / "first.txt", otherReport = folder_ / "other.txt";
  PROCESS_INFORMATION first, second;
  {
    ScopedEnv report("ENGINE_REPORT", firstReport);
    first = Start(Quoted(setup) + " /hide");
  }
  {
    ScopedEnv report("ENGINE_REPORT", otherReport);
    second = Start(Quoted(other) + " /hide");
  }
  ASSERT_TRUE(first.hProcess && second.hProcess);
  ASSERT_TRUE(test::WaitUntil([&] { return Exists(firstReport) && Exists(otherReport); }, 30000));
  // The same setup again while the first one runs: no work of its own.
  SetupRun again = Run(setup, "/hide");
  ASSERT_TRUE(again.result.finished);
  EXPECT_EQ(again.result.exitCode, 0u);
  EXPECT_TRUE(again.workDir.empty()) << "a second engine ran";

  EXPECT_EQ(WaitExitCode(first.hProcess), 3010u);
  EXPECT_EQ(WaitExitCode(second.hProcess), 3010u);
  Report a = ReadReport(firstReport), b = ReadReport(otherReport);
  EXPECT_NE(FolderOf(a["self"]), FolderOf(b["self"]));
  EXPECT_TRUE(TempLeft().empty()) << Joined(TempLeft());
}

// Two different setups whose files have the same time compute the same work
// folder name: the second takes the next name and leaves the first's folder,
// with its engine running in it, alone; each removes only its own.
TEST_F(SetupFlow, SetupsOfTheSameFileTimeRunSideBySide) {
  std::string setup = PackSetup(folder_, kEngineSettings, "Setup.exe");
  ASSERT_FALSE(setup.empty());
  std::string twin = folder_ / "Twin Setup.exe";
  ASSERT_TRUE(CopyFileA(setup.c_str(), twin.c_str(), FALSE));  // the file time goes with the copy
  ScopedEnv wait("ENGINE_WAIT_MS", "3000");
  std::string firstReport = folder_ / "first.txt", twinReport = folder_ / "twin.txt";
  PROCESS_INFORMATION first, second;
  {
    ScopedEnv report("ENGINE_REPORT", firstReport), exit("ENGINE_EXIT", "3010");
    first = Start(Quoted(setup) + " /hide");
  }
  ASSERT_TRUE(first.hProcess);
  ASSERT_TRUE(test::WaitUntil([&] { return Exists(firstReport); }, 30000));
  const std::string firstFolder = FolderOf(ReadReport(firstReport)["self"]);
  {
    ScopedEnv report("ENGINE_REPORT", twinReport), exit("ENGINE_EXIT", "0");
    second = Start(Quoted(twin) + " /hide");
  }
  ASSERT_TRUE(second.hProcess);
  ASSERT_TRUE(test::WaitUntil([&] { return Exists(twinReport); }, 30000));
  // The first engine's folder is whole while the second engine runs.
  EXPECT_TRUE(Exists(firstFolder + "\\Engine.exe"));
  EXPECT_TRUE(Exists(firstFolder + "\\readme.txt"));
  const std::string twinFolder = FolderOf(ReadReport(twinReport)["self"]);
  EXPECT_EQ(twinFolder, firstFolder + "_1");

  EXPECT_EQ(WaitExitCode(first.hProcess), 3010u);
  EXPECT_EQ(WaitExitCode(second.hProcess), 0u);
  EXPECT_TRUE(TempLeft().empty()) << Joined(TempLeft());
}

TEST_F(SetupFlow, CdSetRunsFromItsCopyAndRemovesIt) {
  // The launcher is some 470 KB on the first medium; the data needs a second.
  std::string setup = PackSetup(folder_, kEngineSettings, "CdSetup.exe", "--cd-size 1M", false, 900000);
  ASSERT_FALSE(setup.empty());
  ASSERT_TRUE(Exists(setup + ".002"));
  ScopedEnv exit("ENGINE_EXIT", "3010");
  SetupRun run = Run(setup, "/hide");
  ASSERT_TRUE(run.result.finished);
  EXPECT_EQ(run.result.exitCode, 0u);  // the launcher on the medium ends at once
  ASSERT_TRUE(test::WaitUntil([&] { return Exists(reportPath_); }, 30000));
  ASSERT_TRUE(test::WaitUntil([&] { return TempLeft().empty(); }, 30000)) << Joined(TempLeft());
  Report report = ReadReport(reportPath_);
  std::string line = report["commandLine"];
  std::string workDir = FolderOf(report["self"]);
  EXPECT_EQ(FolderOf(workDir), temp_);
  EXPECT_EQ(line.rfind(Quoted(workDir + "\\Engine.exe") + " /hide /OriginExe=" + Quoted(setup) + " /TH_ID=_", 0), 0u)
      << line;
  EXPECT_EQ(line.find("/Span"), std::string::npos) << line;
  // The engine saw the Y_ copy beside it.
  EXPECT_NE(report["files"].find("Y_CdSetup.exe"), std::string::npos) << report["files"];
}


// A message box of the launcher, seen from outside: a visible top-level
// window of its process with a rich-edit control for the text.
struct Box {
  HWND window = nullptr;
  std::string caption, text;
  std::vector<std::pair<std::string, HWND>> buttons;  // caption, control
};

std::string WindowText(HWND window) {
  char text[4096] = {};
  SendMessageA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  return text;
}

std::string ClassOf(HWND window) {
  char name[256] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

BOOL CALLBACK CollectChild(HWND child, LPARAM param) {
  Box& box = *reinterpret_cast<Box*>(param);
  std::string className = ClassOf(child);
  CharUpperA(className.data());
  if (className.find("RICHEDIT") != std::string::npos) box.text = WindowText(child);
  if (className == "BUTTON" && IsWindowVisible(child)) box.buttons.emplace_back(WindowText(child), child);
  return TRUE;
}

struct BoxSearch {
  DWORD processId;
  Box box;
};

BOOL CALLBACK FindBoxWindow(HWND window, LPARAM param) {
  auto& search = *reinterpret_cast<BoxSearch*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search.processId || !IsWindowVisible(window)) return TRUE;
  Box box;
  box.window = window;
  EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&box));
  if (box.buttons.empty()) return TRUE;
  box.caption = WindowText(window);
  search.box = box;
  return FALSE;
}

// Waits for a box of the process to appear.
Box WaitForBox(DWORD processId, DWORD timeoutMs = 30000) {
  BoxSearch search{processId, {}};
  test::WaitUntil([&] {
    search.box = {};
    EnumWindows(FindBoxWindow, reinterpret_cast<LPARAM>(&search));
    return search.box.window != nullptr;
  }, timeoutMs);
  return search.box;
}

// Clicks the button with that caption, as a user would.
bool Press(const Box& box, const std::string& caption) {
  for (const auto& [text, control] : box.buttons) {
    if (text == caption) return PostMessageA(control, BM_CLICK, 0, 0) != 0;
  }
  return false;
}

std::string Captions(const Box& box) {
  std::string text;
  for (const auto& button : box.buttons) text += button.first + "|";
  return text;
}

TEST_F(SetupFlow, SpaceNoticeAndBadChecksumBoxes) {
  std::string confirm = PackSetup(folder_, "[Package]\nEngine=Engine.exe\n[Flags]\nConfirmExtract=yes\n", "Confirm.exe");
  std::string damaged = PackSetup(folder_, kEngineSettings, "Damaged.exe");
  ASSERT_FALSE(confirm.empty());
  ASSERT_TRUE(Damage(damaged));
  ScopedEnv exit("ENGINE_EXIT", "3010");
  const struct {
    std::string setup, caption, textStart, press;
    DWORD exitCode;
  } cases[] = {
      {confirm, "Confirm", "Vorkit will extract files to your Temp Drive (", "&No", 1602},
      {confirm, "Confirm", "Vorkit will extract files to your Temp Drive (", "&Yes", 3010},
      {damaged, "Error", "Bad CRC!", "&OK", 1603},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setup + " " + c.press);
    DeleteFileA(reportPath_.c_str());
    PROCESS_INFORMATION launcher = Start(Quoted(c.setup));
    ASSERT_TRUE(launcher.hProcess);
    Box box = WaitForBox(launcher.dwProcessId);
    ASSERT_TRUE(box.window) << "no box";
    EXPECT_EQ(box.caption, c.caption);
    // The standard box repeats its caption as a first line.
    EXPECT_NE(box.text.find(c.textStart), std::string::npos) << box.text;
    if (c.caption == "Confirm") {
      EXPECT_NE(box.text.find("Continue with Setup?"), std::string::npos) << box.text;
      EXPECT_EQ(Captions(box), "&Yes|&No|");
    }
    EXPECT_TRUE(Press(box, c.press)) << Captions(box);
    EXPECT_EQ(WaitExitCode(launcher.hProcess), c.exitCode);
    EXPECT_EQ(Exists(reportPath_), c.exitCode == 3010);
    EXPECT_TRUE(TempLeft().empty()) << Joined(TempLeft());
  }
}

TEST_F(SetupFlow, DiskPromptOfASpannedSet) {
  // The launcher is some 470 KB; the data fills the rest of disk 1 and goes on.
  std::string setup = PackSetup(folder_, kEngineSettings, "Spanned.exe", "--disk-size 1M", false, 900000);
  ASSERT_FALSE(setup.empty());
  std::string disk2 = setup + ".002", away = folder_ / "disk2.away";
  ASSERT_TRUE(MoveFileA(disk2.c_str(), away.c_str()));
  ScopedEnv exit("ENGINE_EXIT", "3010");
  for (bool insert : {false, true}) {
    SCOPED_TRACE(insert ? "disk inserted, OK" : "Cancel");
    DeleteFileA(reportPath_.c_str());
    PROCESS_INFORMATION launcher = Start(Quoted(setup));
    ASSERT_TRUE(launcher.hProcess);
    Box box = WaitForBox(launcher.dwProcessId);
    ASSERT_TRUE(box.window) << "no disk prompt";
    EXPECT_EQ(box.caption, "Attention");
    EXPECT_NE(box.text.find("Please insert DISK #2 and press OK to continue"), std::string::npos) << box.text;
    EXPECT_EQ(Captions(box), "&OK|&Cancel|");
    if (insert) {
      ASSERT_TRUE(CopyFileA(away.c_str(), disk2.c_str(), FALSE));
    }
    EXPECT_TRUE(Press(box, insert ? "&OK" : "&Cancel"));
    EXPECT_EQ(WaitExitCode(launcher.hProcess), insert ? 3010u : 1602u);
    EXPECT_EQ(Exists(reportPath_), insert);
    EXPECT_TRUE(TempLeft().empty()) << Joined(TempLeft());
  }
}

// Libraries that system libraries load by name on the launcher's behalf
// once it runs (rich edit's engine, theme, window-manager and COM libraries),
// planted beside a setup in its folder: a whole foreground setup (window,
// space notice, engine) loads none of them. Runs as its own test, with Wine
// told to prefer files of these names to its own (WINEDLLOVERRIDES, which
// Wine reads from the Unix environment when a process starts); the names are
// those of the variable.
TEST_F(SetupFlow, PlantedLibrariesBesideTheSetupAreNotLoaded) {
  const char* overrides = std::getenv("WINEDLLOVERRIDES");
  if (!overrides || !std::strstr(overrides, "=n,b")) GTEST_SKIP() << "runs with WINEDLLOVERRIDES (ctest)";
  std::string names(overrides, static_cast<size_t>(std::strstr(overrides, "=n,b") - overrides));
  std::string downloads = MakeFolder(folder_ / "Downloads");
  std::string setup = PackSetup(folder_, "[Package]\nEngine=Engine.exe\n[Flags]\nConfirmExtract=yes\n", "Setup.exe");
  ASSERT_FALSE(setup.empty());
  std::string planted = downloads + "\\Setup.exe";
  ASSERT_TRUE(CopyFileA(setup.c_str(), planted.c_str(), FALSE));
  for (size_t begin = 0; begin < names.size();) {
    size_t end = std::min(names.find(',', begin), names.size());
    std::string name = names.substr(begin, end - begin) + ".dll";
    ASSERT_TRUE(CopyFileA(SiblingExe("vk_planted.dll").c_str(), (downloads + "\\" + name).c_str(), FALSE)) << name;
    begin = end + 1;
  }
  std::string marker = folder_ / "planted.txt";
  ScopedEnv markerVar("PLANTED_MARKER", marker), exit("ENGINE_EXIT", "3010");
  PROCESS_INFORMATION launcher = Start(Quoted(planted));
  ASSERT_TRUE(launcher.hProcess);
  Box box = WaitForBox(launcher.dwProcessId);
  ASSERT_TRUE(box.window) << "no space notice";
  EXPECT_TRUE(Press(box, "&Yes"));
  EXPECT_EQ(WaitExitCode(launcher.hProcess), 3010u);
  EXPECT_TRUE(Exists(reportPath_));
  EXPECT_EQ(ReadWholeFile(marker), "");
}

// The web installer's road: a small launcher whose package names a setup file
// at an HTTP location (the loopback test server) or in a folder.
class WebInstaller : public SetupFlow {
protected:
  void SetUp() override { ASSERT_TRUE(server_.Running()) << "no test HTTP server: run through ctest"; }

  // A setup of the test engine carrying token, served under /files/ as name.
  std::string ServeSetup(const std::string& token, const std::string& name) {
    std::string setup = PackSetup(folder_, std::string(kEngineSettings) + "[Download]\nToken=" + token + "\n",
                                  "served-" + name);
    std::string served = server_.FilesFolder() + "\\" + name;
    servedFiles_.push_back(served);
    return !setup.empty() && CopyFileA(setup.c_str(), served.c_str(), FALSE) ? setup : "";
  }
  // The web installer: no files of its own, its download list names fileName
  // at location; more goes into that list, sections (which make it leave an
  // agent copy) after it.
  std::string PackWebInstaller(const std::string& location, const std::string& fileName, const std::string& more = "",
                               bool confirm = true, const std::string& sections = "") {
    const std::string ini = folder_ / "web.ini", out = folder_ / "WebSetup.exe";
    test::WriteWholeFile(ini, std::string("[Flags]\nWebInstaller=yes\n") +
                                  (sections.empty() ? "" : "CreateAgent=yes\n") +
                                  "ConfirmDownload=" + (confirm ? "yes" : "no") + "\n[Download]\nLocation=" + location + "\nFileName=" +
                                  fileName + "\nToken=vorkit-web-1\nSize=1572864\n" + more + sections);
    RunResult packed = test::RunProgram(Quoted(SiblingExe("vorkit-pack.exe")) + " build --stub " +
                                            Quoted(SiblingExe("VorkitStub.exe")) + " --settings " + Quoted(ini) +
                                            " --out " + Quoted(out),
                                        {.quiet = true});
    return packed.finished && packed.exitCode == 0 ? out : "";
  }
  void TearDown() override {
    for (const std::string& file : servedFiles_) DeleteFileA(file.c_str());
  }

  test::HttpTestServer server_;
  std::string name_ = "Setup-" + std::to_string(GetCurrentProcessId()) + ".exe";
  std::vector<std::string> servedFiles_;
  std::string nobody_ = "http://127.0.0.1:" + std::to_string(test::ClosedPort());
};

TEST_F(WebInstaller, DownloadsItsSetupOrTakesTheOneBesideIt) {
  ScopedEnv exit("ENGINE_EXIT", "3010");
  ASSERT_FALSE(ServeSetup("vorkit-web-1", name_).empty());
  std::string web = PackWebInstaller(server_.Url("/files"), name_);
  ASSERT_FALSE(web.empty());
  SetupRun run = Run(web, "/hide");
  ASSERT_TRUE(run.result.finished);
  EXPECT_EQ(run.result.exitCode, 3010u);
  EXPECT_EQ(run.report["atom"], "found");
  EXPECT_EQ(run.report["show"], "0");
  EXPECT_TRUE(TempLeft().empty()) << Joined(TempLeft());  // the download is gone too
  // With an agent name the web installer leaves its agent copy beside the engine.
  web = PackWebInstaller(server_.Url("/files"), name_, "", true, "[Update]\nAgentExeName=Agent.exe\n");
  ASSERT_FALSE(web.empty());
  run = Run(web, "/hide");
  EXPECT_EQ(run.result.exitCode, 3010u);
  EXPECT_NE(run.report["files"].find("Agent.exe"), std::string::npos) << run.report["files"];

  // The setup beside the launcher stands in for a location nothing listens on;
  // it stays. Unless the package says to always download.
  web = PackWebInstaller(nobody_, "Beside.exe");
  ASSERT_FALSE(web.empty());
  ASSERT_TRUE(CopyFileA((server_.FilesFolder() + "\\" + name_).c_str(), (folder_ / "Beside.exe").c_str(), FALSE));
  run = Run(web, "/hide /X=1");
  EXPECT_EQ(run.result.exitCode, 3010u);
  EXPECT_NE(run.report["commandLine"].find(" /hide /X=1 /TH_ID="), std::string::npos) << run.report["commandLine"];
  EXPECT_TRUE(Exists(folder_ / "Beside.exe"));
  EXPECT_TRUE(TempLeft().empty()) << Joined(TempLeft());
  web = PackWebInstaller(nobody_, "Beside.exe", "AlwaysDownload=yes\n");
  ASSERT_FALSE(web.empty());
  run = Run(web, "/hide");
  EXPECT_EQ(run.result.exitCode, 1603u);
  EXPECT_TRUE(run.workDir.empty()) << "the engine ran";
}

TEST_F(WebInstaller, HiddenFailuresEndWith1603) {
  ASSERT_FALSE(ServeSetup("another-product", name_).empty());
  const struct {
    std::string location, why;
  } cases[] = {
      {server_.Url("/files"), "another product's token"},
      {server_.Url("/page404"), "an error page with status 200"},
      {server_.Url("/404"), "status 404"},
      {server_.Url("/drop"), "a download cut short"},
      {nobody_, "nothing listens"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::string web = PackWebInstaller(c.location, c.why == "a download cut short" ? "100000" : name_);
    ASSERT_FALSE(web.empty());
    SetupRun run = Run(web, "/hide");
    ASSERT_TRUE(run.result.finished);
    EXPECT_EQ(run.result.exitCode, 1603u);
    EXPECT_TRUE(run.workDir.empty()) << "the engine ran";
    // A download cut short leaves its partial file for the next try, nothing else.
    std::vector<std::string> left = TempLeft();
    if (c.why == "a download cut short") {
      ASSERT_EQ(left.size(), 1u) << Joined(left);
      EXPECT_EQ(left[0].rfind("100000.", 0), 0u) << left[0];
      DeleteFileA((temp_ + "\\" + left[0]).c_str());
    } else {
      EXPECT_TRUE(left.empty()) << Joined(left);
    }
  }
}

TEST_F(WebInstaller, QuestionAndErrorBoxes) {
  ScopedEnv exit("ENGINE_EXIT", "3010");
  std::string other = "Other-" + name_;
  ASSERT_FALSE(ServeSetup("vorkit-web-1", name_).empty());
  ASSERT_FALSE(ServeSetup("another-product", other).empty());
  const struct {
    std::string location, fileName;
    std::vector<std::pair<std::string, std::string>> boxes;  // text start, button
    DWORD exitCode;
  } cases[] = {
      {server_.Url("/files"), name_, {{"INTERNET DOWNLOAD", "&No"}}, 1602},
      {server_.Url("/files"), name_, {{"INTERNET DOWNLOAD", "&Yes"}}, 3010},
      {server_.Url("/files"), other, {{"INTERNET DOWNLOAD", "&Yes"}, {"Bad Secret Token!", "&OK"}}, 1603},
      {server_.Url("/page404"), name_, {{"INTERNET DOWNLOAD", "&Yes"}, {"404 File Not Found...", "&OK"}}, 1603},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.location + " " + c.fileName + " " + c.boxes.back().second);
    DeleteFileA(reportPath_.c_str());
    std::string web = PackWebInstaller(c.location, c.fileName);
    ASSERT_FALSE(web.empty());
    PROCESS_INFORMATION launcher = Start(Quoted(web));
    ASSERT_TRUE(launcher.hProcess);
    for (const auto& [textStart, button] : c.boxes) {
      Box box = WaitForBox(launcher.dwProcessId);
      ASSERT_TRUE(box.window) << "no box for " << textStart;
      EXPECT_NE(box.text.find(textStart), std::string::npos) << box.text;
      if (textStart == "INTERNET DOWNLOAD") {
        EXPECT_NE(box.text.find("Size: 1.50 MB"), std::string::npos) << box.text;
      }
      EXPECT_TRUE(Press(box, button)) << Captions(box);
      // The box goes before the next one is looked for.
      test::WaitUntil([&] { return !IsWindow(box.window) || !IsWindowVisible(box.window); }, 10000);
    }
    EXPECT_EQ(WaitExitCode(launcher.hProcess), c.exitCode);
    EXPECT_EQ(Exists(reportPath_), c.exitCode == 3010);
    EXPECT_TRUE(TempLeft().empty()) << Joined(TempLeft());
  }
}

// The launcher's main window while it downloads: a visible top-level window
// of the process with progress bars; its label's text.
struct MainWindowSearch {
  DWORD processId;
  HWND window = nullptr;
  std::string label;
};

BOOL CALLBACK FindLabel(HWND child, LPARAM param) {
  auto& search = *reinterpret_cast<MainWindowSearch*>(param);
  std::string className = ClassOf(child);
  if (className == "Static") search.label = WindowText(child);
  if (className == "msctls_progress32") search.window = GetParent(child);
  return TRUE;
}

BOOL CALLBACK FindMainWindow(HWND window, LPARAM param) {
  auto& search = *reinterpret_cast<MainWindowSearch*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search.processId || !IsWindowVisible(window)) return TRUE;
  EnumChildWindows(window, FindLabel, param);
  return search.window == nullptr;
}

TEST_F(WebInstaller, FirstCloseStopsTheDownload) {
  // 1,000,000 bytes, 1 KB every 20 ms: long enough to be seen and closed.
  std::string web = PackWebInstaller(server_.Url("/slow"), "1000000", "", false);
  ASSERT_FALSE(web.empty());
  PROCESS_INFORMATION launcher = Start(Quoted(web));
  ASSERT_TRUE(launcher.hProcess);
  MainWindowSearch search{launcher.dwProcessId, nullptr, ""};
  // The label shows the file's name, how much of it has come and the rate.
  EXPECT_TRUE(test::WaitUntil([&] {
    search = {launcher.dwProcessId, nullptr, ""};
    EnumWindows(FindMainWindow, reinterpret_cast<LPARAM>(&search));
    return search.label.find(" KB/Sec") != std::string::npos;
  }, 30000)) << search.label;
  EXPECT_EQ(search.label.rfind("1000000   ", 0), 0u) << search.label;
  EXPECT_NE(search.label.find("/976.6 KB   -   "), std::string::npos) << search.label;
  ASSERT_TRUE(search.window);
  PostMessageA(search.window, WM_CLOSE, 0, 0);
  Box box = WaitForBox(launcher.dwProcessId);
  ASSERT_TRUE(box.window) << "no box";
  EXPECT_NE(box.text.find("Download Aborted"), std::string::npos) << box.text;
  EXPECT_TRUE(IsWindow(search.window));  // the first close did not close it
  EXPECT_TRUE(Press(box, "&OK")) << Captions(box);
  EXPECT_EQ(WaitExitCode(launcher.hProcess), 1603u);
  // What came is left as the partial file for the next try.
  std::vector<std::string> left = TempLeft();
  ASSERT_EQ(left.size(), 1u) << Joined(left);
  EXPECT_EQ(left[0], "1000000.1000000");
}

}  // namespace
}  // namespace vk
