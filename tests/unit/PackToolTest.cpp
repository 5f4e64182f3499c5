// vorkit-pack: its settings, its listing, and (natively) the program itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "PackBuild.h"
#include "PackList.h"
#include "PackSettings.h"
#include "PackTestSupport.h"
#include "system/BinFile.h"

#ifdef VK_PACK_EXE
#include <sys/wait.h>
#endif

namespace vk {
namespace {

using namespace std::string_literals;
using test::TempDir;

// Every key of every section is set once. The values show the parser's rules: surrounding spaces
// are trimmed (" /X=1" gives "/X=1"), a quoted Token loses its quotes, the Store list is split on
// ';' with the spaces dropped, and yes, true, on and 1 all read as true.
TEST(PackSettings, ReadsEverySection) {
  const char* text = R"(; a comment
[Package]
Languages = lang.txt
Engine=bin/Setup.exe
EngineArgs= /X=1
Compression=ZLIB
Store=*.zip; *.cab
Level=6
Checksum=no
Signed=yes
CertificateBytes=64

[Flags]
ConfirmExtract=yes
SpanCd=1
ShowWindowWhileExtracting=true
AgentLog=on
WebInstaller=1
ConfirmDownload=1
CreateAgent=1
IsAgent=1

[Update]
Location=http://updates.example/
InfoFile=Product.info
AgentExeName=Agent.exe
Token=  "secret token"
HideSetup=1

[Download]
Location=http://dl.example/
FileName=setup.exe
AlwaysDownload=1
Token=dl
Size=1048576
)";
  PackSettings s;
  std::string error;
  // An ASSERT stops here on failure, so the expectations below never read a half-filled struct,
  // and the parser's error text is printed.
  ASSERT_TRUE(ParsePackSettings(text, s, error)) << error;
  EXPECT_EQ(s.languagesFile, "lang.txt");
  EXPECT_EQ(s.engine, "bin/Setup.exe");
  EXPECT_TRUE(s.engineGiven);
  EXPECT_EQ(s.engineArgs, "/X=1");
  EXPECT_EQ(s.compression, Compression::Zlib);
  EXPECT_EQ(s.storePatterns, (std::vector<std::string>{"*.zip", "*.cab"}));
  EXPECT_EQ(s.level, 6);
  EXPECT_FALSE(s.checksum);
  EXPECT_TRUE(s.signedLayout);
  EXPECT_EQ(s.certificateBytes, 64);
  // Four of the [Flags] keys fold into the options bit mask, while WebInstaller, ConfirmDownload,
  // CreateAgent and IsAgent land in separate booleans.
  EXPECT_EQ(s.options, kOptConfirmExtract | kOptSpanCd | kOptShowWindowWhileExtracting | kOptAgentLog);
  EXPECT_TRUE(s.webInstaller && s.confirmDownload && s.createAgent && s.isAgent);
  EXPECT_EQ(s.update.location, "http://updates.example/");
  EXPECT_EQ(s.update.infoFile, "Product.info");
  EXPECT_EQ(s.update.agentExeName, "Agent.exe");
  EXPECT_EQ(s.update.token, "secret token");
  EXPECT_TRUE(s.update.hideSetup);
  // Reading a [Download] section is what sets hasDownloadList. Size is kept as the text it was
  // given, not converted to a number.
  EXPECT_TRUE(s.hasDownloadList);
  EXPECT_EQ(s.download.fileName, "setup.exe");
  EXPECT_TRUE(s.download.alwaysDownload);
  EXPECT_EQ(s.download.token, "dl");
  EXPECT_EQ(s.download.size, "1048576");

  // Empty text parses without error and leaves every field at its default, so these values are
  // what a settings file gets for keys it omits.
  PackSettings defaults;
  ASSERT_TRUE(ParsePackSettings("", defaults, error));
  EXPECT_FALSE(defaults.hasDownloadList);
  EXPECT_EQ(defaults.update.location, "http://");
  EXPECT_EQ(defaults.update.agentExeName, ".exe");
  EXPECT_EQ(defaults.engine, "Engine.exe");
}

TEST(PackSettings, RefusesWithTheLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"[Package]\nLevel=10\n", "line 2: bad value for Level: 10"},
      {"[Flags]\nAgentLog=maybe\n", "line 2: bad value for AgentLog: maybe"},
      {"[Package]\n\nColour=red\n", "line 3: unknown key Colour"},
      {"[Packages]\n", "line 1: unknown section [Packages]"},
      {"Level=1\n", "line 1: a key before the first section"},
      {"[Package]\nLevel\n", "line 2: expected key=value"},
      {"[Package\n", "line 1: a section line must read [Name]"},
      {"[Package]\nCompression=lzma\n", "line 2: bad value for Compression: lzma"},
  };
  // A fresh PackSettings and error string for each case keep one case's output from leaking into
  // the next.
  for (const Case& c : cases) {
    PackSettings s;
    std::string error;
    EXPECT_FALSE(ParsePackSettings(c.text, s, error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
}

// CRLF line ends are accepted and empty lines are skipped. Spaces around a key, its '=' and a
// section name are trimmed ("[ German ]" gives "German"), while a quoted value keeps its inner
// spaces.
TEST(PackSettings, LanguageFile) {
  std::vector<LanguageSection> sections;
  std::string error;
  ASSERT_TRUE(ParseLanguageText("[English]\r\ns0 = My Setup\r\nAttention=\"  spaced  \"\r\n\r\n[ German ]\r\ns0=Setup\r\n",
                                sections, error))
      << error;
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[0].name, "English");
  EXPECT_EQ(sections[0].values, (std::vector<std::pair<std::string, std::string>>{{"s0", "My Setup"},
                                                                                  {"Attention", "  spaced  "}}));
  EXPECT_EQ(sections[1].name, "German");

  // These are refused: a key before any section, a value holding a 0x01 byte (the byte the built
  // language block places between items), and a line without '='.
  const char* refused[] = {"s0=x\n", "[English]\ns0=a\x01" "b\n", "[English]\nnovalue\n"};
  for (const char* text : refused) {
    // Sections are cleared so the previous text's output cannot decide the result. The error text
    // is not checked here.
    sections.clear();
    EXPECT_FALSE(ParseLanguageText(text, sections, error)) << text;
  }
}

// The match covers the whole name and ignores case: "*" matches any run, including an empty one,
// '?' matches exactly one character, and a backslash is an ordinary character.
TEST(PackSettings, WildcardMatch) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.zip", "a.ZIP", true},   {"*.zip", "a.zip.txt", false}, {"a?c", "abc", true}, {"a?c", "ac", false},
      {"*", "", true},            {"*a*b", "xxaxxb", true},      {"*a*b", "xxaxxbc", false},
      {"data\\*", "data\\x.bin", true},
  };
  for (const Case& c : cases) EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(PackList, JsonStringEscapesEveryControlByte) {
  EXPECT_EQ(JsonString("\x02\x01" "a\"b\\c\n\x7F\xFF"), R"("\u0002\u0001a\"b\\c\u000A\u007F\u00FF")");
  // The string is built with ""s + '\0' because a plain literal would end at the NUL; the one
  // embedded NUL must still come out escaped.
  EXPECT_EQ(JsonString(""s + '\0'), R"("\u0000")");
}

// A setup folder and settings as an author has them.
struct SetupSource {
  TempDir dir;
  // The folder gets a 9-byte engine, a 4000-byte readme that compresses well, a zip under a
  // subfolder that Store=*.zip keeps uncompressed, a stub launcher and a two-language file.
  SetupSource() {
    std::filesystem::create_directories(dir.Root() / "files" / "data");
    test::WriteBytes(dir.Path("files/Engine.exe"), "MZ engine");
    test::WriteBytes(dir.Path("files/readme.txt"), std::string(4000, 'r'));
    test::WriteBytes(dir.Path("files/data/archive.zip"), std::string(4000, 'z'));
    test::WriteBytes(dir.Path("stub.exe"), test::StubImage());
    test::WriteBytes(dir.Path("lang.txt"), "[English]\ns0=Demo Setup\n[German]\ns0=Demo Installation\n");
    // There is no Engine key, so the default Engine.exe is packed, and EngineArgs is joined to its
    // entry name after a '*'.
    test::WriteBytes(dir.Path("settings.ini"),
                     "[Package]\nLanguages=lang.txt\nEngineArgs=/DEMO\nStore=*.zip\n"
                     "[Flags]\nIsAgent=1\nAgentLog=1\n[Update]\nToken=t-1\n[Download]\nFileName=web.exe\nToken=t-2\n");
  }
};

TEST(PackBuild, BuildsWhatTheListingShows) {
  SetupSource src;
  PackSettings settings;
  std::string error;
  ASSERT_TRUE(LoadPackSettings(src.dir.Path("settings.ini"), settings, error)) << error;
  std::vector<BuiltEntry> built;
  // The arguments are the launcher, the files folder and the output path; on success, built
  // receives the entries that were written.
  ASSERT_TRUE(BuildSetup({src.dir.Path("stub.exe"), src.dir.Path("files"), src.dir.Path("setup.exe")}, settings, built,
                         error))
      << error;

  PackageListing listing(src.dir.Path("setup.exe"));
  ASSERT_TRUE(ReadListing(listing, error)) << error;
  EXPECT_EQ(listing.damage, "");
  EXPECT_TRUE(listing.checksumOk);
  const TGFileInfo& info = listing.info;
  // Version 3 follows from the [Download] section, since only version 3 carries a download list.
  EXPECT_EQ(+info.Trailer.Version, 3);
  EXPECT_TRUE(info.IsAgent());
  EXPECT_TRUE(info.AgentLog());
  // The block holds the lang.txt sections in file order, each with its items.
  EXPECT_EQ(info.LanguageBlock,
            "\x02\x01" "English\x01s0=Demo Setup\x01\x02\x01" "German\x01s0=Demo Installation\x01\x02");
  EXPECT_EQ(info.UpdateToken(true), "t-1");
  EXPECT_EQ(info.DownloadToken(true), "t-2");
  EXPECT_EQ(info.DownloadFileName(), "web.exe");

  // The expected order puts the engine first, then the other files, with subfolders joined by a
  // backslash. dataSize is the original size: 9 bytes for the engine and 4000 for readme, even
  // though readme is stored compressed.
  struct Expected {
    const char* name;
    int64_t dataSize;
    bool compressed;
    const char* path;
  } expected[] = {
      {"Engine.exe*/DEMO", 9, false, "files/Engine.exe"},
      {"data\\archive.zip", 4000, false, "files/data/archive.zip"},  // stored by pattern
      {"readme.txt", 4000, true, "files/readme.txt"},
  };
  ASSERT_EQ(listing.entries.size(), std::size(expected));
  for (size_t i = 0; i < listing.entries.size(); ++i) {
    const FileEntry& e = listing.entries[i].entry;
    EXPECT_EQ(e.header.NameItem(), expected[i].name);
    EXPECT_EQ(e.dataSize, expected[i].dataSize) << expected[i].name;
    EXPECT_EQ(e.compressed, expected[i].compressed) << expected[i].name;
    // Each entry's DOS time must come from its source file, as read by FileDosTime.
    EXPECT_EQ(e.header.dosTime, FileDosTime(src.dir.Path(expected[i].path))) << expected[i].name;
  }

  std::string json = ListingJson(listing);
  EXPECT_NE(json.find(R"("language_block": "\u0002\u0001English\u0001s0=Demo Setup)"), std::string::npos);
  EXPECT_NE(json.find(R"("UpdateToken": "t-1")"), std::string::npos);
  EXPECT_NE(json.find(R"({"name": "Engine.exe*/DEMO", "path": "Engine.exe", "run": true, "params": "/DEMO", )"),
            std::string::npos);
  // The text listing indents each section name two spaces and its items four.
  std::string text = ListingText(listing);
  EXPECT_NE(text.find("  [German]\n    s0=Demo Installation\n"), std::string::npos);
}

TEST(PackBuild, RefusesAMissingEngineOrLauncher) {
  SetupSource src;
  PackSettings settings;
  std::string error;
  // The engine is given explicitly but is absent from the files folder, which gives the one
  // message checked here. The two later refusals, for a missing launcher and a missing folder,
  // check only the result.
  settings.engine = "Missing.exe";
  settings.engineGiven = true;
  std::vector<BuiltEntry> built;
  EXPECT_FALSE(BuildSetup({src.dir.Path("stub.exe"), src.dir.Path("files"), src.dir.Path("o.exe")}, settings, built, error));
  EXPECT_EQ(error, "the engine Missing.exe is not in the files folder");
  EXPECT_FALSE(BuildSetup({src.dir.Path("none.exe"), "", src.dir.Path("o.exe")}, PackSettings{}, built, error));
  EXPECT_FALSE(BuildSetup({src.dir.Path("stub.exe"), src.dir.Path("nofolder"), src.dir.Path("o.exe")}, PackSettings{},
                          built, error));
}

// Listing stops at damage and says where; it never reads outside the package.
TEST(PackList, StopsAtADamagedEntry) {
  TempDir dir;
  PackageLayout layout;
  // The default update list is set so the writer has the same second string that RawPackage uses.
  layout.updateList = "|http://|.info|.exe||0|";
  // a.txt is forced to zlib so the first entry is compressed; the corrupt-zlib and cut-short cases
  // damage exactly that entry.
  const std::vector<test::TestFile> files = {{"a.txt", std::string(3000, 'a'), Compression::Zlib},
                                             {"b.txt", "bbb", Compression::Store}};
  ASSERT_EQ(test::WritePackage(dir.Path("good.exe"), test::StubImage(), layout, files), "");
  TGFileInfo info(dir.Path("good.exe"));
  // first is where the first entry's 4-byte length word sits.
  const size_t first = info.Trailer.DataOffset;
  const std::string good = test::ReadBytes(dir.Path("good.exe"));

  // good is copied before the overwrite because replace changes the string in place.
  auto variant = [&](size_t at, const std::string& bytes) { return std::string(good).replace(at, bytes.size(), bytes); };
  struct Case {
    const char* what;
    std::string bytes;
    size_t listed;
    const char* damage;
  } cases[] = {
      {"intact", good, 2, ""},
      {"length past the trailer", variant(first, test::Le32(0x7FFFFFF0)), 0, "runs past the package end"},
      {"negative length past the trailer", variant(first, test::Le32(0x80000000)), 0, "runs past the package end"},
      {"corrupt zlib", variant(first + 4, "\x78\x9C\xFF\xFF\xFF"), 0, "corrupt compressed data"},
      {"zlib cut short", variant(first, test::Le32(6)), 0, "corrupt compressed data (zlib: buffer error)"},
  };
  // A damaged entry does not make ReadListing fail; listing stops before that entry and records
  // the reason in damage. The first entry is damaged in each damaged case, so none are listed.
  for (const Case& c : cases) {
    test::WriteBytes(dir.Path("f.exe"), c.bytes);
    PackageListing listing(dir.Path("f.exe"));
    std::string error;
    ASSERT_TRUE(ReadListing(listing, error)) << c.what << ": " << error;
    EXPECT_EQ(listing.entries.size(), c.listed) << c.what;
    if (*c.damage) EXPECT_NE(listing.damage.find(c.damage), std::string::npos) << c.what << ": " << listing.damage;
    else EXPECT_EQ(listing.damage, "") << c.what;
  }

  // Only a missing trailer, or a string length (0x10000 at the image end) that runs past the file,
  // makes ReadListing itself return false.
  struct Refused {
    const char* what;
    std::string bytes;
    const char* error;
  } refused[] = {
      {"no package", test::StubImage(), "is not a package"},
      {"string past the end", variant(test::StubImage().size(), test::Le32(0x10000)), "damaged package"},
  };
  for (const Refused& r : refused) {
    test::WriteBytes(dir.Path("f.exe"), r.bytes);
    PackageListing listing(dir.Path("f.exe"));
    std::string error;
    EXPECT_FALSE(ReadListing(listing, error)) << r.what;
    EXPECT_NE(error.find(r.error), std::string::npos) << r.what << ": " << error;
  }
}

#ifdef VK_PACK_EXE
// The built program, end to end.
struct PackerRun {
  int code;
  std::string out, err;
};

// stdout and stderr are redirected to files in the temp folder, and every path is quoted so spaces
// survive the shell. A process that did not exit normally reports code -1.
PackerRun RunPacker(const TempDir& dir, const std::string& args) {
  std::string command = std::string("\"") + VK_PACK_EXE + "\" " + args + " >\"" + dir.Path("out.txt") + "\" 2>\"" +
                        dir.Path("err.txt") + "\"";
  int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, test::ReadBytes(dir.Path("out.txt")),
          test::ReadBytes(dir.Path("err.txt"))};
}

TEST(PackTool, BuildsAndListsAsJson) {
  SetupSource src;
  auto q = [&](const char* name) { return "\"" + src.dir.Path(name) + "\""; };
  PackerRun build = RunPacker(src.dir, "build --stub " + q("stub.exe") + " --files " + q("files") + " --settings " +
                                     q("settings.ini") + " --out " + q("setup.exe"));
  ASSERT_EQ(build.code, 0) << build.err;

  PackerRun list = RunPacker(src.dir, "list --json " + q("setup.exe"));
  ASSERT_EQ(list.code, 0) << list.err;
  // TrailerSize 74 is kTrailerSize and FileCount counts the three packed files. IsAgent prints as
  // a number while AgentLog prints as a boolean.
  const char* fields[] = {
      R"("Version": 3,)",        R"("FileCount": 3,)",        R"("IsAgent": 1,)", R"("AgentLog": true,)",
      R"("TrailerSize": 74)",    R"("checksum_ok": true,)",   R"("UpdateToken": "t-1")",
      R"("DownloadToken": "t-2")", R"({"name": "German", "items": ["s0=Demo Installation"]})",
      R"({"name": "data\\archive.zip", "path": "data\\archive.zip", "run": false, )",  R"("compressed": false,)", R"("damage": null)",
  };
  for (const char* field : fields) EXPECT_NE(list.out.find(field), std::string::npos) << field << "\n" << list.out;

  PackerRun text = RunPacker(src.dir, "list " + q("setup.exe"));
  EXPECT_EQ(text.code, 0);
  EXPECT_NE(text.out.find("Engine.exe*/DEMO"), std::string::npos);
  EXPECT_EQ(RunPacker(src.dir, "--help").code, 0);
}

// Each failure writes exactly one line to stderr. Missing or bad inputs exit with 1, and usage
// errors (missing options, unknown command or option) exit with 2.
TEST(PackTool, BadInputGivesOneLineAndAnExitCode) {
  SetupSource src;
  test::WriteBytes(src.dir.Path("bad.ini"), "[Package]\nLevel=eleven\n");
  // cut.exe holds a length word of 0x10 and only 10 bytes after it, with no trailer, so it is
  // refused as not a package.
  test::WriteBytes(src.dir.Path("cut.exe"), test::StubImage() + "\x10\0\0\0"s + std::string(10, 'x'));
  auto q = [&](const char* name) { return "\"" + src.dir.Path(name) + "\""; };
  struct Case {
    std::string args;
    int code;
    const char* message;
  } cases[] = {
      {"list " + q("missing.exe"), 1, "cannot open"},
      {"list " + q("stub.exe"), 1, "is not a package"},
      {"list " + q("cut.exe"), 1, "is not a package"},
      {"build --stub " + q("stub.exe") + " --settings " + q("bad.ini") + " --out " + q("o.exe"), 1, "line 2: bad value"},
      {"build --stub " + q("missing.exe") + " --out " + q("o.exe"), 1, "cannot read the launcher"},
      {"build --out " + q("o.exe"), 2, "needs --stub and --out"},
      {"frobnicate", 2, "unknown command"},
      {"list --bogus x", 2, "unknown option --bogus"},
  };
  for (const Case& c : cases) {
    PackerRun run = RunPacker(src.dir, c.args);
    EXPECT_EQ(run.code, c.code) << c.args;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << ": " << run.err;
    // The first newline must be the last character, which allows only one line.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
  }
  // No failed build may leave an output file, not even the one whose settings fail to parse.
  EXPECT_FALSE(FileExists(src.dir.Path("o.exe")));
}
#endif

}  // namespace
}  // namespace vk
