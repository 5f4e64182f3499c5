// The settings of vorkit-pack build: a small INI-style text (see
// kSettingsHelp) and the language file it names.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "package/PackXWriter.h"
#include "system/CodePage.h"

namespace vk {

struct PackSettings {
  std::string languagesFile;              // as written, relative to the settings file
  std::vector<LanguageSection> languages; // empty: one English section without keys
  std::string engine = "Engine.exe";      // carries the run marker; empty: none
  bool engineGiven = false;               // a named engine must exist
  std::string engineArgs;                 // as written (UTF-8)
  int codePage = kDefaultCodePage;        // of names and ANSI texts in the package
  Compression compression = Compression::Auto;
  std::vector<std::string> storePatterns; // stored whatever compression says
  int level = 9;
  bool checksum = true;
  bool signedLayout = false;
  int certificateBytes = 1024;
  uint8_t options = 0;
  bool webInstaller = false, confirmDownload = false, createAgent = false, isAgent = false;
  UpdateListItems update;
  bool hasDownloadList = false;
  DownloadListItems download;
};

// The settings format, for --help.
extern const char* const kSettingsHelp;

// Parses settings text. On failure, error reads "line N: what".
bool ParsePackSettings(std::string_view text, PackSettings& settings, std::string& error);
// A language file in UTF-8: "[Name]" lines open sections, "key=value" lines
// fill them. Each section comes out in the code page of its Charset key (the
// ANSI codePage for charset 0, 1 or none).
bool ParseLanguageText(std::string_view text, int codePage, std::vector<LanguageSection>& sections,
                       std::string& error);
// Reads the settings file and the language file it names (relative to it).
bool LoadPackSettings(const std::string& path, PackSettings& settings, std::string& error);

// Paths in the packer are UTF-8 text (the Windows packer takes its arguments
// from the wide command line and opens files through the wide API); these
// turn them into the standard library's paths and back.
inline std::filesystem::path FsPath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
inline std::string Utf8Path(const std::filesystem::path& path) {
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}
inline std::string Utf8GenericPath(const std::filesystem::path& path) {
  std::u8string text = path.generic_u8string();
  return std::string(text.begin(), text.end());
}

// Whole files as bytes.
bool ReadWholeFile(const std::string& path, std::string& bytes);

// A case-insensitive wildcard match ("*" any run, "?" one byte).
bool WildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace vk
