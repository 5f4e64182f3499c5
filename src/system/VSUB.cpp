/*
 * Implements the SUB list operations on byte strings whose first byte is the separator and whose
 * last byte repeats it. The readers (Count, Item, Value, IndexOf, Contains) search the clipped
 * text directly. Editors split a list with Items into views that point into the caller's strings,
 * change that vector, and reassemble it in the same call: Join keeps the old separator, Build
 * picks a free one, and Rebuild picks one only when it must. FromArray, AppendItems and Union drop
 * duplicates through AddDistinct, which keeps a vector of trimmed, upper-cased keys.
 */
#include "system/VSUB.h"

#include <algorithm>

#include "system/UtilsText.h"

namespace vk {

namespace {

// Separators for lists built here, in order of preference.
constexpr std::string_view kCandidates = "|*~^!@#$&\xFF";

// A NUL byte ends a list as it ends a C string.
std::string_view Clip(std::string_view list) { return list.substr(0, list.find('\0')); }
// Builders cut each new item at a NUL, so a NUL never lands inside a built list.
std::string_view ClipItem(std::string_view item) { return item.substr(0, item.find('\0')); }

// "|" alone is a bare separator and not a list; "||" is a list holding one empty item.
bool IsList(std::string_view list) { return list.size() >= 2 && list.back() == list.front(); }

// The items of a well-formed list; none for a malformed one.
std::vector<std::string_view> Items(std::string_view list) {
  std::vector<std::string_view> items;
  list = Clip(list);
  if (!IsList(list)) return items;
  const char d = list[0];
  // Each item lies between one separator and the next: "|a||b|" gives "a", "", "b", and any text
  // after the last separator is ignored.
  for (size_t pos = 0, next; (next = list.find(d, pos + 1)) != std::string_view::npos; pos = next)
    items.push_back(list.substr(pos + 1, next - pos - 1));
  return items;
}

// Takes vectors of views or of strings, so it serves both new items and the keys already seen.
template <typename Strings>
bool AnyContains(const Strings& items, char c) {
  return std::any_of(items.begin(), items.end(),
                     [c](const auto& item) { return std::string_view(item).find(c) != std::string_view::npos; });
}

// The first candidate that occurs in no item. Should every candidate occur,
// any other byte that occurs in none serves; NUL never does (it ends a list).
char FreeSeparator(const std::vector<std::string_view>& items) {
  for (char c : kCandidates)
    if (!AnyContains(items, c)) return c;
  // This loop is reached only when all ten candidates occur. NUL is returned only when every byte
  // from 1 to 255 occurs, and Build then gives "".
  for (int b = 1; b < 256; ++b)
    if (!AnyContains(items, static_cast<char>(b))) return static_cast<char>(b);
  return '\0';
}

// Puts the separator before every item and after the last: {"a","b"} with '|' gives "|a|b|", and
// no items give the bare separator.
std::string Join(const std::vector<std::string_view>& items, char d) {
  std::string list(1, d);
  for (std::string_view item : items) {
    list.append(item);
    list += d;
  }
  return list;
}

// A list built from scratch: the first free separator; no items give "".
std::string Build(const std::vector<std::string_view>& items) {
  if (items.empty()) return std::string();
  const char d = FreeSeparator(items);
  return d == '\0' ? std::string() : Join(items, d);
}

// A list that keeps its separator unless an item contains it.
std::string Rebuild(const std::vector<std::string_view>& items, char d) {
  // For example, setting item 1 of "|a|" to "x|y" leaves an item that holds '|', so Build chooses
  // '*' and gives "*a*x|y*".
  return AnyContains(items, d) ? Build(items) : Join(items, d);
}

// "  abc " and "ABC" share the key "ABC".
std::string DupKey(std::string_view item) { return UpperCase(Trim(item)); }

// Union's rule: non-empty items, each once (trimmed, case-insensitive), items
// of `repeatable` every time. `seen` holds the keys taken so far.
void AddDistinct(std::vector<std::string_view>& out, std::vector<std::string>& seen, std::string_view item,
                 std::string_view repeatable) {
  if (item.empty()) return;
  // Repeatable items bypass the seen check and are never recorded. An empty repeatable list
  // matches nothing, because Contains returns false for an empty list.
  if (!SUB::Contains(repeatable, item, true, true)) {
    std::string key = DupKey(item);
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) return;
    seen.push_back(std::move(key));
  }
  out.push_back(item);
}

std::vector<std::string_view> FirstItems(const std::vector<std::string>& items, int lastIndex) {
  std::vector<std::string_view> views;
  // The index is clamped to the last item, and the arithmetic is 64-bit so an empty vector gives
  // -1 instead of wrapping. A lastIndex of 10 over 3 items takes all 3; a negative lastIndex takes
  // none.
  const int64_t last = std::min<int64_t>(lastIndex, static_cast<int64_t>(items.size()) - 1);
  for (int64_t i = 0; i <= last; ++i) views.push_back(ClipItem(items[static_cast<size_t>(i)]));
  return views;
}

// The key is the text before the first '='. For "a=b=c" the key is "a" and the value is "b=c"; an
// item without '=' has an empty key and an empty value.
std::string_view KeyOf(std::string_view item) {
  size_t eq = item.find('=');
  return eq == std::string_view::npos ? std::string_view() : item.substr(0, eq);
}

std::string_view ValueOf(std::string_view item) {
  size_t eq = item.find('=');
  return eq == std::string_view::npos ? std::string_view() : item.substr(eq + 1);
}

}  // namespace

int SUB::Count(std::string_view list) {
  list = Clip(list);
  if (!IsList(list)) return 0;
  // Counts the separators after the first: "|a|b|" holds 2. A malformed list counts 0.
  return static_cast<int>(std::count(list.begin() + 1, list.end(), list[0]));
}

std::string SUB::Item(std::string_view list, int index, std::string_view def) {
  list = Clip(list);
  // On a list with no items, Count is 0, so -1 becomes -1 again and gives def.
  if (index == -1) index = Count(list) - 1;
  if (index < 0 || list.empty()) return std::string(def);
  // Walk from separator to separator; text after the last one is no item, so
  // a list without its closing separator still gives its earlier items.
  const char d = list[0];
  int counter = 0;
  for (size_t pos = 0, next; (next = list.find(d, pos + 1)) != std::string_view::npos; pos = next, ++counter) {
    if (counter == index) {
      std::string_view item = list.substr(pos + 1, next - pos - 1);
      return item.empty() ? std::string(def) : std::string(item);
    }
  }
  return std::string(def);
}

int64_t SUB::ItemInt64(std::string_view list, int index, int64_t def) {
  return DecimalToInt64(Item(list, index, ""), def);
}

std::string SUB::Value(std::string_view listIn, std::string_view key, bool caseInsensitive, bool removeAllSpaces,
                       std::string_view emptyDefault, std::string_view missingDefault) {
  std::string list(Clip(listIn));
  // A list shorter than three bytes, or one that does not end with its first byte, has no values.
  if (list.size() < 3 || list.back() != list.front()) return std::string(missingDefault);
  const char d = list[0];
  std::string pattern = d + std::string(key);
  // The pattern always ends with exactly one added or given '=': the keys "name" and "name=" both
  // search for "|name=". The key "=" becomes "|==".
  if (key.empty() || key.back() != '=' || key == "=") pattern += '=';

  if (list.find(' ') != std::string::npos) {
    if (removeAllSpaces) {
      list = ReplaceUntilGone(list, " =", "=");
    } else if (size_t hit = list.find(" ="); hit != std::string::npos) {
      size_t runStart = list.find_last_not_of(' ', hit);
      runStart = runStart == std::string::npos ? 0 : runStart + 1;
      // Only the first run of spaces is removed: "|a  =1|b =2|" becomes "|a=1|b =2|", so key b is
      // then missed.
      list.erase(runStart, hit + 1 - runStart);
    }
  }
  // The match is made on upper-cased copies, but the value is cut from list itself, so it keeps
  // its own case.
  const size_t found = caseInsensitive ? UpperCase(list).find(UpperCase(pattern)) : list.find(pattern);
  if (found == std::string::npos) return std::string(missingDefault);
  const size_t begin = found + pattern.size();
  const size_t end = std::min(list.find(d, begin), list.size());
  // In "|a=1|b=|", key b matches at 4, begin and end are both 7, and the call gives emptyDefault;
  // a key missing altogether gives missingDefault instead.
  if (end == begin) return std::string(emptyDefault);
  return list.substr(begin, end - begin);
}

int SUB::IndexOf(std::string_view listIn, std::string_view item, int notFound, bool prefixMatch) {
  // The whole list is trimmed and upper-cased, so the separator is the first byte left after
  // trimming.
  const std::string list = UpperCase(Trim(Clip(listIn)));
  if (list.empty()) return notFound;
  const char d = list[0];
  // The index is the number of separators before the match: item "b" in "|A|B|" matches "|B|" at
  // 2, one separator lies before it, and the result is 1.
  for (const std::string& candidate : {UpperCase(item), UpperCase(Trim(item))}) {
    std::string pattern = d + candidate;
    if (!prefixMatch) pattern += d;
    const size_t found = list.find(pattern);
    if (found != std::string::npos)
      return static_cast<int>(std::count(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(found), d));
  }
  return notFound;
}

bool SUB::Contains(std::string_view listIn, std::string_view itemIn, bool trim, bool caseInsensitive) {
  std::string list(Clip(listIn)), item(itemIn);
  if (trim) {
    list = Trim(list);
    item = Trim(item);
  }
  if (list.empty() || item.empty()) return false;
  // The item must be a whole item: "b" matches "|b|" in "|a|b|" but not in "|ab|".
  const std::string pattern = list[0] + item + list[0];
  return caseInsensitive ? UpperCase(list).find(UpperCase(pattern)) != std::string::npos
                         : list.find(pattern) != std::string::npos;
}

std::string SUB::Keys(std::string_view list, bool trim) {
  std::vector<std::string> keys;
  // Keys goes through FromArray without distinct, so empty and repeated keys stay, and the
  // separator is chosen afresh: "*a=1*b=2*" gives "|a|b|".
  for (std::string_view item : Items(list)) keys.push_back(trim ? Trim(KeyOf(item)) : std::string(KeyOf(item)));
  return FromArray(keys, static_cast<int>(keys.size()) - 1, false);
}

std::string SUB::Values(std::string_view list, bool trim) {
  std::vector<std::string> values;
  for (std::string_view item : Items(list))
    values.push_back(trim ? Trim(ValueOf(item)) : std::string(ValueOf(item)));
  return FromArray(values, static_cast<int>(values.size()) - 1, false);
}

void SUB::SplitKeysValues(std::string_view list, std::string& keys, std::string& values) {
  // Keys and Values each choose their own free separator, so the two lists may differ in
  // separator.
  keys = Keys(list, false);
  values = Values(list, false);
}

std::string SUB::ZipKeysValues(std::string_view keysIn, std::string_view valuesIn, bool dropTrailingEmpty) {
  std::string keyList(keysIn), valueList(valuesIn);
  if (dropTrailingEmpty) {
    keyList = TrimEmpty(keyList, true, false);
    valueList = TrimEmpty(valueList, true, false);
  }
  const std::vector<std::string_view> keys = Items(keyList), values = Items(valueList);
  std::vector<std::string> pairs;
  // Pairing stops at the shorter list; extra keys or values are dropped.
  for (size_t i = 0; i < std::min(keys.size(), values.size()); ++i)
    pairs.push_back(std::string(keys[i]) + "=" + std::string(values[i]));
  return FromArray(pairs, static_cast<int>(pairs.size()) - 1, false);
}

std::string SUB::DeleteItem(std::string_view list, int index) {
  std::vector<std::string_view> items = Items(list);
  // The input is returned as given, not cut at a NUL.
  if (index < 0 || static_cast<size_t>(index) >= items.size()) return std::string(list);
  items.erase(items.begin() + index);
  // Deleting the only item of "|a|" leaves the bare separator "|".
  return Join(items, Clip(list)[0]);
}

std::string SUB::SetItem(std::string_view listIn, int index, std::string_view text) {
  if (index < 0) return std::string(listIn);
  const std::string_view list = Clip(listIn);
  // A well-formed list and a bare separator keep their separator; anything
  // else is an empty list separated by the vertical bar.
  const char d = (IsList(list) || list.size() == 1) ? list[0] : '|';
  std::vector<std::string_view> items = Items(list);
  // New slots are empty views: setting index 2 of "|a|" to "c" gives "|a||c|".
  if (static_cast<size_t>(index) >= items.size()) items.resize(static_cast<size_t>(index) + 1);
  items[static_cast<size_t>(index)] = ClipItem(text);
  return Rebuild(items, d);
}

std::string SUB::FromArray(const std::vector<std::string>& items, int lastIndex, bool distinct) {
  std::vector<std::string_view> chosen = FirstItems(items, lastIndex);
  if (distinct) {
    std::vector<std::string_view> unique;
    std::vector<std::string> seen;
    // Passing an empty repeatable list removes every duplicate. Empty items are also dropped,
    // though they stay when distinct is false.
    for (std::string_view item : chosen) AddDistinct(unique, seen, item, "");
    chosen.swap(unique);
  }
  return Build(chosen);
}

std::string SUB::AppendItems(std::string_view listIn, const std::vector<std::string>& items, int lastIndex,
                             bool distinct) {
  // A list without items, whether malformed or bare, is built from scratch, so its separator may
  // change.
  if (Count(listIn) == 0) return FromArray(items, lastIndex, distinct);
  const std::string_view list = Clip(listIn);
  std::vector<std::string_view> all = Items(list);
  std::vector<std::string> seen;
  if (distinct)
    for (std::string_view item : all) seen.push_back(DupKey(item));
  for (std::string_view item : FirstItems(items, lastIndex)) {
    if (distinct)
      AddDistinct(all, seen, item, "");
    else
      all.push_back(item);
  }
  // The separator changes only when an appended item contains it.
  return Rebuild(all, list[0]);
}

std::string SUB::ReverseItems(std::string_view list) {
  std::vector<std::string_view> items = Items(list);
  if (items.empty()) return std::string(list);
  std::reverse(items.begin(), items.end());
  return Join(items, Clip(list)[0]);
}

std::string SUB::Union(std::string_view list, std::string_view repeatable) {
  const std::vector<std::string_view> items = Items(list);
  if (items.empty()) return std::string(list);
  std::vector<std::string_view> unique;
  std::vector<std::string> seen;
  // "|a|A ||b|" gives "|a|b|": "A " shares key "A" with "a", and the empty item is dropped.
  for (std::string_view item : items) AddDistinct(unique, seen, item, repeatable);
  return Join(unique, Clip(list)[0]);
}

std::string SUB::TrimEmpty(std::string_view list, bool atEnd, bool atStart) {
  std::vector<std::string_view> items = Items(list);
  if (atEnd)
    while (!items.empty() && items.back().empty()) items.pop_back();
  size_t first = 0;
  if (atStart)
    while (first < items.size() && items[first].empty()) ++first;
  items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(first));
  // Removing every item, or passing a malformed list, gives "" and not a bare separator.
  if (items.empty()) return std::string();
  return Join(items, Clip(list)[0]);
}

// For example, "*a*b*" becomes "|a|b|" when no item holds '|'.
std::string SUB::ChooseSeparator(std::string_view list) { return Build(Items(list)); }

std::string SUB::ChangeSeparator(std::string_view listIn, char separator) {
  const std::string_view list = Clip(listIn);
  if (list.empty()) return std::string();
  // The new separator is not checked against the items; ChooseSeparator is the call that finds a
  // free one.
  return ReplaceChar(list, list[0], separator);
}

}  // namespace vk
