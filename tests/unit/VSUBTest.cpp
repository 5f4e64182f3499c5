/*
 * Checks SUB, a string list whose first character is its separator and where each item ends at the
 * next separator, so "|a|b|" holds a and b. A list is well formed only when it ends with that
 * separator, and a NUL ends the list early. Readers treat a malformed list as empty, and
 * DeleteItem and ReverseItems return it unchanged. Builders pick a separator that occurs in no
 * item, in a fixed order starting with "|", and re-separate an existing list when new text holds
 * its separator. The cases cover counting and reading items, key=value lookup, searching,
 * building, and reordering or cleaning lists.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/VSUB.h"

namespace vk {
namespace {

using namespace std::string_literals;

// "|a" has no closing separator, so it holds nothing; "||" holds one empty item; "a|b|" takes 'a'
// as its separator and does not end with it.
TEST(VSUB, CountsItemsOfWellFormedListsOnly) {
  struct Case {
    std::string list;
    int count;
  } cases[] = {
      {"", 0},     {"|", 0},       {"|a", 0},        {"|a|", 1},       {"||", 1},
      {"|a|b|", 2}, {"|a||b|", 3}, {"*x*y*z*", 3},   {"\x01k=v\x01", 1}, {"a|b|", 0},
      {"\0"s, 0},  {"|a|\0b|"s, 1},  // a NUL ends the list
  };
  for (const Case& c : cases) EXPECT_EQ(SUB::Count(c.list), c.count) << c.list;
}

TEST(VSUB, ItemGivesDefaultForMissingAndEmptyItems) {
  struct Case {
    std::string list;
    int index;
    std::string expected;
  } cases[] = {
      {"|a||c|", 0, "a"},  {"|a||c|", 1, "x"},  // empty item: the default
      {"|a||c|", 2, "c"},  {"|a||c|", 3, "x"},  {"|a|b|", -1, "b"}, {"|a|b|", -2, "x"},
      {"|a|b", 0, "a"},    {"|a|b", 1, "x"},    // text after the last separator is no item
      {"|a|b", -1, "x"},   {"|", 0, "x"},       {"", 0, "x"},       {"||", -1, "x"},
      {"|a|\0b|"s, 1, "x"}, {"~k=v~p|q~", 1, "p|q"},
  };
  // A negative index counts from the end, -1 being the last item. An index out of range, an empty
  // item and a malformed list all give the default "x". With "~" as separator, "|" is ordinary
  // text inside "p|q".
  for (const Case& c : cases) EXPECT_EQ(SUB::Item(c.list, c.index, "x"), c.expected) << c.list << " " << c.index;
}

TEST(VSUB, ItemInt64ReadsDecimalOnly) {
  struct Case {
    std::string list;
    int64_t expected;
  } cases[] = {
      {"|42|", 42},
      {"|-7|", -7},
      {"|9223372036854775807|", 9223372036854775807},
      {"|9223372036854775808|", -1},  // does not fit
      {"|$10|", -1},
      {"|0x10|", -1},
      {"|12a|", -1},
      {"||", -1},
      {"|a", -1},
  };
  // Only decimal text with an optional minus sign is read. A value past the 64-bit range, "$" or
  // "0x" forms, trailing letters, an empty item and a malformed list all give the default -1.
  for (const Case& c : cases) EXPECT_EQ(SUB::ItemInt64(c.list, 0, -1), c.expected) << c.list;
}

TEST(VSUB, ValueFindsKeysAtItemStart) {
  // Separated by byte 0x01; "FontName" has a space before its "=", and "Title" holds a second "=".
  const std::string section = "\x01" "FontName =Tahoma\x01" "s10=ten\x01" "Empty=\x01" "Title=A=B\x01";
  struct Case {
    std::string key;
    bool caseInsensitive, removeAllSpaces;
    std::string expected;
  } cases[] = {
      {"FontName", false, true, "Tahoma"},
      {"fontname", true, true, "Tahoma"},
      {"fontname", false, true, "missing"},
      {"FontName", false, false, "Tahoma"},  // the first " =" run goes in any case
      {"s1", false, false, "missing"},       // the pattern includes the "="
      {"s10", false, false, "ten"},
      {"s10=", false, false, "ten"},         // "=" is not added twice
      {"Empty", false, false, "empty"},
      {"Title", false, false, "A=B"},
      {"ame", false, false, "missing"},     // only at the start of an item
      {"", false, false, "missing"},
  };
  // The pattern is the key plus "=", matched only at an item start, so "s1" misses "s10=" and
  // "ame" misses "FontName". The value is everything after the first "=", so Title gives "A=B". An
  // item that exists with an empty value gives the fifth argument, and a missing key gives the
  // sixth.
  for (const Case& c : cases)
    EXPECT_EQ(SUB::Value(section, c.key, c.caseInsensitive, c.removeAllSpaces, "empty", "missing"), c.expected)
        << c.key;
}

TEST(VSUB, ValueSpaceRemoval) {
  // Without removeAllSpaces only the first run before "=" goes.
  const std::string list = "|a  =1|b  =2|";
  EXPECT_EQ(SUB::Value(list, "a", false, false, "", "-"), "1");
  // The removed run is the first in the whole list, the one belonging to a, so b keeps its spaces
  // and is not found.
  EXPECT_EQ(SUB::Value(list, "b", false, false, "", "-"), "-");
  EXPECT_EQ(SUB::Value(list, "b", false, true, "", "-"), "2");
  // The key "=" gets its own "=", so the pattern is "==" and the value is "x".
  EXPECT_EQ(SUB::Value("|==x|", "=", false, false, "", "-"), "x");  // the key "=" gets its own "="
  for (const std::string& malformed : {""s, "|"s, "||"s, "|a=1"s, "|a=1\0|"s})
    EXPECT_EQ(SUB::Value(malformed, "a", false, false, "", "-"), "-") << malformed;
}

TEST(VSUB, IndexOfComparesIgnoringCase) {
  struct Case {
    std::string list, item;
    bool prefix;
    int expected;
  } cases[] = {
      {"|a|b|c|", "b", false, 1},     {"|a|b|c|", "B", false, 1},  {"|a|b|c|", "d", false, -1},
      {"  |a|b|  ", "b", false, 1},   {"|a|b|", " b ", false, 1},  // untrimmed first, then trimmed
      {"|a| b |", " b ", false, 1},   {"|abc|b|", "b", false, 1},  {"|abc|b|", "ab", true, 0},
      {"|x|abc|", "AB", true, 1},     {"|a||c|", "", false, 1},    {"", "a", false, -1},
  };
  // Matching ignores case; prefix mode lets "ab" match "abc", while a plain search skips "abc" for
  // the exact "b" at index 1. An empty item is found by an empty search.
  for (const Case& c : cases) EXPECT_EQ(SUB::IndexOf(c.list, c.item, -1, c.prefix), c.expected) << c.list;
  // The third argument is what a miss returns.
  EXPECT_EQ(SUB::IndexOf("|a|", "z", 99), 99);
}

TEST(VSUB, Contains) {
  struct Case {
    std::string list, item;
    bool trim, caseInsensitive, expected;
  } cases[] = {
      {"|a|b|", "b", false, false, true},   {"|a|b|", "B", false, false, false},
      {"|a|b|", "B", false, true, true},    {"|a|b|", " b", false, false, false},
      {"|a|b|", " b", true, false, true},   {" |a|b| ", "a", true, false, true},
      {"|a|b|", "", false, false, false},   {"", "a", true, true, false},
      {"|ab|", "a", false, false, false},
  };
  // Without trim, " b" misses "b"; without caseInsensitive, "B" misses. An empty search item and
  // part of an item never match.
  for (const Case& c : cases)
    EXPECT_EQ(SUB::Contains(c.list, c.item, c.trim, c.caseInsensitive), c.expected) << c.list << " " << c.item;
}

TEST(VSUB, KeysValuesAndZip) {
  const std::string list = "\x01 k1 = v1 \x01k2=v2=x\x01noeq\x01";
  // Each item splits at its first "=", so "v2=x" stays whole, and an item with no "=" gives an
  // empty key and an empty value. The trim flag strips spaces around both parts.
  EXPECT_EQ(SUB::Keys(list, false), "| k1 |k2||");
  EXPECT_EQ(SUB::Keys(list, true), "|k1|k2||");
  EXPECT_EQ(SUB::Values(list, false), "| v1 |v2=x||");
  EXPECT_EQ(SUB::Values(list, true), "|v1|v2=x||");
  std::string keys, values;
  SUB::SplitKeysValues(list, keys, values);
  EXPECT_EQ(keys, "| k1 |k2||");
  EXPECT_EQ(values, "| v1 |v2=x||");
  EXPECT_EQ(SUB::Keys("|a|b", false), "");  // malformed counts as empty

  // Pairs are made by position and stop at the shorter list, so "c" has no partner and is dropped.
  // With the last argument true, pairs with an empty key are left out, as the next two lines show.
  EXPECT_EQ(SUB::ZipKeysValues("|a|b|c|", "|1|2|", false), "|a=1|b=2|");
  EXPECT_EQ(SUB::ZipKeysValues("|a|b|||", "|1|2|3||", false), "|a=1|b=2|=3|=|");
  EXPECT_EQ(SUB::ZipKeysValues("|a|b|||", "|1|2|3||", true), "|a=1|b=2|");
  EXPECT_EQ(SUB::ZipKeysValues("|a|", "|x|y|", false), "|a=x|");
  EXPECT_EQ(SUB::ZipKeysValues("|a|b|", "", false), "");
  EXPECT_EQ(SUB::ZipKeysValues("|p|q|", "|1|", false), "|p=1|");
  EXPECT_EQ(SUB::ZipKeysValues("|a|", "|x|y|z|", false), "|a=x|");
  EXPECT_EQ(SUB::ZipKeysValues("|a|", "|1*2|", false), "|a=1*2|");
  // "|" occurs in "a|b", so the new list uses "*".
  EXPECT_EQ(SUB::ZipKeysValues("*a|b*", "*1*", false), "*a|b=1*");  // new list, first free separator
}

TEST(VSUB, DeleteAndSetItem) {
  struct Case {
    std::string list;
    int index;
    std::string expected;
  } deletes[] = {
      {"|a|b|c|", 1, "|a|c|"}, {"|a|b|c|", 0, "|b|c|"}, {"|a|b|c|", 2, "|a|b|"},
      {"|a|b|c|", 3, "|a|b|c|"}, {"|a|b|c|", -1, "|a|b|c|"}, {"|a|", 0, "|"},
      {"|a", 0, "|a"},  // malformed: unchanged
  };
  // A negative or too-large index leaves the list as it is; removing the only item leaves the
  // empty list "|".
  for (const Case& c : deletes) EXPECT_EQ(SUB::DeleteItem(c.list, c.index), c.expected) << c.list;

  struct SetCase {
    std::string list;
    int index;
    std::string text, expected;
  } sets[] = {
      {"|a|b|", 1, "z", "|a|z|"},
      {"|a|b|", 3, "z", "|a|b||z|"},  // grows with empty items
      {"|a|b|", 0, "x|y", "*x|y*b*"},  // a new separator when the text holds the old one
      {"~a~", 0, "|", "~|~"},
      {"", 0, "a", "|a|"},
      {"*", 1, "a", "**a*"},
      {"|a", 1, "b", "||b|"},  // malformed: taken as empty
      {"|a|b|", -1, "z", "|a|b|"},
      {"|a|", 0, "x\0y"s, "|x|"},  // a NUL would end the list early
  };
  // Setting past the end pads with empty items: index 3 in a two-item list gives "|a|b||z|". Text
  // holding the current separator switches the whole list to the next free one, "*". A negative
  // index changes nothing, and text after a NUL is dropped.
  for (const SetCase& c : sets) EXPECT_EQ(SUB::SetItem(c.list, c.index, c.text), c.expected) << c.list;
}

TEST(VSUB, Builders) {
  const std::vector<std::string> items = {"a", "B", "c", " b ", "", "a"};
  // The second argument is the last index taken, inclusive, and is clamped to the array; -1 gives
  // "". With the unique flag, empty items are dropped, and so are items equal to an earlier one
  // when case and surrounding spaces are ignored, so " b " goes because of "B".
  EXPECT_EQ(SUB::FromArray(items, 5, false), "|a|B|c| b ||a|");
  EXPECT_EQ(SUB::FromArray(items, 5, true), "|a|B|c|");
  EXPECT_EQ(SUB::FromArray(items, 1, false), "|a|B|");
  EXPECT_EQ(SUB::FromArray(items, 99, false), "|a|B|c| b ||a|");
  EXPECT_EQ(SUB::FromArray(items, -1, false), "");
  EXPECT_EQ(SUB::FromArray({}, 0, false), "");
  // "|", "*" and "~" all occur in the items, so "^" is used.
  EXPECT_EQ(SUB::FromArray({"a|b", "c*", "~"}, 2, false), "^a|b^c*^~^");
  // Every usual separator in use: another byte that occurs in no item serves.
  EXPECT_EQ(SUB::FromArray({"|*~^!@#$&\xFF", "x"}, 1, false), "\x01|*~^!@#$&\xFF\x01x\x01");

  EXPECT_EQ(SUB::AppendItems("|a|b|", {"c", "d"}, 1, false), "|a|b|c|d|");
  EXPECT_EQ(SUB::AppendItems("|a|b|", {"c", "d"}, 0, false), "|a|b|c|");
  // The comparison trims while the kept text does not: " c" stays, then "c" is a duplicate of it,
  // "A" repeats "a", and "" is dropped.
  EXPECT_EQ(SUB::AppendItems("|a|b|", {"A", " c", "c", ""}, 3, true), "|a|b| c|");
  EXPECT_EQ(SUB::AppendItems("|a|b|", {"x|y"}, 0, false), "*a*b*x|y*");
  EXPECT_EQ(SUB::AppendItems("", {"x", "y"}, 1, false), "|x|y|");
  // The malformed "|a" counts as empty, so only the new item remains.
  EXPECT_EQ(SUB::AppendItems("|a", {"x"}, 0, false), "|x|");
}

TEST(VSUB, ReorderingAndCleaning) {
  // Empty items keep their places in the reversed order; a malformed list comes back unchanged.
  EXPECT_EQ(SUB::ReverseItems("|a|b||c|"), "|c||b|a|");
  EXPECT_EQ(SUB::ReverseItems("|a|b"), "|a|b");

  // Duplicates are matched ignoring case and surrounding spaces, and the first spelling is kept;
  // items named in the second list may repeat.
  EXPECT_EQ(SUB::Union("|a|B|| b|A|c|a|", ""), "|a|B|c|");
  EXPECT_EQ(SUB::Union("|a|-|b|-|a|", "|-|"), "|a|-|b|-|");  // repeatable items stay every time
  EXPECT_EQ(SUB::Union("~x~X~", ""), "~x~");

  struct Case {
    std::string list;
    bool atEnd, atStart;
    std::string expected;
  } trims[] = {
      {"|||a||b|||", true, false, "|||a||b|"},
      {"|||a||b|||", false, true, "|a||b|||"},
      {"|||a||b|||", true, true, "|a||b|"},
      {"|||a||b|||", false, false, "|||a||b|||"},
      {"||||", true, true, ""},
      {"|", true, true, ""},
  };
  // Removing every empty item leaves "" rather than "|".
  for (const Case& c : trims) EXPECT_EQ(SUB::TrimEmpty(c.list, c.atEnd, c.atStart), c.expected) << c.list;

  // Re-separates with the first candidate absent from every item. "|" holds no items and gives "",
  // while "||" holds one empty item and stays as it is.
  EXPECT_EQ(SUB::ChooseSeparator("\x01" "a\x01" "b\x01"), "|a|b|");
  EXPECT_EQ(SUB::ChooseSeparator("\x01" "a|\x01" "b*\x01"), "~a|~b*~");
  EXPECT_EQ(SUB::ChooseSeparator("|"), "");
  EXPECT_EQ(SUB::ChooseSeparator("||"), "||");
  EXPECT_EQ(SUB::ChangeSeparator("|a|b|", '*'), "*a*b*");
  EXPECT_EQ(SUB::ChangeSeparator("", '*'), "");
}

}  // namespace
}  // namespace vk
