/*
 * Reads one registry value as text. The path is split, its root is mapped to the predefined
 * handle, the key is opened for reading and the value is fetched into a 10241-byte buffer, then
 * rendered by RegistryValueText. Each failure returns the caller's default.
 */
#include "system/UtilsRegistry.h"

#include <windows.h>

#include "system/WinOwners.h"

namespace vk {

namespace {
constexpr DWORD kValueBufferSize = 10241;

HKEY RootKeyHandle(RegRoot root) {
  switch (root) {
    case RegRoot::ClassesRoot: return HKEY_CLASSES_ROOT;
    case RegRoot::LocalMachine: return HKEY_LOCAL_MACHINE;
    case RegRoot::Users: return HKEY_USERS;
    case RegRoot::CurrentConfig: return HKEY_CURRENT_CONFIG;
    case RegRoot::DynData: return HKEY_DYN_DATA;
    case RegRoot::CurrentUser: break;
  }
  // CurrentUser and any other value map to HKEY_CURRENT_USER.
  return HKEY_CURRENT_USER;
}

RegistryKey OpenKey(HKEY root, const std::string& subkey, REGSAM access) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, subkey.c_str(), 0, access, &key) != ERROR_SUCCESS) return {};
  return RegistryKey(key);
}
}  // namespace

std::string ReadRegValue(std::string_view path, std::string_view valueName, std::string_view def,
                         bool use64BitView) {
  RegistryPath where = SplitRegistryPath(path);
  // c_str would cut a subkey at an inner NUL and open a different key.
  if (where.subkey.find('\0') != std::string::npos) return std::string(def);
  RegistryKey key = OpenKey(RootKeyHandle(where.root), where.subkey, KEY_READ | (use64BitView ? KEY_WOW64_64KEY : 0));
  if (!key) return std::string(def);
  std::string name(valueName);
  std::string data(kValueBufferSize, '\0');
  DWORD type = 0;
  DWORD size = kValueBufferSize;
  // A value larger than the buffer makes the query fail, so it too gives the default.
  if (RegQueryValueExA(key.Get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                       &size) != ERROR_SUCCESS) {
    return std::string(def);
  }
  data.resize(size < kValueBufferSize ? size : kValueBufferSize);
  return RegistryValueText(type, data);
}

}  // namespace vk
