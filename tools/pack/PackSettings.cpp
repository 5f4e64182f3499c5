// The settings file of vorkit-pack and its language file.
#include "PackSettings.h"

#include <cctype>
#include <functional>
#include <map>

#include "system/BinFile.h"
#include "system/CodePage.h"

namespace vk {

// Describes the formats that ParsePackSettings and ParseLanguageText accept. A change to their key
// tables or value forms needs the matching change here.
const char* const kSettingsHelp = R"(Settings file (INI style, UTF-8, a byte order mark allowed; ";" or "#"
starts a comment at the start of a line or after a blank, so a value that
must hold " ;" or " #" goes in double quotes; keys are not case-sensitive;
every section and key is optional, and none may be given twice; yes/no
values take 1/0, yes/no or true/false):

  [Package]
  Languages=languages.txt   language file, relative to the settings file;
                            none: one English section without keys (every
                            text is the launcher's built-in English)
  Engine=Engine.exe         the file the launcher starts after extraction
                            (default Engine.exe when the folder has one;
                            empty: no file is started)
  EngineArgs=/x /y          extra arguments after the run marker (no "|")
  CodePage=1252             the Windows ANSI code page of the target systems:
                            file names and texts are stored in it (874,
                            1250..1258); a name it cannot hold is refused
  Compression=auto          auto (zlib when smaller) | zlib | store
  Store=*.zip;*.cab         files stored as they are, whatever Compression
                            says (matched on the name or on sub\name)
  Level=9                   zlib level 0..9
  Checksum=yes              no: store 1234, the value the launcher never checks
                            (files above 51200 bytes always store 1234)
  Signed=no                 yes: the layout of a code-signed launcher: the
                            package end pointer set, padding to 8 bytes and
                            CertificateBytes bytes after the package (the
                            launcher needs its "PE" signature at 0x100)
  CertificateBytes=1024

  The space estimate (SpaceRequired) is computed from the files: every file
  rounded up to whole clusters of 512 .. 65536 bytes; the slot for clusters
  below 512 bytes (or of unknown size) uses 512. With CreateAgent the agent
  copy that the launcher leaves in the folder counts as well.

  [Flags]
  ConfirmExtract=no  SpanCd=no  ShowWindowWhileExtracting=no  AgentLog=no
  WebInstaller=no  ConfirmDownload=no  CreateAgent=no  IsAgent=no
                            (one key a line)

  [Update]                  the update list
  Location=http://          update location (a bare scheme: none)
  InfoFile=.info            information file name or URL
  AgentExeName=.exe         agent file name (".exe" alone: no agent)
  Token=                    plain secret token; stored scrambled
  HideSetup=no

  [Download]                present: a Version 3 package with a download list
  Location=                 URL or folder of the setup file
  FileName=                 the setup file to fetch
  AlwaysDownload=no
  Token=                    plain secret token of that setup file
  Size=                     its size in bytes

Language file (UTF-8, the same comments): one section per language, in the
order given; the first line of a section is its name in brackets, then
key=value lines. Each section is stored in the code page of its Charset key
(0 or none: CodePage; 161 Greek, 162 Turkish, 163 Vietnamese, 177 Hebrew,
178 Arabic, 186 Baltic, 204 Cyrillic, 222 Thai, 238 Central European); a
text that code page cannot hold is refused, for example

  [English]
  s0=My Product Setup
  Attention=My Product

Blanks around keys and values are dropped; a value in double quotes keeps its
inner blanks. Values cannot hold the bytes 0x00, 0x01 and 0x02.
)";

namespace {

// number is the 1-based line in the file, counting blank and comment lines, so error messages
// point at the real line.
struct IniLine {
  int number;
  std::string section;  // set on section lines
  std::string key;
  std::string value;
  bool isSection = false;
};

// Dropping CR as a blank also lets files with CRLF line endings read like LF files.
std::string TrimBlanks(std::string_view text) {
  size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return "";
  size_t last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

std::string Lower(std::string_view text) {
  std::string result(text);
  // The unsigned char cast keeps std::tolower defined for bytes above 0x7F, which UTF-8 text
  // contains.
  for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

std::string LineError(int line, const std::string& message) { return "line " + std::to_string(line) + ": " + message; }

// Where a comment starts in the rest of a line: a ";" or "#" at its start or
// after a blank; npos when there is none.
size_t CommentStart(std::string_view rest) {
  // A ";" or "#" counts only at the start or after a space or tab. "a;b" stays a value, while in
  // "a ;b" the comment starts at index 2.
  for (size_t i = 0; i < rest.size(); ++i)
    if ((rest[i] == ';' || rest[i] == '#') && (i == 0 || rest[i - 1] == ' ' || rest[i - 1] == '\t')) return i;
  return std::string_view::npos;
}

bool OnlyComment(std::string_view rest) {
  std::string trimmed = TrimBlanks(rest);
  // True for an empty rest or one that is only a comment, such as the tail after a closing quote
  // or "]".
  return trimmed.empty() || CommentStart(trimmed) == 0;
}

// A value as written after "=": up to a comment, or in double quotes (which
// keep blanks, ";" and "#").
void TakeValue(std::string_view rest, std::string& value) {
  std::string trimmed = TrimBlanks(rest);
  // The text counts as quoted only when it starts with a quote, its last quote is a different one,
  // and nothing but a comment follows. `"a ; b"  ; note` gives `a ; b`; a lone `"abc` is read
  // unquoted, quote included.
  size_t close = trimmed.rfind('"');
  if (trimmed.size() >= 2 && trimmed.front() == '"' && close > 0 && OnlyComment(std::string_view(trimmed).substr(close + 1))) {
    value = trimmed.substr(1, close - 1);
    return;
  }
  // Unquoted values end at the first comment and lose surrounding blanks, so `9 ; max` gives `9`.
  value = TrimBlanks(std::string_view(trimmed).substr(0, CommentStart(trimmed)));
}

// Splits INI text into section and key lines; comments and blank lines
// vanish. A UTF-8 byte order mark at the start is skipped.
bool ReadIniLines(std::string_view text, std::vector<IniLine>& lines, std::string& error) {
  // Only a byte order mark at the very start is skipped; one further into the text stays part of
  // its line.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  int number = 0;
  while (!text.empty()) {
    ++number;
    size_t end = text.find('\n');
    std::string line = TrimBlanks(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Whole-line comments are dropped here, before any key or section parsing, so a comment line
    // can contain "=" or "[".
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    IniLine entry{number, "", "", ""};
    if (line.front() == '[') {
      size_t close = line.find(']');
      // The closing "]" must be at index 2 or later, so "[]" is rejected. After it only a comment
      // may follow.
      if (close == std::string::npos || close < 2 || !OnlyComment(std::string_view(line).substr(close + 1))) {
        error = LineError(number, "a section line must read [Name]");
        return false;
      }
      entry.isSection = true;
      entry.section = TrimBlanks(std::string_view(line).substr(1, close - 1));
    } else {
      size_t equals = line.find('=');
      // A line starting with "=" has no key and is rejected like a line without "=".
      if (equals == std::string::npos || equals == 0) {
        error = LineError(number, "expected key=value");
        return false;
      }
      entry.key = TrimBlanks(std::string_view(line).substr(0, equals));
      TakeValue(std::string_view(line).substr(equals + 1), entry.value);
    }
    lines.push_back(std::move(entry));
  }
  return true;
}

// Remembers where each section and key was first given; a second one is an
// error naming both lines.
class FirstLines {
public:
  bool Add(const std::string& what, const IniLine& line, std::string& error) {
    auto [at, added] = first_.emplace(Lower(what), line.number);
    if (!added)
      error = LineError(line.number, what + " again (first on line " + std::to_string(at->second) + ")");
    return added;
  }

private:
  std::map<std::string, int> first_;
};

bool ParseBool(const std::string& value, bool& out) {
  std::string v = Lower(value);
  // The comma expression stores the result in out and then returns true. "on" and "off" are
  // accepted as well.
  if (v == "1" || v == "yes" || v == "true" || v == "on") return out = true, true;
  // An empty value counts as false, so "Key=" switches a flag off.
  if (v == "0" || v == "no" || v == "false" || v == "off" || v.empty()) return out = false, true;
  return false;
}

bool ParseInt(const std::string& value, int low, int high, int& out) {
  // At most nine digits and no sign, so std::stoi cannot overflow an int: 999999999 is below 2^31.
  if (value.empty() || value.size() > 9) return false;
  for (char c : value)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  int v = std::stoi(value);
  if (v < low || v > high) return false;
  out = v;
  return true;
}

}  // namespace

bool ParsePackSettings(std::string_view text, PackSettings& settings, std::string& error) {
  std::vector<IniLine> lines;
  if (!ReadIniLines(text, lines, error)) return false;

  using Setter = std::function<bool(const std::string&)>;
  // Each factory returns a setter bound by reference to one field, so calling it parses the value
  // into that field. A setter returns false on a value it rejects.
  auto flag = [](bool& target) { return Setter([&target](const std::string& v) { return ParseBool(v, target); }); };
  auto text_ = [](std::string& target) {
    return Setter([&target](const std::string& v) { target = v; return true; });
  };
  auto option = [&settings](uint8_t bit) {
    return Setter([&settings, bit](const std::string& v) {
      bool on = false;
      if (!ParseBool(v, on)) return false;
      // Sets or clears a single Options bit, leaving the others as they were, so Flags keys can be
      // given in any order.
      settings.options = static_cast<uint8_t>(on ? settings.options | bit : settings.options & ~bit);
      return true;
    });
  };

  // Section names map to key names, and both are stored in lower case to match the Lower lookups
  // below.
  std::map<std::string, std::map<std::string, Setter>> keys;
  auto& package = keys["package"];
  package["languages"] = text_(settings.languagesFile);
  package["engine"] = [&settings](const std::string& v) { settings.engine = v; settings.engineGiven = true; return true; };
  package["engineargs"] = [&settings](const std::string& v) {
    // The arguments end the run entry's name item: "|" would end it early.
    if (v.find('|') != std::string::npos) return false;
    settings.engineArgs = v;
    return true;
  };
  package["codepage"] = [&settings](const std::string& v) {
    // A value must pass the numeric range check and also be a code page IsKnownCodePage accepts.
    return ParseInt(v, 0, 65535, settings.codePage) && IsKnownCodePage(settings.codePage);
  };
  package["compression"] = [&settings](const std::string& v) {
    std::string mode = Lower(v);
    if (mode == "auto") settings.compression = Compression::Auto;
    else if (mode == "zlib") settings.compression = Compression::Zlib;
    else if (mode == "store") settings.compression = Compression::Store;
    else return false;
    return true;
  };
  package["store"] = [&settings](const std::string& v) {
    // Patterns are separated by ";" with blanks trimmed and empty items skipped, so "*.zip;
    // ;*.cab" gives two patterns. They are appended to any already present.
    std::string_view rest = v;
    while (!rest.empty()) {
      size_t cut = rest.find(';');
      std::string pattern = TrimBlanks(rest.substr(0, cut));
      if (!pattern.empty()) settings.storePatterns.push_back(pattern);
      rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    }
    return true;
  };
  package["level"] = [&settings](const std::string& v) { return ParseInt(v, 0, 9, settings.level); };
  package["checksum"] = flag(settings.checksum);
  package["signed"] = flag(settings.signedLayout);
  package["certificatebytes"] = [&settings](const std::string& v) {
    // 1 << 20 is 1048576, the largest accepted certificate size.
    return ParseInt(v, 0, 1 << 20, settings.certificateBytes);
  };

  auto& flags = keys["flags"];
  flags["confirmextract"] = option(kOptConfirmExtract);
  flags["spancd"] = option(kOptSpanCd);
  flags["showwindowwhileextracting"] = option(kOptShowWindowWhileExtracting);
  flags["agentlog"] = option(kOptAgentLog);
  flags["webinstaller"] = flag(settings.webInstaller);
  flags["confirmdownload"] = flag(settings.confirmDownload);
  flags["createagent"] = flag(settings.createAgent);
  flags["isagent"] = flag(settings.isAgent);

  auto& update = keys["update"];
  update["location"] = text_(settings.update.location);
  update["infofile"] = text_(settings.update.infoFile);
  update["agentexename"] = text_(settings.update.agentExeName);
  update["token"] = text_(settings.update.token);
  update["hidesetup"] = flag(settings.update.hideSetup);

  auto& download = keys["download"];
  download["location"] = text_(settings.download.location);
  download["filename"] = text_(settings.download.fileName);
  download["alwaysdownload"] = flag(settings.download.alwaysDownload);
  download["token"] = text_(settings.download.token);
  download["size"] = text_(settings.download.size);

  // Stays null until the first section line, which is how a key before any section is caught.
  std::map<std::string, Setter>* current = nullptr;
  FirstLines first;
  std::string sectionName;
  for (const IniLine& line : lines) {
    if (line.isSection) {
      std::string name = Lower(line.section);
      sectionName = line.section;
      // A repeated section is reported before an unknown one, using the name as written.
      if (!first.Add("[" + line.section + "]", line, error)) return false;
      auto found = keys.find(name);
      if (found == keys.end()) {
        error = LineError(line.number, "unknown section [" + line.section + "]");
        return false;
      }
      current = &found->second;
      // Just having a [Download] section selects the download list, even when it has no keys.
      if (name == "download") settings.hasDownloadList = true;
      continue;
    }
    if (!current) {
      error = LineError(line.number, "a key before the first section");
      return false;
    }
    auto setter = current->find(Lower(line.key));
    if (setter == current->end()) {
      error = LineError(line.number, "unknown key " + line.key);
      return false;
    }
    // The duplicate check comes after the known-key check, so a misspelt key is reported as
    // unknown rather than as repeated.
    if (!first.Add(line.key + " in [" + sectionName + "]", line, error)) return false;
    if (!setter->second(line.value)) {
      error = LineError(line.number, "bad value for " + line.key + ": " + line.value);
      return false;
    }
  }
  return true;
}

bool ParseLanguageText(std::string_view text, int codePage, std::vector<LanguageSection>& sections,
                       std::string& error) {
  std::vector<IniLine> lines;
  if (!ReadIniLines(text, lines, error)) return false;
  FirstLines firstSections;
  std::vector<FirstLines> firstKeys;
  // These line numbers run parallel to sections: entry 0 is the section line and entry i + 1 is
  // the line of value i. They let conversion errors point at the right line.
  std::vector<std::vector<int>> numbers;  // the line of each section, then of each value
  for (const IniLine& line : lines) {
    if (line.isSection) {
      // Section names must be unique, ignoring case; keys are only checked for repeats within
      // their own section.
      if (!firstSections.Add("[" + line.section + "]", line, error)) return false;
      sections.push_back({line.section, {}});
      firstKeys.emplace_back();
      numbers.push_back({line.number});
      continue;
    }
    if (sections.empty()) {
      error = LineError(line.number, "a key before the first [Language] line");
      return false;
    }
    if (!firstKeys.back().Add(line.key + " in [" + sections.back().name + "]", line, error)) return false;
    sections.back().values.emplace_back(line.key, line.value);
    numbers.back().push_back(line.number);
  }
  // Each section in the code page of its charset; the launcher shows its
  // texts with that charset's font.
  for (size_t s = 0; s < sections.size(); ++s) {
    LanguageSection& section = sections[s];
    int charset = 0;
    for (const auto& [key, value] : section.values) {
      // FirstLines allows at most one Charset key per section. A value that is not a number from 0
      // to 255 becomes -1, which is passed to CharsetCodePage like any other charset.
      if (Lower(key) == "charset" && !ParseInt(value, 0, 255, charset)) charset = -1;
    }
    int sectionCodePage = CharsetCodePage(charset, codePage);
    auto convert = [&](std::string& entryText, int number) {
      std::string bytes, bad;
      std::u32string decoded;
      if (Utf8ToCodePage(entryText, sectionCodePage, bytes, bad)) {
        entryText = std::move(bytes);
        return true;
      }
      // A section code page of 0 means CharsetCodePage gave no page the packer can convert to, so
      // only ASCII text can be converted. Otherwise bad names the text the page cannot hold.
      std::string why = sectionCodePage == 0
                            ? "[" + section.name + "] has Charset=" + std::to_string(charset) +
                                  ", a code page the packer cannot convert to: its texts must be ASCII"
                            : "code page " + std::to_string(sectionCodePage) + " of [" + section.name +
                                  "] cannot hold \"" + bad + "\"";
      // Invalid UTF-8 overrides both messages, since the input itself is the fault and not the
      // code page.
      if (!DecodeUtf8(entryText, decoded)) why = "the text is not UTF-8";
      error = LineError(number, why);
      return false;
    };
    // The section name is converted as well as the values, so it is stored in the same code page.
    if (!convert(section.name, numbers[s][0])) return false;
    for (size_t i = 0; i < section.values.size(); ++i)
      if (!convert(section.values[i].second, numbers[s][i + 1])) return false;
  }
  std::string block;
  // The block is built only to catch errors that BuildLanguageBlock reports; the block itself is
  // discarded.
  return BuildLanguageBlock(sections, block, error);
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  BinFile file;
  if (!file.Open(path, BinFile::Mode::Read)) return false;
  int64_t size = file.Size();
  // A negative size or one larger than a string can hold counts as a read failure.
  if (size < 0 || static_cast<uint64_t>(size) > bytes.max_size()) return false;
  bytes.resize(static_cast<size_t>(size));
  // An empty file succeeds without a read; otherwise every byte must arrive.
  return size == 0 || file.Read(bytes.data(), size) == size;
}

bool LoadPackSettings(const std::string& path, PackSettings& settings, std::string& error) {
  std::string text;
  if (!ReadWholeFile(path, text)) {
    error = "cannot read the settings file " + path;
    return false;
  }
  // Parse errors already name the line; the file path is put in front of them.
  if (!ParsePackSettings(text, settings, error)) {
    error = path + ": " + error;
    return false;
  }
  // Without a Languages key, the language sections stay as the caller set them.
  if (settings.languagesFile.empty()) return true;
  // The language file path is resolved from the settings file's folder, not the working directory.
  std::string languages = Utf8Path(FsPath(path).parent_path() / FsPath(settings.languagesFile));
  std::string languageText;
  if (!ReadWholeFile(languages, languageText)) {
    error = "cannot read the language file " + languages;
    return false;
  }
  if (!ParseLanguageText(languageText, settings.codePage, settings.languages, error)) {
    error = languages + ": " + error;
    return false;
  }
  return true;
}

// Matching ignores case. "?" matches any single character and "*" matches any run, including an
// empty one. For "*.zip" against "a.ZIP", the "." first fails against "a", so the star takes "a"
// and the rest then matches.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
  // Greedy match with one backtrack point per "*": linear enough for names.
  size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  auto same = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && same(pattern[p], name[n])))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace vk
