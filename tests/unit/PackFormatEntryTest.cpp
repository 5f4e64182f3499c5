// The file entry codec and the entry-name rule that the packer and the
// extractor share.
#include <gtest/gtest.h>

#include <cstring>

#include "package/PackFormatEntry.h"

namespace vk {
namespace {

using namespace std::string_literals;

// The length word is a little-endian 32-bit count: a compressed entry keeps its size as is and a
// stored one keeps it negated, so 5 stored becomes -5 (FB FF FF FF) and kMaxEntryBytes stored
// becomes 01 00 00 80.
TEST(PackFormatEntry, LengthWordsRoundTrip) {
  struct Case {
    int64_t size;
    bool compressed;
    const char* bytes;
  } cases[] = {
      {5, true, "\x05\x00\x00\x00"},      {5, false, "\xFB\xFF\xFF\xFF"},
      {0, false, "\x00\x00\x00\x00"},     {kMaxEntryBytes, false, "\x01\x00\x00\x80"},
      {kMaxEntryBytes, true, "\xFF\xFF\xFF\x7F"},
  };
  for (const Case& c : cases) {
    std::string word = EntryLengthWord(c.size, c.compressed);
    EXPECT_EQ(word, std::string(c.bytes, 4)) << c.size;
    unsigned char raw[4];
    std::memcpy(raw, word.data(), 4);
    EntryLength length = DecodeEntryLength(raw);
    EXPECT_EQ(length.size, c.size);
    // A zero word cannot tell compressed from stored, so an empty entry always decodes as not
    // compressed, whatever the encoder was asked.
    EXPECT_EQ(length.compressed, c.compressed && c.size > 0);
  }
  // Negating INT32_MIN does not fit 32 bits, so the decoder must widen before negating; the stored
  // size comes out as 2^31, which is why the size is int64_t.
  const unsigned char lowest[4] = {0x00, 0x00, 0x00, 0x80};  // INT32_MIN: 2 GiB stored
  EXPECT_EQ(DecodeEntryLength(lowest).size, int64_t{1} << 31);
}

TEST(PackFormatEntry, HeadersRoundTripAndRefuseWhatTheyCannotHold) {
  std::string text;
  ASSERT_TRUE(EntryHeaderText("Engine.exe* /S", 0x5A8C6B21, text));
  // The DOS time is written in decimal (0x5A8C6B21 is 1519151905), and the run marker with its
  // parameters stays inside the name item, to be split off only when parsed.
  EXPECT_EQ(text, "|Engine.exe* /S|1519151905|");
  EntryHeader header;
  EXPECT_EQ(ParseEntryHeader(text, header), "");
  EXPECT_EQ(header.path, "Engine.exe");
  EXPECT_TRUE(header.run);
  EXPECT_EQ(header.params, " /S");
  EXPECT_EQ(header.dosTime, 0x5A8C6B21u);
  EXPECT_EQ(header.NameItem(), "Engine.exe* /S");

  // A bar would end the name item early and a NUL would cut the name, so both are refused rather
  // than written.
  EXPECT_FALSE(EntryHeaderText("a|b", 0, text));
  EXPECT_FALSE(EntryHeaderText("a\0b"s, 0, text));
  // The limit covers the whole header text, so the bars and the time count too; a name 20 bytes
  // under kMaxEntryHeaderSize still fits with a zero time.
  EXPECT_FALSE(EntryHeaderText(std::string(kMaxEntryHeaderSize, 'n'), 0, text));
  EXPECT_TRUE(EntryHeaderText(std::string(kMaxEntryHeaderSize - 20, 'n'), 0, text));

  struct Case {
    std::string text;
    const char* fault;  // "" when the header reads
    std::string path;
    bool run;
    uint32_t dosTime;
  } cases[] = {
      {"|a\\b.txt|7|", "", "a\\b.txt", false, 7},
      {"|a.txt|not a date|", "", "a.txt", false, 0},
      {"|a.txt|", "", "a.txt", false, 0},
      {"|x*|1|*|", "", "x", true, 1},  // only the name item carries the run marker
      {"", "without a header", "", false, 0},
      {"a.txt", "not a |name|date| list", "", false, 0},
      {"|a.txt", "not a |name|date| list", "", false, 0},
      {"||5|", "without a name", "", false, 0},
  };
  // One header is reused across the cases, so the empty path, false run and zero time expected
  // after each fault show that a failed parse still resets these fields.
  for (const Case& c : cases) {
    std::string fault = ParseEntryHeader(c.text, header);
    if (*c.fault == '\0') {
      EXPECT_EQ(fault, "") << c.text;
    } else {
      // Faults are matched by a fragment of their text, not by the whole message.
      EXPECT_NE(fault.find(c.fault), std::string::npos) << c.text << ": " << fault;
    }
    EXPECT_EQ(header.path, c.path) << c.text;
    EXPECT_EQ(header.run, c.run) << c.text;
    EXPECT_EQ(header.dosTime, c.dosTime) << c.text;
  }
}

// Device names match only a whole path part up to its first dot, so CONFIG.SYS, console.txt, com10
// and COMx pass; leading dots or inner blanks pass as long as no part ends in a dot or blank.
TEST(PackFormatEntry, EntryNameRule) {
  for (const char* good : {"a.txt", "data\\readme.txt", "x/y/z", "..a", ". a", "a b.txt", "CONFIG.SYS",
                           "console.txt", "com10", "LPT", "aux_file", "COM", "sub\\COMx.txt", "caf\xE9.txt",
                           "COM\xB4"})
    EXPECT_EQ(CheckEntryName(good), EntryNameFault::None) << good;

  using F = EntryNameFault;
  struct Case {
    std::string name;
    EntryNameFault fault;
  } cases[] = {
      {"", F::Empty},
      {"\\a", F::Absolute},          {"/a", F::Absolute},
      {"C:a", F::Colon},             {"a:b", F::Colon},             {"file.txt:stream", F::Colon},
      {"\x01..\\evil.exe", F::ControlByte},                         {"a\tb", F::ControlByte},
      {"q?m", F::ReservedChar},      {"lt<x", F::ReservedChar},     {"gt>x", F::ReservedChar},
      {"quo\"te", F::ReservedChar},  {"a*b", F::ReservedChar},      {"a|b", F::ReservedChar},
      {"a\\\\b", F::EmptyPart},      {"a\\", F::EmptyPart},         {"a//b", F::EmptyPart},
      {"..", F::DotOrBlankEnd},      {"..\\a", F::DotOrBlankEnd},   {"a\\..\\b", F::DotOrBlankEnd},
      {"a/../b", F::DotOrBlankEnd},  {"...", F::DotOrBlankEnd},     {"a\\. .\\b", F::DotOrBlankEnd},
      {".\\a", F::DotOrBlankEnd},    {"t.", F::DotOrBlankEnd},      {"Engine.exe ", F::DotOrBlankEnd},
      {"Engine.exe.", F::DotOrBlankEnd},                            {"dir \\a", F::DotOrBlankEnd},
      {"CON", F::DeviceName},        {"sub\\nul.txt", F::DeviceName}, {"com1", F::DeviceName},
      {"COM0", F::DeviceName},       {"lpt0.log", F::DeviceName},   {"LPT9.log", F::DeviceName},
      {"Aux .x", F::DeviceName},     {"prn\\a", F::DeviceName},     {"conin$", F::DeviceName},
      {"CONOUT$.txt", F::DeviceName}, {"COM\xB9", F::DeviceName},   {"lpt\xB2.txt", F::DeviceName},
      {"LPT\xB3", F::DeviceName},
  };
  // Where a name breaks several rules, the earlier check decides: the control byte wins over the
  // .. part after it, and the colon in C:a wins over any other reading of the name.
  for (const Case& c : cases) {
    EXPECT_EQ(CheckEntryName(c.name), c.fault) << c.name;
    // Every fault must also fail the yes-or-no form and have a message that is not empty.
    EXPECT_FALSE(IsSafeEntryName(c.name)) << c.name;
    EXPECT_NE(*EntryNameFaultText(c.fault), '\0');
  }
}

}  // namespace
}  // namespace vk
