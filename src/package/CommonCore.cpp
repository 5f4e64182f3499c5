/*
 * Expands path macros in a text. ExpandMacrosWith first substitutes custom-table tokens as plain
 * text, then wraps the result in a MacroText that keeps inserted values apart from text still open
 * to scanning. It replaces the first date stamp and hands the text to an Expansion for the fixed
 * values and, when asked, the folders. Expansion fetches each MacroSource value only when its
 * macro occurs, and then only once. Folder values get dirSuffix unless the macro ends a path.
 * Backslash runs are collapsed after folder changes, and ".." may then be resolved through the
 * source; DateStampText formats date codes on its own.
 */
#include "package/CommonCore.h"

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "system/VSUB.h"
#include "system/FilesPath.h"
#include "system/UtilsText.h"

namespace vk {

namespace {

// Only ASCII letters count, so EndsPath can refuse a letter as a list separator.
bool IsLetter(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }

// The text under expansion, in pieces: open text, which is scanned for
// macros, and inserted values, which never are. So no value is expanded
// again, and no macro forms across the edge of a value.
class MacroText {
public:
  // The whole input starts as one open piece; an empty input gives no pieces at all.
  explicit MacroText(std::string text) { Push(pieces_, std::move(text), true); }

  // Matching ignores case because each open piece keeps an upper-cased copy and the macro is
  // upper-cased too.
  bool Contains(std::string_view macro) const { return Find(UpperCase(macro)).has_value(); }

  // Replaces every occurrence (ignoring case) by value; true when there was one.
  bool Replace(std::string_view macro, const std::string& value) {
    const std::string upper = UpperCase(macro);
    // When no open piece holds the macro, the pieces stay untouched.
    if (!Find(upper)) return false;
    std::vector<Piece> out;
    for (Piece& piece : pieces_) {
      if (!piece.open) {
        // Inserted values are carried over unscanned, so a value that holds the macro's own text
        // is left alone.
        out.push_back(std::move(piece));
        continue;
      }
      size_t from = 0;
      // The search resumes after each match. For example, the open piece "a<X>b<X>" with value "V"
      // becomes open "a", value "V", open "b", value "V"; Push drops the empty tail.
      for (size_t at; (at = piece.upper.find(upper, from)) != std::string::npos; from = at + upper.size()) {
        Push(out, piece.text.substr(from, at - from), true);
        Push(out, value, false);
      }
      Push(out, piece.text.substr(from), true);
    }
    pieces_ = std::move(out);
    return true;
  }

  // Whether the first occurrence of the macro ends a path: it ends the text, a
  // blank follows it, or the separator of a list string does (the text begins
  // and ends with that character, which is no "<" and no letter).
  bool EndsPath(std::string_view macro) const {
    // Callers must have checked Contains first, because at is dereferenced without a test.
    const std::optional<Position> at = Find(UpperCase(macro));
    // CharAt moves into the following pieces, so the character after the macro may begin an
    // inserted value or the next open piece.
    const std::optional<char> next = CharAt(at->piece, at->offset + macro.size());
    if (!next || *next == ' ') return true;
    const char first = pieces_.front().text.front(), last = pieces_.back().text.back();
    // The "<" and letter tests keep texts such as "a<WinDir>a" from passing as lists, so such a
    // folder still gets the suffix. In ",<WinDir>,x," the next character is the separator ",", so
    // the macro ends a path.
    return first == last && *next == first && first != '<' && !IsLetter(first);
  }

  // The first "<Date=c" followed somewhere by ">", with c one of "#01234567":
  // it and the character after the code become the stamp.
  void ReplaceDate(MacroSource& source) {
    static constexpr std::string_view kDate = "<DATE=";
    for (size_t i = 0; i < pieces_.size(); ++i) {
      if (!pieces_[i].open) continue;
      const std::string& upper = pieces_[i].upper;
      const size_t at = upper.find(kDate);
      if (at == std::string::npos) continue;
      const size_t code = at + kDate.size();
      // A first "<Date=" without a later ">" or with a bad code ends the search; later pieces are
      // not tried.
      if (upper.find('>', code) == std::string::npos) return;
      if (std::string_view("#01234567").find(upper[code]) == std::string_view::npos) return;
      // The text is moved out because this piece is erased just below.
      const std::string text = std::move(pieces_[i].text);
      std::vector<Piece> replaced;
      Push(replaced, text.substr(0, at), true);
      Push(replaced, source.DateText(text[code]), false);
      // Skips the code and the one character after it, whatever that is: "<Date=6>.txt" leaves
      // ".txt", and "<Date=6x>" leaves ">".
      Push(replaced, text.substr(code + 2), true);
      pieces_.erase(pieces_.begin() + static_cast<std::ptrdiff_t>(i));
      // The piece is swapped in place for up to three pieces, so the order of the text is kept.
      pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(i), replaced.begin(), replaced.end());
      return;
    }
  }

  // Joining the pieces drops the open/inserted split; the result serves as the final text and as
  // the service candidate compared in ServiceDir.
  std::string Flat() const {
    std::string text;
    for (const Piece& piece : pieces_) text += piece.text;
    return text;
  }

private:
  struct Piece {
    std::string text, upper;  // upper: open pieces only
    bool open;
  };
  struct Position {
    size_t piece, offset;
  };

  static void Push(std::vector<Piece>& pieces, std::string text, bool open) {
    // Empty pieces are never stored, so every piece has at least one character; EndsPath relies on
    // that for front() and back().
    if (text.empty()) return;
    std::string upper = open ? UpperCase(text) : std::string();
    pieces.push_back({std::move(text), std::move(upper), open});
  }

  // A match never spans two pieces. This includes two open pieces left side by side when an empty
  // value was dropped between them.
  std::optional<Position> Find(const std::string& upperMacro) const {
    for (size_t i = 0; i < pieces_.size(); ++i) {
      if (!pieces_[i].open) continue;
      const size_t at = pieces_[i].upper.find(upperMacro);
      if (at != std::string::npos) return Position{i, at};
    }
    return std::nullopt;
  }

  std::optional<char> CharAt(size_t piece, size_t offset) const {
    for (; piece < pieces_.size(); ++piece, offset = 0) {
      // An offset past this piece's end moves on to the start of the next piece; nullopt means the
      // macro ends the text.
      if (offset < pieces_[piece].text.size()) return pieces_[piece].text[offset];
    }
    return std::nullopt;
  }

  std::vector<Piece> pieces_;
};

// Custom macros: each "<...>" token found in the table is replaced by its
// value; the scan goes on after the value, so the table cannot feed itself.
std::string ExpandCustom(std::string_view text, std::string_view table) {
  std::string out;
  size_t pos = 0;
  for (size_t open; (open = text.find('<', pos)) != std::string_view::npos;) {
    const size_t close = text.find('>', open + 1);
    if (close == std::string_view::npos) break;
    const std::string token(text.substr(open, close - open + 1));
    // The token itself is passed as the fallback, so a result equal to the token is taken to mean
    // the table has no such key.
    const std::string value = SUB::Value(table, token, true, false, "", token);
    out.append(text.substr(pos, open - pos));
    // Example: in "<a<B>" with key "<B>", the token "<a<B>" is missing, so "<" is copied and the
    // scan resumes at "a<B>", where it finds "<B>".
    if (value == token) {  // no such key: look for the next "<" inside the token
      out += '<';
      pos = open + 1;
    } else {
      out += value;
      // The value goes into out, and the later steps still scan out for macros, so custom values
      // can be built from the other macros.
      pos = close + 1;
    }
  }
  // A "<" with no ">" after it ends the loop, and the rest is copied as it is.
  out.append(text.substr(pos));
  return out;
}

bool HasDots(std::string_view path) {
  // Only ".." next to a backslash counts; "a/../b" or a bare ".." is left alone.
  return path.find("\\..") != std::string_view::npos || path.find("..\\") != std::string_view::npos;
}

// ".." resolved by the system's full path, item by item in a list string.
std::string ResolveDots(MacroSource& source, const std::string& text) {
  if (!HasDots(text)) return text;
  // The text is not empty here, since HasDots found "..". Example list: "|C:\a\..\b|D:\c|" becomes
  // "|C:\b|D:\c|", with the empty first and last items kept.
  if (text[0] != ',' && text[0] != '|') return source.FullPath(text);
  const char separator = text[0];
  std::string out;
  size_t start = 0;
  for (size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1) {
    const std::string item = text.substr(start, end - start);
    out += (HasDots(item) ? source.FullPath(item) : item) + separator;
  }
  const std::string rest = text.substr(start);
  return out + (HasDots(rest) ? source.FullPath(rest) : rest);
}

// It is used only so that the service-path comparison does not depend on doubled backslashes.
std::string CollapseDoubledBackslashes(std::string_view text) { return ReplaceUntilGone(text, "\\\\", "\\"); }

// One expansion: the source's values, each asked at most once.
class Expansion {
public:
  // source and settings are held by reference, and dirSuffix_ views the caller's text, so all
  // three must outlive the expansion.
  Expansion(MacroSource& source, const MacroSettings& settings, std::string_view dirSuffix)
      : source_(source), settings_(settings), dirSuffix_(dirSuffix) {}

  void FixedValues(MacroText& text) {
    Plain(text, "<LoggedUserName>", [&] { return Value(MacroValue::LoggedUserName); });
    Plain(text, "<UserName>", [&] { return Value(MacroValue::RegisteredOwner); });
    Plain(text, "<CompanyName>", [&] { return Value(MacroValue::RegisteredOrganization); });
    Plain(text, "<ComputerName>", [&] { return Value(MacroValue::ComputerName); });
    Plain(text, "<CurrentDomainName>", [&] { return Value(MacroValue::UserDomain); });
    Plain(text, "<LastExecutableExitCode>", [&] { return std::to_string(settings_.lastExitCode); });
    // Example: 5,767,168 bytes is 5.5 MiB, which llround rounds away from zero to "6".
    Plain(text, "<ReqFreeDiskSpaceMB>",
          [&] { return std::to_string(std::llround(static_cast<double>(settings_.requiredSpace) / 1048576.0)); });
    static constexpr std::pair<const char*, const char*> kHostMacros[] = {
        {"<EnteredUserName>", "UserName"},
        {"<EnteredCompanyName>", "CompanyName"},
        {"<EnteredSerialNum>", "SerialNum"},
        {"<EnteredStartProgramMenu>", "EnteredStartProgramMenu"},
        {"<VendorCompanyName>", "VendorCompanyName"},
        {"<ProjectName>", "ProjectName"},
        {"<ProgramDescriptiveName>", "ProgramDescriptiveName"},
        {"<ProgramVersion>", "ProgramVersion"},
        {"<SelectedLanguage>", "SelectedLanguage"},
    };
    // Without a host hook, Host returns empty text for these.
    for (const auto& host : kHostMacros) Plain(text, host.first, [&] { return Host(host.second); });
  }

  // The folder macros; true when the text changed.
  bool Folders(MacroText& text) {
    // This counts as a change, so it also triggers the install-macro drop below and the backslash
    // collapse in the caller.
    bool changed = Plain(text, "<UnInstallExePath>", [&] { return Host("UnInstallExePath"); });
    // Avoids eight source lookups when no run-time macro occurs.
    if (text.Contains("<RunTimeDir_")) {
      for (int i = 1; i <= 8; ++i) {
        changed |= Folder(text, "<RunTimeDir_" + std::to_string(i) + ">", [&] { return source_.RunTimeDir(i); });
      }
    }
    changed |= Folder(text, "<Application Folder>", [&] { return settings_.installDir; });
    changed |= Folder(text, "<Common Folder>", [&] { return settings_.commonDir; });
    changed |= Folder(text, "<Auxiliary Folder>", [&] { return settings_.auxDir; });
    changed |= Folder(text, "<Windows Directory>", [&] { return Value(MacroValue::WindowsDir); });
    changed |= Folder(text, "<System Directory>", [&] { return Value(MacroValue::SystemDir); });
    changed |= Folder(text, "<System16 Directory>", [&] { return Value(MacroValue::System16Dir); });
    // A text that names one of the folders above drops the installation-folder
    // macros; "<AbsoluteDir>" goes in any case.
    if (changed) {
      for (const char* macro : {"<InstallDir>", "<InstallCommonDir>", "<InstallAuxDir>"}) text.Replace(macro, "");
    }
    // Replace reports whether the macro was present, so removing "<AbsoluteDir>" also counts as a
    // change.
    changed |= text.Replace("<AbsoluteDir>", "");

    changed |= Folder(text, "<InstallDir>", [&] { return settings_.installDir; });
    changed |= Folder(text, "<InstallCommonDir>", [&] { return settings_.commonDir; });
    changed |= Folder(text, "<InstallAuxDir>", [&] { return settings_.auxDir; });
    changed |= Folder(text, "<WinDir>", [&] { return Value(MacroValue::WindowsDir); });
    changed |= Folder(text, "<WinSysDir>", [&] { return Value(MacroValue::SystemDir); });
    changed |= Folder(text, "<WinSys32Dir>", [&] { return Value(MacroValue::SystemDir); });
    changed |= Folder(text, "<WinSys16Dir>", [&] { return Value(MacroValue::System16Dir); });

    const std::pair<const char*, std::function<std::string()>> kDrives[] = {
        {"Install", [&] { return settings_.installDir; }},
        {"Win", [&] { return Value(MacroValue::WindowsDir); }},
        {"WinSys", [&] { return Value(MacroValue::SystemDir); }},
        {"Origin", [&] { return Value(MacroValue::OriginDir); }},
    };
    for (const auto& drive : kDrives) {
      // Drive takes the first three characters, such as "C:\" from "C:\Windows", and Disk takes
      // two, "C:". Plain adds no suffix; an empty folder gives empty text.
      changed |= Plain(text, std::string("<") + drive.first + "Drive>", [&] { return drive.second().substr(0, 3); });
      changed |= Plain(text, std::string("<") + drive.first + "Disk>", [&] { return drive.second().substr(0, 2); });
    }

    static constexpr std::pair<const char*, MacroValue> kFolders[] = {
        {"<StartMenuDir>", MacroValue::StartMenuDir},
        {"<ProgramFilesDir>", MacroValue::ProgramFilesDir},
        {"<CommonFilesDir>", MacroValue::CommonFilesDir},
        {"<FontDir>", MacroValue::FontDir},
        {"<SrcDir>", MacroValue::OwnDir},
        {"<OriginDir>", MacroValue::OriginDir},
        {"<TempDir>", MacroValue::TempDir},
    };
    for (const auto& folder : kFolders) changed |= Folder(text, folder.first, [&] { return Value(folder.second); });
    // Runs after the fixed folders, so candidate paths are compared with those already expanded.
    changed |= ServiceDir(text);

    static constexpr const char* kShellMacros[kShellFolderCount] = {
        "<UserDir>",
        "<UserAppDataDir>",
        "<UserLocalAppDataDir>",
        "<MyDocumentsDir>",
        "<UserStartMenuDir>",
        "<UserStartProgramMenuDir>",
        "<UserDesktopDir>",
        "<DocumentsAndSettingsDir>",
        "<AllUsersDir>",
        "<AllUsersAppDataDir>",
        "<AllUsersDocumentsDir>",
        "<AllUsersStartMenuDir>",
        "<AllUsersStartProgramMenuDir>",
        "<AllUsersDesktopDir>",
    };
    for (int i = 0; i < kShellFolderCount; ++i) {
      // The index i is cast to ShellFolder, so kShellMacros must follow that enum's order.
      changed |= Folder(text, kShellMacros[i], [&] { return source_.SpecialFolder(static_cast<ShellFolder>(i)); });
    }
    // changed tells the caller to collapse backslashes.
    return changed;
  }

private:
  std::string Value(MacroValue which) {
    std::optional<std::string>& slot = values_[static_cast<int>(which)];
    // The optional tells "not yet asked" apart from an empty answer, so an empty value is cached
    // too.
    if (!slot) slot = source_.Value(which);
    return *slot;
  }
  std::string Host(const char* name) const { return settings_.hostValue ? settings_.hostValue(name) : std::string(); }

  template <class Get>
  static bool Plain(MacroText& text, std::string_view macro, Get value) {
    // value() runs only when the macro is present, so absent macros cause no lookup.
    return text.Contains(macro) && text.Replace(macro, value());
  }
  template <class Get>
  bool Folder(MacroText& text, std::string_view macro, Get value) {
    if (!text.Contains(macro)) return false;
    std::string replacement = value();
    // The first occurrence decides the suffix for every occurrence. With suffix "\", "<TempDir>x"
    // gives "C:\Temp\x", but "<TempDir>" alone gives "C:\Temp".
    if (!text.EndsPath(macro)) replacement.append(dirSuffix_);
    return text.Replace(macro, replacement);
  }

  // The launcher's folder; but when the host lists service programs, the
  // folder of the first listed program whose path the expansion then holds.
  bool ServiceDir(MacroText& text) {
    static constexpr std::string_view kMacro = "<ServiceDir>";
    if (!text.Contains(kMacro)) return false;
    const int count = SUB::Count(settings_.serviceList);
    for (int i = 0; i < count; ++i) {
      const std::string path = SUB::Item(settings_.serviceList, i);
      if (path.empty()) continue;
      // The trial expansion works on a copy; the real text changes only on a match.
      MacroText candidate = text;
      Folder(candidate, kMacro, [&] { return FolderOf(path, false); });
      // The candidate is taken when PosNoCase returns a nonzero position, with doubled backslashes
      // collapsed on both sides.
      if (PosNoCase(CollapseDoubledBackslashes(path), CollapseDoubledBackslashes(candidate.Flat())) != 0) {
        text = std::move(candidate);
        return true;
      }
    }
    // The fallback when the list is empty or no listed program matches.
    return Folder(text, kMacro, [&] { return Value(MacroValue::OwnDir); });
  }

  MacroSource& source_;
  const MacroSettings& settings_;
  std::string_view dirSuffix_;
  // One slot per MacroValue, indexed by the enum's value, so kMacroValueCount must cover every
  // enumerator.
  std::optional<std::string> values_[kMacroValueCount];
};

// Keeps the last two digits: 2024 gives "24".
std::string TwoDigits(int value) { return ZeroPad(value % 100, 2); }

std::string FourDigits(int value) { return ZeroPad(value, 4); }

}  // namespace

std::string ExpandMacrosWith(MacroSource& source, const MacroSettings& settings, std::string_view text,
                             std::string_view dirSuffix, bool resolveDots, bool withDirs, bool withCustom) {
  std::string result(text);
  // A text without "<" skips expansion and reaches only the dot step.
  if (result.find('<') != std::string::npos) {
    // Custom tokens are expanded first, so their values pass through every later step.
    MacroText pieces(withCustom ? ExpandCustom(result, settings.customMacros) : result);
    pieces.ReplaceDate(source);
    Expansion expansion(source, settings, dirSuffix);
    expansion.FixedValues(pieces);
    // When withDirs is false, the && skips Folders entirely.
    const bool folders = withDirs && expansion.Folders(pieces);
    result = pieces.Flat();
    if (folders) result = CollapseBackslashes(result, false);
  }
  // Dot resolution runs even when the text held no macro.
  return resolveDots ? ResolveDots(source, result) : result;
}

std::string DateStampText(char code, double dateTime, const DateNames& names) {
  const DateFields f = SplitDateTime(dateTime);
  const std::string dd = TwoDigits(f.day), mm = TwoDigits(f.month), yy = TwoDigits(f.year);
  const std::string yyyy = FourDigits(f.year);
  switch (code) {
    // Maps months 1..12 to indexes 0..11: month 1 gives 12 % 12 = 0, and month 12 gives 23 % 12 =
    // 11.
    case '#': return dd + names.dateSeparator + names.months[(f.month + 11) % 12] + names.dateSeparator + yyyy;
    // fabs makes dates before 2000 count upward too, and the cast truncates: noon on 3 January
    // 2000 is 2.5 days, which gives "2".
    case '0': return std::to_string(static_cast<int64_t>(std::fabs(dateTime - DateTimeFromFields(2000, 1, 1))));
    case '1': return dd + "-" + mm + "-" + yy;
    case '2': return mm + "-" + dd + "-" + yy;
    case '3': return yy + "-" + mm + "-" + dd;
    case '4': return dd + "-" + mm + "-" + yyyy;
    case '5': return mm + "-" + dd + "-" + yyyy;
    case '6': return yyyy + "-" + mm + "-" + dd;
    case '7':
      return yyyy + "-" + mm + "-" + dd + " " + TwoDigits(f.hour) + names.timeSeparator + TwoDigits(f.minute) +
             names.timeSeparator + TwoDigits(f.second);
  }
  return {};
}

// One day is 86400 seconds, so 0.5 gives 43200.
int64_t DateTimeSeconds(double dateTime) { return std::llround(dateTime * 86400.0); }

}  // namespace vk
