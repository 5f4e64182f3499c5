// Every list-string operation over lists, items and parameters taken from the
// input, with the properties that must hold whatever the bytes are.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "system/VSUB.h"
#include "system/UtilsText.h"

namespace {

using vk::SUB;

// Absent items are asked for with this default, and each check compares the result with it. So a
// result equal to it means Item found nothing usable at that index.
constexpr std::string_view kMissing = "\x02missing";

// Cuts the text at its first NUL byte. When there is none, find gives npos and substr keeps the
// whole text. The checks compare list results against this clipped view.
std::string Clip(const std::string& text) { return text.substr(0, text.find('\0')); }

// The items of a list as Item sees them, empty ones as "".
std::vector<std::string> ItemsOf(const std::string& list) {
  // Count is taken from the same list, so the vector has exactly SUB::Count entries, in index
  // order.
  std::vector<std::string> items;
  const int count = SUB::Count(list);
  for (int i = 0; i < count; ++i) items.push_back(SUB::Item(list, i, ""));
  return items;
}

// True only when each byte value from 1 to 255 occurs in at least one item. In that case no byte
// is left over that could serve as a separator.
bool HasEveryByte(const std::vector<std::string>& items) {
  for (int b = 1; b < 256; ++b) {
    const char c = static_cast<char>(b);
    // One value absent from every item is enough to return false. For example, items "ab" and "c"
    // fail at byte 1.
    if (std::none_of(items.begin(), items.end(), [c](const std::string& s) { return s.find(c) != std::string::npos; }))
      return false;
  }
  return true;
}

// The first clipped byte acts as the separator. Each item is followed by it, so ",a,b," has count
// 2, and rebuilding gives "," then "a," then "b,", which is the same text.
void CheckCountAndItems(const std::string& list) {
  const std::string clipped = Clip(list);
  const int count = SUB::Count(list);
  VK_FUZZ_CHECK(count >= 0);
  if (count == 0) return;
  // Index -1 reads the last item, the same one as index count-1.
  VK_FUZZ_CHECK(SUB::Item(list, -1, kMissing) == SUB::Item(list, count - 1, kMissing));
  // One past the end is absent and yields the default.
  VK_FUZZ_CHECK(SUB::Item(list, count, kMissing) == kMissing);
  // Each ItemsOf call walks the list once per item, so long lists would make each run quadratic.
  if (count > 300) return;  // the join below walks the list once per item
  std::string joined(1, clipped[0]);
  for (const std::string& item : ItemsOf(list)) {
    // No item may hold the separator; otherwise splitting and joining would disagree.
    VK_FUZZ_CHECK(item.find(clipped[0]) == std::string::npos);
    joined += item + clipped[0];
  }
  // Items plus separators rebuild the clipped text exactly, so Count and Item together lose
  // nothing before the first NUL.
  VK_FUZZ_CHECK(joined == clipped);
}

// -7 is passed as the not-found default. A return of -7 therefore means no match, and any other
// return must be a real index.
void CheckIndexOf(const std::string& list, const std::string& item, bool prefix) {
  const int index = SUB::IndexOf(list, item, -7, prefix);
  if (index == -7) return;
  VK_FUZZ_CHECK(index >= 0);
  // The match is checked without case and against a trimmed list, so both sides are upper-cased
  // here.
  const std::string upperList = vk::UpperCase(vk::Trim(Clip(list)));
  const std::string upperItem = vk::UpperCase(item), upperTrimmed = vk::UpperCase(vk::Trim(item));
  // Prefix matches and keys holding the separator cannot equal a whole item, so only exact lookups
  // are compared.
  if (prefix || upperItem.find(upperList[0]) != std::string::npos) return;
  const std::string found = SUB::Item(upperList, index, "");
  // The found item equals the key either as given or with surrounding spaces trimmed.
  VK_FUZZ_CHECK(found == upperItem || found == upperTrimmed);
}

void CheckBuiltList(const std::string& built, const std::vector<std::string>& expected) {
  // An empty build is accepted only for no items, or when every byte is taken so no separator can
  // be chosen.
  if (built.empty()) {
    VK_FUZZ_CHECK(expected.empty() || HasEveryByte(expected));
    return;
  }
  VK_FUZZ_CHECK(SUB::Count(built) == static_cast<int>(expected.size()));
  VK_FUZZ_CHECK(ItemsOf(built) == expected);
}

}  // namespace

// The input is consumed in a fixed order. The list comes last and takes every byte that remains.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  // Indexes stay small: a list grown to index 2^31 is the caller's choice,
  // not something outside data can ask for.
  const int index = in.ConsumeIntegralInRange<int>(-3, 40);
  // A negative lastIndex selects no items for the builders below.
  const int lastIndex = in.ConsumeIntegralInRange<int>(-2, 20);
  const bool flagA = in.ConsumeBool(), flagB = in.ConsumeBool(), flagC = in.ConsumeBool();
  // Any byte, NUL included, is tried as a new separator.
  const char newSeparator = in.ConsumeIntegral<char>();
  const std::string key = in.ConsumeRandomLengthString(48);
  const std::string text = in.ConsumeRandomLengthString(48);
  const std::string other = in.ConsumeRandomLengthString(96);
  std::vector<std::string> items;
  const size_t itemCount = in.ConsumeIntegralInRange<size_t>(0, 12);
  for (size_t i = 0; i < itemCount; ++i) items.push_back(in.ConsumeRandomLengthString(24));
  const std::string list = in.ConsumeRemainingBytesAsString();
  // This is the reference count that the editor and builder checks compare against.
  const int count = SUB::Count(list);

  CheckCountAndItems(list);
  // The second list is used by ZipKeysValues and Union, so its own shape is checked too.
  CheckCountAndItems(other);
  (void)SUB::ItemInt64(list, index, 0);

  // These calls are run only to exercise all four flag combinations for crashes; their results are
  // not checked.
  for (bool caseInsensitive : {false, true})
    for (bool removeAllSpaces : {false, true})
      (void)SUB::Value(list, key, caseInsensitive, removeAllSpaces, "", kMissing);
  CheckIndexOf(list, key, false);
  CheckIndexOf(list, key, true);
  // An exact match means the key appears between two separators. For example, key "b" in ",a,b,"
  // finds ",b,".
  if (SUB::Contains(list, key, false, false)) {
    const std::string clipped = Clip(list);
    VK_FUZZ_CHECK(clipped.find(clipped[0] + key + clipped[0]) != std::string::npos);
  }
  (void)SUB::Contains(list, key, flagA, flagB);

  // Keys and values: one per item; split gives the same.
  const std::string keys = SUB::Keys(list, flagA), values = SUB::Values(list, flagA);
  // Keys and Values give one entry per item, whatever flagA is.
  VK_FUZZ_CHECK(SUB::Count(keys) == count);
  VK_FUZZ_CHECK(SUB::Count(values) == count);
  std::string splitKeys, splitValues;
  SUB::SplitKeysValues(list, splitKeys, splitValues);
  // Splitting must agree with separate Keys and Values calls made with the flag off.
  VK_FUZZ_CHECK(splitKeys == SUB::Keys(list, false) && splitValues == SUB::Values(list, false));
  const std::string zipped = SUB::ZipKeysValues(list, other, flagC);
  if (!flagC) {
    const int pairs = std::min(count, SUB::Count(other));
    // The result has one item per pair, up to the shorter list; an empty result is also tolerated
    // when there were pairs.
    VK_FUZZ_CHECK(SUB::Count(zipped) == pairs || (zipped.empty() && pairs > 0));
  }

  // Editors.
  const std::string deleted = SUB::DeleteItem(list, index);
  // An in-range index removes one item. Any other index, such as 5 in a list of 3, leaves the list
  // as it was.
  if (index >= 0 && index < count) {
    VK_FUZZ_CHECK(SUB::Count(deleted) == count - 1);
  } else {
    VK_FUZZ_CHECK(deleted == list);
  }
  const std::string set = SUB::SetItem(list, index, text);
  // A negative index changes nothing. Otherwise the list grows to index+1 items, so index 4 in a
  // list of 2 gives 5.
  if (index < 0) {
    VK_FUZZ_CHECK(set == list);
  } else if (!set.empty()) {
    VK_FUZZ_CHECK(SUB::Count(set) == std::max(count, index + 1));
    const std::string clippedText = Clip(text);
    // The text is read back clipped at NUL. An empty text reads back as the default, just like an
    // absent item.
    VK_FUZZ_CHECK(SUB::Item(set, index, kMissing) == (clippedText.empty() ? std::string(kMissing) : clippedText));
    // Only the first 50 neighbours are compared, to bound the work per run.
    for (int j = 0; j < std::min(count, 50); ++j)
      if (j != index) VK_FUZZ_CHECK(SUB::Item(set, j, kMissing) == SUB::Item(list, j, kMissing));
  }

  // Builders.
  std::vector<std::string> chosen;
  // The expected items are 0 through lastIndex, capped by the item count. With lastIndex 2 and 5
  // items, that is 3 items, each clipped at NUL.
  for (int i = 0; i <= lastIndex && i < static_cast<int>(items.size()); ++i) chosen.push_back(Clip(items[static_cast<size_t>(i)]));
  CheckBuiltList(SUB::FromArray(items, lastIndex, false), chosen);
  // In distinct mode no item is empty, and no two items are equal after trimming and upper-casing.
  const std::string distinct = SUB::FromArray(items, lastIndex, true);
  std::vector<std::string> seen;
  for (const std::string& item : ItemsOf(distinct)) {
    VK_FUZZ_CHECK(!item.empty());
    const std::string dupKey = vk::UpperCase(vk::Trim(item));
    VK_FUZZ_CHECK(std::find(seen.begin(), seen.end(), dupKey) == seen.end());
    seen.push_back(dupKey);
  }
  const std::string appended = SUB::AppendItems(list, items, lastIndex, false);
  // The same 300-item bound as the join check applies, since ItemsOf walks the list per item.
  if (count > 0 && count <= 300) {
    std::vector<std::string> expected = ItemsOf(list);
    expected.insert(expected.end(), chosen.begin(), chosen.end());
    CheckBuiltList(appended, expected);
  }
  (void)SUB::AppendItems(list, items, lastIndex, true);

  // Order and cleaning.
  if (count > 0) VK_FUZZ_CHECK(SUB::ReverseItems(SUB::ReverseItems(list)) == Clip(list));
  const std::string united = SUB::Union(list, other);
  // The union never has more items than the first list.
  if (count > 0) VK_FUZZ_CHECK(SUB::Count(united) <= count);
  const std::string trimmed = SUB::TrimEmpty(list, flagA, flagB);
  if (!trimmed.empty()) {
    VK_FUZZ_CHECK(SUB::Count(trimmed) > 0);
    // flagA leaves a non-empty last item, and flagB a non-empty first item.
    if (flagA) VK_FUZZ_CHECK(!SUB::Item(trimmed, -1, "").empty());
    if (flagB) VK_FUZZ_CHECK(!SUB::Item(trimmed, 0, "").empty());
  }
  const std::string chosenSeparator = SUB::ChooseSeparator(list);
  if (count > 0) {
    VK_FUZZ_CHECK(SUB::Count(chosenSeparator) == count);
    // Choosing a separator keeps every item, and switching back to the original separator restores
    // the clipped text.
    VK_FUZZ_CHECK(SUB::ChangeSeparator(chosenSeparator, Clip(list)[0]) == Clip(list));
  } else {
    VK_FUZZ_CHECK(chosenSeparator.empty());
  }
  (void)SUB::ChangeSeparator(list, newSeparator);
  return 0;
}
