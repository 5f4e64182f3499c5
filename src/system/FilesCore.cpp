#include "system/FilesCore.h"

namespace vk {

namespace {
char UpperAscii(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }
}  // namespace

std::string DriveRootOf(std::string_view path) {
  if (path.empty()) return {};
  return std::string(1, UpperAscii(path[0])) + ":\\";
}

bool IsWholeDrive(std::string_view path) {
  while (path.size() > 1 && (path.back() == '\\' || path.back() == '/')) path.remove_suffix(1);
  if (path.empty() || path == "\\" || path == "/") return true;
  if (path.size() == 2 && path[1] == ':') return true;
  // A network share: two leading backslashes, a server, one more backslash, a share.
  if (path.size() > 2 && path.substr(0, 2) == "\\\\") {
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
                                bool removeFolder) {
  std::string text = ":START\r\n";
  text += "DEL " + Quoted(exe) + "\r\n";
  text += "IF exist " + Quoted(exe) + " GOTO START\r\n";
  if (removeFolder) text += "RD " + Quoted(folder) + "\r\n";
  text += "DEL " + Quoted(batch) + "\r\n";
  return text;
}

}  // namespace vk
