/*
 * Splits and tidies ANSI paths without touching the disk. A process-wide lead-byte test, empty
 * until set, lets every scan step over a double-byte character whole, so a backslash that is its
 * second byte is never taken for a separator. FileNameStart and EndsWithBackslash carry this rule
 * for the public helpers.
 */
#include "system/FilesPath.h"

namespace vk {

namespace {
// The path helpers' process-wide state: the code page's lead-byte test.
struct PathState {
  LeadByteTest isLeadByte = nullptr;
};
PathState& State() {
  static PathState state;
  return state;
}

bool IsSeparator(char ch) { return ch == '\\' || ch == '/' || ch == ':'; }

// Index just past the last separator that is a character of its own (0 when none).
size_t FileNameStart(std::string_view path) {
  size_t start = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    // A lead byte takes the byte after it along; a lead byte at the very end is read as one
    // character.
    if (IsLeadByte(static_cast<unsigned char>(path[i])) && i + 1 < path.size()) {
      ++i;
      continue;
    }
    // The colon counts too, so in C:file the name starts at index 2.
    if (IsSeparator(path[i])) start = i + 1;
  }
  return start;
}

bool EndsWithBackslash(std::string_view path) {
  return !path.empty() && path.back() == '\\' && IsCharStart(path, path.size() - 1);
}
}  // namespace

void SetLeadByteTest(LeadByteTest test) { State().isLeadByte = test; }

bool IsLeadByte(unsigned char ch) {
  LeadByteTest test = State().isLeadByte;
  return test != nullptr && test(ch);
}

bool IsCharStart(std::string_view text, size_t index) {
  size_t i = 0;
  while (i < index) i += IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
  // When index falls on a trail byte the scan steps past it, so only equality means a character
  // starts there.
  return i == index;
}

std::string SetTrailingBackslash(std::string_view path, bool add) {
  std::string out(path);
  if (out.size() > 2 && EndsWithBackslash(out)) out.pop_back();
  if (add) out.push_back('\\');
  return out;
}

std::string RemoveTrailingBackslash(std::string_view path) {
  if (path == "\\") return {};
  std::string out(path);
  if (out.size() > 1 && EndsWithBackslash(out)) out.pop_back();
  return out;
}

std::string CollapseBackslashes(std::string_view path, bool removeTrailing) {
  std::string out(path);
  if (path.size() > 2) {
    out.assign(1, path[0]);
    size_t i = 1;
    // The first character is copied as is, with its trail byte, and afterBackslash starts false,
    // so the second backslash of \\server survives.
    if (IsLeadByte(static_cast<unsigned char>(path[0]))) out.push_back(path[i++]);
    bool afterBackslash = false;  // the previous character (not the first) was "\"
    while (i < path.size()) {
      char ch = path[i];
      if (IsLeadByte(static_cast<unsigned char>(ch)) && i + 1 < path.size()) {
        out.append(path.substr(i, 2));
        i += 2;
        afterBackslash = false;
        continue;
      }
      if (!(ch == '\\' && afterBackslash)) out.push_back(ch);
      afterBackslash = ch == '\\';
      ++i;
    }
  }
  return removeTrailing ? RemoveTrailingBackslash(out) : out;
}

std::string FileNameOf(std::string_view path) { return std::string(path.substr(FileNameStart(path))); }

std::string FolderOf(std::string_view path, bool withBackslash) {
  size_t start = FileNameStart(path);
  if (start == 0) return {};
  // The separator goes unless it is a drive's colon or all there is ("\file").
  std::string_view folder = path.substr(0, start);
  // C:\dir\f.txt has start 7 and gives C:\dir; C:f.txt keeps the colon, giving C:; \f.txt has
  // start 1 and keeps \.
  if (start > 1 && folder.back() != ':') folder.remove_suffix(1);
  return SetTrailingBackslash(folder, withBackslash);
}

std::string FileExtension(std::string_view path) {
  std::string name = FileNameOf(path);
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string FileNameWithoutExt(std::string_view path, bool allExtensions) {
  std::string name = FileNameOf(path);
  size_t dot = allExtensions ? name.find('.') : name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

}  // namespace vk
