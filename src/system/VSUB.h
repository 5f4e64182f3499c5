// List strings: small lists and key=value tables kept in one byte string whose
// first character is the separator and which ends with it (|a|b| holds a and b).
// All operations are class-level; none fails: missing items give the default,
// malformed lists count as empty. A NUL byte ends a list as it ends a C string,
// so builders cut the items they are given at a NUL.
//
// Lists built from scratch (Keys, Values, ZipKeysValues, FromArray,
// ChooseSeparator, and an editor whose new item holds the old separator) take
// the first of | * ~ ^ ! @ # $ & and 0xFF that occurs in no item; should all
// ten occur, the first other byte that occurs in none. Such a list without
// items is "". Editors that keep the separator leave the bare separator when
// the last item goes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

class SUB {
public:
  SUB() = delete;

  static int Count(std::string_view list);
  // Index -1 is the last item. An empty item gives def.
  static std::string Item(std::string_view list, int index, std::string_view def = "");
  // The item as a decimal integer (blanks before it and a sign allowed); def otherwise.
  static int64_t ItemInt64(std::string_view list, int index, int64_t def);
  // The text after d + key + "=" up to the next separator; spaces before "="
  // are dropped first (all of them, or only the first run).
  static std::string Value(std::string_view list, std::string_view key, bool caseInsensitive,
                           bool removeAllSpaces, std::string_view emptyDefault,
                           std::string_view missingDefault);
  // Ignores case and the list's surrounding blanks; the item is tried as given,
  // then trimmed. With prefixMatch the first item that begins with item.
  static int IndexOf(std::string_view list, std::string_view item, int notFound = -1,
                     bool prefixMatch = false);
  static bool Contains(std::string_view list, std::string_view item, bool trim, bool caseInsensitive);

  static std::string Keys(std::string_view list, bool trim);
  static std::string Values(std::string_view list, bool trim);
  static void SplitKeysValues(std::string_view list, std::string& keys, std::string& values);
  static std::string ZipKeysValues(std::string_view keys, std::string_view values, bool dropTrailingEmpty);
  // Unchanged for an index outside the list.
  static std::string DeleteItem(std::string_view list, int index);
  // Grows the list with empty items up to index; a malformed list counts as an
  // empty one separated by |. A negative index leaves the list unchanged.
  static std::string SetItem(std::string_view list, int index, std::string_view text);
  static std::string FromArray(const std::vector<std::string>& items, int lastIndex, bool distinct);
  // With distinct, new items already present (trimmed, ignoring case) and
  // empty ones are left out; the list's own items stay as they are.
  static std::string AppendItems(std::string_view list, const std::vector<std::string>& items,
                                 int lastIndex, bool distinct);
  static std::string ReverseItems(std::string_view list);
  // The non-empty items, each once (trimmed, ignoring case), except that items
  // of the list `repeatable` are taken every time.
  static std::string Union(std::string_view list, std::string_view repeatable);
  static std::string TrimEmpty(std::string_view list, bool atEnd, bool atStart);
  static std::string ChooseSeparator(std::string_view list);
  static std::string ChangeSeparator(std::string_view list, char separator);
};

}  // namespace vk
