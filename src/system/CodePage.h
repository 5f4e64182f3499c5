// Windows ANSI code pages as the package stores its names and texts: the
// single-byte code pages that a language's charset selects, converted to and
// from UTF-8 through tables, so that every platform converts alike.
#pragma once
#include <string>
#include <string_view>

namespace vk {

// The code page a setup gets when its settings name none.
constexpr int kDefaultCodePage = 1252;

// Whether the tables hold this code page (874 and 1250..1258).
bool IsKnownCodePage(int codePage);

// The code page of a font charset (the language block's Charset key): the
// ANSI code page for 0 (ANSI) and 1 (default); 0 when the charset names none
// that the tables hold (a double-byte or symbol charset, or an unknown one).
int CharsetCodePage(int charset, int ansiCodePage);

// UTF-8 text in the code page. False when the text is not UTF-8 or holds a
// character the code page lacks; bad is then that character (or the bytes
// that are not UTF-8) as it stood in the text.
bool Utf8ToCodePage(std::string_view utf8, int codePage, std::string& bytes, std::string& bad);

// Code-page bytes as UTF-8; a byte the code page leaves undefined becomes
// U+FFFD. ASCII passes unchanged.
std::string CodePageToUtf8(std::string_view bytes, int codePage);

// UTF-8 decoding; false for bytes that are not UTF-8 (overlong forms,
// surrogates and values above U+10FFFF included).
bool DecodeUtf8(std::string_view utf8, std::u32string& text);
std::string EncodeUtf8(std::u32string_view text);

}  // namespace vk
