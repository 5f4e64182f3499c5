// The extractor on Win32 files: setups made by the packer (one file, a disk
// set, a CD set) extracted with a prompt that answers OK or Cancel; the files,
// their dates as the system reports them, the run entry and the agent copy.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "WinTestSupport.h"
#include "package/PackX.h"
#include "package/PackXWriter.h"
#include "package/UnPack.h"

namespace vk {
namespace {

using test::ReadWholeFile;
using test::TempFolder;

// A launcher image: "MZ", and "PE" where the reader looks for it.
std::string StubImage() {
  std::string image(0x600, '\0');
  image.replace(0, 2, "MZ");
  image.replace(0x100, 2, "PE");
  return image;
}

struct PackedFile {
  std::string name;  // as in the entry, run marker included
  std::string data;
  uint32_t dosTime;
};

const std::vector<PackedFile>& Files() {
  static const std::vector<PackedFile> files = [] {
    std::mt19937 random(11);
    std::string noise(90000, '\0'), text;
    for (char& c : noise) c = static_cast<char>(random());
    while (text.size() < 120000) text += "setup line " + std::to_string(random() % 500) + "\r\n";
    // Days in March 2021, local time as DOS date-times.
    return std::vector<PackedFile>{{"Engine.exe* /S", "MZ engine", 0x52641CC4},
                                   {"data\\noise.bin", noise, 0x52641CC5},
                                   {"data\\deep\\text.txt", text, 0x52651CC6},
                                   {"empty.txt", "", 0x52661CC7}};
  }();
  return files;
}

// The system's own view of a file's modification time, as a DOS date-time.
uint32_t SystemDosTime(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  FILETIME written{}, local{};
  WORD date = 0, time = 0;
  bool ok = GetFileTime(file, nullptr, nullptr, &written) && FileTimeToLocalFileTime(&written, &local) &&
            FileTimeToDosDateTime(&local, &date, &time);
  CloseHandle(file);
  return ok ? (static_cast<uint32_t>(date) << 16) | time : 0;
}

enum class Layout { OneFile, DiskSet, CdSet };

// Writes the files with the packer's writer; returns every file of the set.
std::vector<std::string> Pack(const std::string& setup, Layout layout) {
  PackageLayout options;
  options.updateList = "|http://|.info|agent.exe||0|";
  options.createAgent = true;
  options.diskSize = layout == Layout::OneFile ? 0 : 32 * 1024;
  options.cdSet = layout == Layout::CdSet;
  PackageWriter writer(setup, StubImage(), options);
  EXPECT_TRUE(writer.Begin()) << writer.Error();
  for (const PackedFile& f : Files())
    EXPECT_TRUE(writer.AddFile(f.name, f.dosTime, f.data, Compression::Auto, 6)) << writer.Error();
  EXPECT_TRUE(writer.Finish()) << writer.Error();
  return writer.Files();
}

// The injected prompt: answers from a list (Cancel when it runs out) and can
// act first, as a user who inserts the disk before pressing OK.
class PromptHost : public ExtractHost {
public:
  std::vector<bool> answers;
  std::function<void(int)> beforeAnswer;  // with the prompt's number, from 1
  std::vector<std::string> prompts, ejected, errors;

  bool AskOkCancel(const std::string& caption, const std::string& text, int, const std::string&) override {
    prompts.push_back(caption + "|" + text);
    if (beforeAnswer) beforeAnswer(static_cast<int>(prompts.size()));
    return prompts.size() <= answers.size() && answers[prompts.size() - 1];
  }
  void Eject(const std::string& path) override { ejected.push_back(path); }
  void ShowError(const std::string& text) override { errors.push_back(text); }
};

ExtractResult ExtractWith(const std::string& source, const std::string& target, PromptHost& host, bool forcePrompt = false) {
  ExtractParams params;
  params.SourceFile = source;
  params.TargetDir = target;
  params.AgentName = "agent.exe";
  params.ForcePrompt = forcePrompt;
  params.PromptCaption = "Attention";
  return Extract(params, host);
}

// Every file with its bytes and its date.
void ExpectAllFiles(const std::string& target) {
  for (const PackedFile& f : Files()) {
    std::string path = target + "\\" + f.name.substr(0, f.name.find('*'));
    EXPECT_TRUE(ReadWholeFile(path) == f.data) << path;
    EXPECT_EQ(SystemDosTime(path), f.dosTime) << path;
  }
}

TEST(Extract, OneFileSetupWithDatesRunEntryAndAgentCopy) {
  TempFolder folder("extract");
  std::string setup = folder / "setup.exe", target = folder / "work";
  ASSERT_EQ(Pack(setup, Layout::OneFile).size(), 1u);
  PromptHost host;
  ExtractResult result = ExtractWith(setup, target, host);
  EXPECT_TRUE(result.ChecksumOk);
  EXPECT_EQ(result.RunEntry, "Engine.exe* /S");
  EXPECT_TRUE(host.prompts.empty());
  EXPECT_TRUE(host.errors.empty());
  ExpectAllFiles(target);

  TGFileInfo agent(target + "\\agent.exe");
  EXPECT_TRUE(agent.IsAgent());
  EXPECT_EQ(agent.AgentExeName(), "agent.exe");
  EXPECT_EQ(SystemDosTime(target + "\\agent.exe"), SystemDosTime(setup));
}

// A disk set whose last disk is away: the prompt names it, the CD drive is
// asked to eject, and the answer decides.
TEST(Extract, DiskSetAsksForTheMissingDisk) {
  TempFolder folder("extract");
  std::string setup = folder / "setup.exe";
  std::vector<std::string> files = Pack(setup, Layout::DiskSet);
  ASSERT_GE(files.size(), 3u);
  const std::string last = files.back(), away = folder / "away";
  const std::string lastNumber = std::to_string(files.size());

  struct Case {
    const char* what;
    std::vector<bool> answers;
    bool insertAtPrompt;  // the disk comes back when the prompt number is 1
    size_t prompts;
    const char* runEntry;
    bool complete;
  } cases[] = {
      {"OK after inserting the disk", {true}, true, 1, "Engine.exe* /S", true},
      {"OK without the disk asks again, then Cancel", {true, false}, false, 2, "", false},
      {"Cancel", {false}, false, 1, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(MoveFileA(last.c_str(), away.c_str()));
    std::string target = folder / "work" + std::to_string(&c - cases);
    PromptHost host;
    host.answers = c.answers;
    host.beforeAnswer = [&](int prompt) {
      if (c.insertAtPrompt && prompt == 1) MoveFileA(away.c_str(), last.c_str());
    };
    ExtractResult result = ExtractWith(setup, target, host);
    EXPECT_TRUE(result.ChecksumOk);
    EXPECT_EQ(result.RunEntry, c.runEntry);
    ASSERT_EQ(host.prompts.size(), c.prompts);
    EXPECT_EQ(host.prompts[0], "Attention|Please insert <B>DISK #" + lastNumber + "</B> and press OK to continue");
    EXPECT_EQ(host.ejected, std::vector<std::string>{last});
    if (c.complete) {
      ExpectAllFiles(target);
    } else {
      EXPECT_LT(ReadWholeFile(target + "\\data\\deep\\text.txt").size(), Files()[2].data.size());
    }
    if (GetFileAttributesA(last.c_str()) == INVALID_FILE_ATTRIBUTES) MoveFileA(away.c_str(), last.c_str());
  }
}

// A CD set: the launcher on the medium carries no files, its first disk all
// of the rest; with ForcePrompt every further disk is asked for even though
// it is there, and Cancel at the second one stops.
TEST(Extract, CdSetFromItsFirstDisk) {
  TempFolder folder("extract");
  std::string setup = folder / "setup.exe";
  std::vector<std::string> files = Pack(setup, Layout::CdSet);
  ASSERT_GE(files.size(), 4u);
  EXPECT_EQ(files[1], setup + ".001");
  TGFileInfo medium(setup);
  EXPECT_TRUE(medium.SpanCd());
  EXPECT_EQ(medium.AgentExeName(), "agent.exe");

  struct Case {
    const char* what;
    bool forcePrompt;
    std::vector<bool> answers;
    size_t prompts;
    const char* runEntry;
  } cases[] = {
      {"all disks present", false, {}, 0, "Engine.exe* /S"},
      {"every disk asked for", true, std::vector<bool>(files.size(), true), files.size() - 2, "Engine.exe* /S"},
      {"Cancel at the second question", true, {true, false}, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string target = folder / "cd" + std::to_string(&c - cases);
    PromptHost host;
    host.answers = c.answers;
    ExtractResult result = ExtractWith(setup + ".001", target, host, c.forcePrompt);
    EXPECT_TRUE(result.ChecksumOk);
    EXPECT_EQ(result.RunEntry, c.runEntry);
    EXPECT_EQ(host.prompts.size(), c.prompts);
    if (*c.runEntry) ExpectAllFiles(target);
    // The agent copy comes from disk 1, the .001 file.
    EXPECT_TRUE(TGFileInfo(target + "\\agent.exe").IsAgent());
  }
}

// The Unix path of a Windows one, from Wine's own export; "" elsewhere.
std::string UnixPathOf(const std::string& path) {
  using Query = char*(CDECL*)(const wchar_t*);
  auto query = reinterpret_cast<Query>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (!query) return "";
  std::wstring wide(path.begin(), path.end());
  char* unix = query(wide.c_str());
  std::string result = unix ? unix : "";
  if (unix) HeapFree(GetProcessHeap(), 0, unix);
  return result;
}

// A Unix symbolic link, which Wine shows as a reparse point (its own
// CreateSymbolicLink makes none): made by the system's ln, which Wine runs.
bool PlantUnixLink(const std::string& link, const std::string& target) {
  std::string command = "Z:\\bin\\ln -s \"" + UnixPathOf(target) + "\" \"" + UnixPathOf(link) + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA("Z:\\bin\\ln", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // Wine hands back no handle that waits for a Unix program: look for its work.
  for (int tries = 0; tries < 200; ++tries) {
    if (GetFileAttributesA(link.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    Sleep(50);
  }
  return false;
}

// A file planted where the engine goes keeps its bytes and is not the program
// to start; a folder link planted where a folder goes leads nowhere.
TEST(Extract, NeverWritesThroughPlantedFilesOrFolderLinks) {
  TempFolder folder("planted");
  std::string setup = folder / "setup.exe", target = folder / "work", elsewhere = folder / "elsewhere";
  Pack(setup, Layout::OneFile);
  ASSERT_TRUE(CreateDirectoryA(target.c_str(), nullptr) && CreateDirectoryA(elsewhere.c_str(), nullptr));
  ASSERT_TRUE(test::WriteWholeFile(target + "\\Engine.exe", "PLANTED"));
  ASSERT_TRUE(PlantUnixLink(target + "\\data", elsewhere));
  ASSERT_TRUE(GetFileAttributesA((target + "\\data").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);

  PromptHost host;
  ResetSaveFailures();
  ExtractResult result = ExtractWith(setup, target, host);
  EXPECT_EQ(ReadWholeFile(target + "\\Engine.exe"), "PLANTED");
  EXPECT_EQ(result.RunEntry, "");
  EXPECT_EQ(result.RunPath, "");
  EXPECT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(GetFileAttributesA((elsewhere + "\\noise.bin").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesA((elsewhere + "\\deep").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(ReadWholeFile(target + "\\empty.txt").empty());
  EXPECT_NE(GetFileAttributesA((target + "\\empty.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  DeleteFileA((target + "\\data").c_str());  // the link itself, before the folder goes
}

}  // namespace
}  // namespace vk
