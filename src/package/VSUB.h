// List strings: small lists and key=value tables kept in one byte string whose
// first character is the separator and which ends with it (|a|b| holds a and b).
// All operations are class-level; none fails: missing items give the default,
// malformed lists count as empty. A NUL byte ends a list as it ends a C string.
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
  static int64_t ItemInt64(std::string_view list, int index, int64_t def);
  static std::string Value(std::string_view list, std::string_view key, bool caseInsensitive,
                           bool removeAllSpaces, std::string_view emptyDefault,
                           std::string_view missingDefault);
  static int IndexOf(std::string_view list, std::string_view item, int notFound = -1,
                     bool prefixMatch = false);
  static bool Contains(std::string_view list, std::string_view item, bool trim, bool caseInsensitive);

  static std::string Keys(std::string_view list, bool trim);
  static std::string Values(std::string_view list, bool trim);
  static void SplitKeysValues(std::string_view list, std::string& keys, std::string& values);
  static std::string ZipKeysValues(std::string_view keys, std::string_view values, bool dropTrailingEmpty);
  static std::string DeleteItem(std::string_view list, int index);
  static std::string SetItem(std::string_view list, int index, std::string_view text);
  static std::string FromArray(const std::vector<std::string>& items, int lastIndex, bool distinct);
  static std::string AppendItems(std::string_view list, const std::vector<std::string>& items,
                                 int lastIndex, bool distinct);
  static std::string ReverseItems(std::string_view list);
  static std::string Union(std::string_view list, std::string_view repeatable);
  static std::string TrimEmpty(std::string_view list, bool atEnd, bool atStart);
  static std::string ChooseSeparator(std::string_view list);
  static std::string ChangeSeparator(std::string_view list, char separator);
};

}  // namespace vk
