/*
 * Decides from text alone which folder a free-space query names, whether a path is a whole drive,
 * the self-delete batch's text and name, and the names tried for a fresh folder. MakeFreshFolder
 * drives removing and creating through FreshFolderOps, so the system calls stay with the caller.
 */
#include "system/FilesCore.h"


namespace vk {

namespace {
char UpperAscii(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

// A path as the command processor reads it inside a batch file.
std::string BatchQuoted(std::string_view path) {
  std::string quoted = "\"";
  // Every % is doubled, so C:\a%b\x.exe is written as "C:\a%%b\x.exe".
  for (char ch : path) quoted += ch == '%' ? std::string("%%") : std::string(1, ch);
  return quoted + "\"";
}
}  // namespace

std::string DriveRootOf(std::string_view path) {
  if (path.empty()) return {};
  return std::string(1, UpperAscii(path[0])) + ":\\";
}

bool IsWholeDrive(std::string_view path) {
  while (path.size() > 1 && (path.back() == '\\' || path.back() == '/')) path.remove_suffix(1);
  // Trailing separators are stripped first, one character always kept, so an empty path or a lone
  // separator counts as whole.
  if (path.empty() || path == "\\" || path == "/") return true;
  if (path.size() == 2 && path[1] == ':') return true;
  // A network share: two leading backslashes, a server, one more backslash, a share.
  if (path.size() > 2 && path.substr(0, 2) == "\\\\") {
    // For \\srv\sh the backslash after srv is found and none follows it, so it is a whole drive;
    // \\srv\sh\dir is not.
    size_t server = path.find('\\', 2);
    return server == std::string_view::npos || path.find('\\', server + 1) == std::string_view::npos;
  }
  return false;
}

bool HasDriveRoot(std::string_view path) { return path.size() >= 3 && path.substr(1, 2) == ":\\"; }

std::string DiskFreeQueryFolder(std::string_view path, bool extendedQuery) {
  std::string folder(path);
  for (char& ch : folder)
    if (ch == '/') ch = '\\';
  if (folder.empty()) return {};
  if (!extendedQuery || folder.size() < 3) return DriveRootOf(folder);
  size_t cut = folder.find('\\', 3);
  if (cut != std::string::npos) folder.erase(cut);
  return folder;
}

std::string SelfDeleteBatchText(std::string_view exe, std::string_view folder, std::string_view batch,
                                bool removeFolder, std::string_view pingProgram) {
  std::string text = "SET TRIES=0\r\n:START\r\n";
  text += "DEL " + BatchQuoted(exe) + "\r\n";
  text += "IF NOT exist " + BatchQuoted(exe) + " GOTO DONE\r\n";
  text += "SET /A TRIES+=1\r\n";
  text += "IF %TRIES% GEQ " + std::to_string(kSelfDeleteTries) + " GOTO DONE\r\n";
  // Two echoes to the own machine are one second apart.
  text += BatchQuoted(pingProgram) + " -n 2 127.0.0.1 >NUL\r\n";
  text += "GOTO START\r\n:DONE\r\n";
  if (removeFolder) text += "RD " + BatchQuoted(folder) + "\r\n";
  text += "DEL " + BatchQuoted(batch) + "\r\n";
  return text;
}

std::string SelfDeleteBatchName(uint64_t tag) {
  std::string hex;
  do {
    // Digits are put in front, least significant first; a tag of 0 still gives one digit.
    hex.insert(hex.begin(), "0123456789ABCDEF"[tag & 15]);
    tag >>= 4;
  } while (tag != 0);
  return "_DEL_ME_" + hex + ".BAT";
}

std::string OtherFolderName(std::string_view base, int k) {
  std::string name(base);
  if (k > 0) name += "_" + std::to_string(k);
  return name;
}

std::string MakeFreshFolder(std::string_view base, FreshFolderOps& ops, int names) {
  // Name 0 is base itself, then base_1 and on; each name is cleared before the create, and the
  // first one created is returned.
  for (int k = 0; k < names; ++k) {
    std::string name = OtherFolderName(base, k);
    ops.RemoveAtName(name);
    if (ops.CreateNew(name)) return name;
  }
  return {};
}

}  // namespace vk
