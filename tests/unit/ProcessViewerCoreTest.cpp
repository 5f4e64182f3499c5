/*
 * Tests the helpers behind process lookup: comparing and cleaning names, and matching an
 * executable against a process's names. It also covers reading a process id from task-list CSV
 * text or from a bar-framed name=pid list, and picking a lookup method from three family flags.
 * The short-path lookup is handed in as a function.
 */
#include <gtest/gtest.h>

#include <map>

#include "system/ProcessViewerCore.h"

namespace vk {
namespace {

// SameName trims outer blanks and ignores case but keeps inner blanks. A name that is empty after
// trimming matches nothing, not even another empty one.
TEST(ProcessViewerCore, SameNameIgnoresBlanksAndCaseButNeverMatchesEmpty) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"Product.exe", "product.EXE", true},
      {"  Product.exe ", "Product.exe", true},
      {"C:\\Apps\\Product.exe", "c:\\apps\\product.exe", true},
      {"Product.exe", "Product.ex", false},
      {"Product.exe", "Product .exe", false},
      {"", "", false},
      {"  ", "", false},
      {"*XX*", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(SameName(c.a, c.b), c.same) << c.a << " / " << c.b;
}

TEST(ProcessViewerCore, NamesHandedInByCallers) {
  EXPECT_EQ(CleanExeName("  \"C:\\Program Files\\Product.exe\"  "), "C:\\Program Files\\Product.exe");
  // Outer blanks and quotes are stripped, including a doubled opening quote.
  EXPECT_EQ(CleanExeName("\"\"Product.exe\""), "Product.exe");
}

// With fullPathOnly the full path must match, case aside; otherwise the base name is enough. A
// short form equal to the process's own short form also matches, and a process whose names are all
// empty matches nothing.
TEST(ProcessViewerCore, ProcessRunsExeByFullPathBaseNameOrShortForm) {
  ProcessNames product{"C:\\Program Files\\Maker\\Product.exe", "Product.exe", "C:\\PROGRA~1\\Maker\\Product.exe"};
  ProcessNames unreadable{};
  struct Case {
    const char* exeName;
    const char* exeShort;
    const ProcessNames* process;
    bool fullPathOnly;
    bool runs;
  } cases[] = {
      {"C:\\Program Files\\Maker\\Product.exe", "*XX*", &product, true, true},
      {"c:\\program files\\maker\\PRODUCT.EXE", "*XX*", &product, true, true},
      {"Product.exe", "*XX*", &product, false, true},
      {"Product.exe", "*XX*", &product, true, false},  // the bare name does not count
      {"D:\\Other\\Product.exe", "*XX*", &product, true, false},
      {"D:\\Other\\Product.exe", "*XX*", &product, false, false},
      // Named by its short form, or through another spelling with the same short form.
      {"C:\\PROGRA~1\\Maker\\Product.exe", "C:\\PROGRA~1\\Maker\\Product.exe", &product, true, true},
      // A missing file's placeholder never meets a process without a short form.
      {"D:\\Gone.exe", "*XX*", &unreadable, false, false},
      {"", "*XX*", &unreadable, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProcessRunsExe(c.exeName, c.exeShort, *c.process, c.fullPathOnly), c.runs)
        << c.exeName << " fullPathOnly=" << c.fullPathOnly;
  }
}

// The lines give a header, an idle entry with id 0, a line with a non-numeric id, two spellings of
// one name, and a name with a space.
const char kTaskList[] =
    "\r\n\"Image Name\",\"PID\",\"Session Name\",\"Session#\",\"Mem Usage\"\r\n"
    "\"System Idle Process\",\"0\",\"Services\",\"0\",\"8 K\"\r\n"
    "\"svchost.exe\",\"804\",\"Services\",\"0\",\"12,345 K\"\r\n"
    "\"Product.exe\",\"abc\",\"Console\",\"1\",\"1 K\"\r\n"
    "\"Product.exe\",\"4120\",\"Console\",\"1\",\"20,480 K\"\r\n"
    "\"product.exe\",\"5000\",\"Console\",\"1\",\"20,480 K\"\r\n"
    "\"Agent X.exe\",\"77\",\"Console\",\"1\",\"2 K\"\r\n\r\n";

// Names are compared as in SameName, and the first matching line with a usable non-zero id wins,
// so "abc" is skipped and 4120 beats 5000. Text without a header or final line end still parses,
// empty leading fields are passed over, and a line with no id field gives 0.
TEST(ProcessViewerCore, TaskListOutputGivesTheFirstUsableId) {
  struct Case {
    const char* output;
    const char* fileName;
    ProcessId pid;
  } cases[] = {
      {kTaskList, "svchost.exe", 804},
      {kTaskList, "PRODUCT.EXE", 4120},  // the line with a broken id is passed over
      {kTaskList, " Agent X.exe ", 77},
      {kTaskList, "System Idle Process", 0},  // id 0 is no process
      {kTaskList, "Image Name", 0},           // the header gives no id
      {kTaskList, "Missing.exe", 0},
      {kTaskList, "", 0},
      {"", "Product.exe", 0},
      {"\"Product.exe\",\"12\"", "Product.exe", 12},  // no header, no line end
      {"\"Product.exe\",\"12\"\n\"Other.exe\",\"13\"\n", "Other.exe", 13},
      {",,\"Product.exe\",\"12\",,", "Product.exe", 12},
      {"\"Product.exe\"", "Product.exe", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PidFromTaskListOutput(c.output, c.fileName), c.pid) << "[" << c.fileName << "] in " << c.output;
  }
}

// Maps two known long names to short forms and gives an empty string for any other, so the
// short-form case depends on nothing outside the test.
std::string FakeShortPath(std::string_view path) {
  static const std::map<std::string, std::string, std::less<>> shortForms = {
      {"Long Product Name.exe", "LONGPR~1.EXE"},
      {"C:\\Apps\\Long Product Name.exe", "C:\\Apps\\LONGPR~1.EXE"},
  };
  auto found = shortForms.find(path);
  return found == shortForms.end() ? "" : found->second;
}

// Entries are read from the last back, so the later product.exe with 200 wins, and the id is split
// off at the last '=', keeping "Helper=Tool.exe" whole. When no name matches, each entry's short
// form from the lookup function is compared with keyShort, which finds 300.
TEST(ProcessViewerCore, NameListIsSearchedFromItsLastEntry) {
  const char list[] = "|System Idle Process=0|Product.exe=100|Helper=Tool.exe=150|product.exe=200|"
                      "Long Product Name.exe=300|Broken.exe=x|";
  struct Case {
    const char* list;
    const char* key;
    const char* keyShort;
    ProcessId pid;
  } cases[] = {
      {list, "Product.exe", "*XX*", 200},  // the latest of the name
      {list, " PRODUCT.exe", "*XX*", 200},
      {list, "Helper=Tool.exe", "*XX*", 150},
      {list, "Other.exe", "LONGPR~1.EXE", 300},  // by the short form of its name
      {list, "Other.exe", "*XX*", 0},
      {list, "Broken.exe", "*XX*", 0},
      {list, "System Idle Process", "*XX*", 0},
      {list, "", "*XX*", 0},
      {"|", "Product.exe", "*XX*", 0},
      {"|Product.exe=7", "Product.exe", "*XX*", 0},  // not a list: no closing bar
      {"", "Product.exe", "*XX*", 0},
      {"*Product.exe=9*", "Product.exe", "*XX*", 9},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PidFromNameList(c.list, c.key, c.keyShort, FakeShortPath), c.pid) << c.key << " in " << c.list;
  }
}

TEST(ProcessViewerCore, MethodsByWindowsFamily) {
  // The flags are used as they stand. All false gives Snapshot. With the first flag set, the
  // main-window pid uses Modules unless the third flag is set, which gives TaskList.
  // NameListMethodFor gives Modules when the first two flags are set and Windows for the other
  // families tested.
  WindowsFamily nine{false, false, false}, xp{true, true, false}, seven{true, false, false}, ten{true, false, true};
  EXPECT_EQ(MainWindowPidMethod(nine), PidMethod::Snapshot);
  EXPECT_EQ(MainWindowPidMethod(xp), PidMethod::Modules);
  EXPECT_EQ(MainWindowPidMethod(seven), PidMethod::Modules);
  EXPECT_EQ(MainWindowPidMethod(ten), PidMethod::TaskList);
  EXPECT_EQ(RunningPidMethod(nine), PidMethod::Snapshot);
  EXPECT_EQ(RunningPidMethod(ten), PidMethod::NameList);
  EXPECT_EQ(NameListMethodFor(xp), NameListMethod::Modules);
  EXPECT_EQ(NameListMethodFor(seven), NameListMethod::Windows);
  EXPECT_EQ(NameListMethodFor(nine), NameListMethod::Windows);
}

}  // namespace
}  // namespace vk
