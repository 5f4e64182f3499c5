// Path helpers over ANSI byte strings. Pure: they look only at the text, never
// at the disk. A backslash that is the second byte of a double-byte character
// is not a separator; which bytes start such characters is the code page's
// business, so the Win32 shell installs the system's answer at start-up
// (UseSystemLeadBytes in Files.h). Until then no byte is a lead byte.
#pragma once
#include <string>
#include <string_view>

namespace vk {

using LeadByteTest = bool (*)(unsigned char ch);
void SetLeadByteTest(LeadByteTest test);  // nullptr: single-byte code page
bool IsLeadByte(unsigned char ch);

// Whether the byte at index starts a character (is not the trail byte of a
// double-byte character), scanning from the start of the text.
bool IsCharStart(std::string_view text, size_t index);

// A path longer than 2 characters loses one trailing backslash; then, when
// add is true, one is appended. "C:\" gives "C:" without add, "C:\" with it.
std::string SetTrailingBackslash(std::string_view path, bool add);
// "\" gives ""; a longer path loses one trailing backslash.
std::string RemoveTrailingBackslash(std::string_view path);
// Doubled backslashes after the first character become single, so the two
// leading backslashes of a network path survive. Paths of up to 2 characters
// are kept as they are.
std::string CollapseBackslashes(std::string_view path, bool removeTrailing);

// The file-name part: what follows the last "\", "/" or ":".
std::string FileNameOf(std::string_view path);
// The folder part, without the file name, with or without a trailing backslash.
std::string FolderOf(std::string_view path, bool withBackslash);
// The last extension of the file name with its dot ("" when it has none).
std::string FileExtension(std::string_view path);
// The file name without its last extension; with allExtensions without any
// ("a.tar.gz" gives "a").
std::string FileNameWithoutExt(std::string_view path, bool allExtensions);

}  // namespace vk
