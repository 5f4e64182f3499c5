#include "system/Win64.h"

namespace vk {

namespace {
// A file name alone: no folder, drive or stream, nothing the system would cut.
bool IsBareLibraryName(std::string_view name) {
  constexpr std::string_view kPathCharacters("\\/:\0", 4);
  return !name.empty() && name.size() < MAX_PATH && name.find_first_of(kPathCharacters) == std::string_view::npos &&
         name != "." && name != "..";
}

template <typename Fn>
Fn SystemFunction(const char* library, const char* function) {
  HMODULE module = GetModuleHandleA(library);
  if (!module) module = LoadSystemLibrary(library);
  return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, function))) : nullptr;
}

bool DetectWow64() {
  using NativeInfoFn = void(WINAPI*)(SYSTEM_INFO*);
  using IsWow64Fn = BOOL(WINAPI*)(HANDLE, BOOL*);
  auto nativeInfo = SystemFunction<NativeInfoFn>("kernel32.dll", "GetNativeSystemInfo");
  if (!nativeInfo) return false;
  SYSTEM_INFO info{};
  nativeInfo(&info);
  auto isWow64 = SystemFunction<IsWow64Fn>("kernel32.dll", "IsWow64Process");
  BOOL wow64 = FALSE;
  if (!isWow64 || !isWow64(GetCurrentProcess(), &wow64) || !wow64) return false;
  return SystemFunction<FARPROC>("kernel32.dll", "Wow64DisableWow64FsRedirection") &&
         SystemFunction<FARPROC>("kernel32.dll", "Wow64RevertWow64FsRedirection") &&
         SystemFunction<FARPROC>("kernel32.dll", "GetSystemWow64DirectoryA") &&
         SystemFunction<FARPROC>("advapi32.dll", "RegDeleteKeyExA");
}
}  // namespace

bool Is64BitWindows() {
  static const bool answer = DetectWow64();
  return answer;
}

namespace win64_detail {

bool SystemSearchFlagSupported() {
  // The loader's search flags came with the same update as AddDllDirectory,
  // and are built into Windows 8 and later.
  static const bool supported = GetProcAddress(GetModuleHandleA("kernel32.dll"), "AddDllDirectory") != nullptr;
  return supported;
}

HMODULE LoadWithSystemSearchFlag(std::string_view name) {
  if (!IsBareLibraryName(name)) return nullptr;
  std::string nameZ(name);
  return LoadLibraryExA(nameZ.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

HMODULE LoadByFullPath(std::string_view name) {
  std::string path = SystemLibraryPath(name);
  if (path.empty()) return nullptr;
  // Its own dependencies are then looked for beside it, in the system folder.
  return LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace win64_detail

std::string SystemLibraryPath(std::string_view name) {
  if (!IsBareLibraryName(name)) return "";
  char folder[MAX_PATH + 1];
  UINT n = GetSystemDirectoryA(folder, sizeof folder);
  if (n == 0 || n >= sizeof folder) return "";
  std::string path(folder, n);
  if (path.back() != '\\') path += '\\';
  path.append(name);
  return path.size() < MAX_PATH ? path : "";
}

HMODULE LoadSystemLibrary(std::string_view name) {
  if (win64_detail::SystemSearchFlagSupported()) {
    HMODULE module = win64_detail::LoadWithSystemSearchFlag(name);
    // A loader that rejects the flag after all still gets the full path.
    if (module || GetLastError() != ERROR_INVALID_PARAMETER) return module;
  }
  return win64_detail::LoadByFullPath(name);
}

bool RestrictLibrarySearch() {
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetDefaultDllDirectories")));
  if (setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) return true;
  SetDllDirectoryA("");
  return false;
}

FARPROC LoadFunction(std::string_view library, std::string_view function) {
  HMODULE module = LoadSystemLibrary(library);
  if (!module || function.empty() || function.find('\0') != std::string_view::npos) return nullptr;
  return GetProcAddress(module, std::string(function).c_str());
}

void PreloadSystemLibraries() {
  static const char* const kLibraries[] = {"shell32.dll", "USP10.dll", "MSLS31.dll", "RICHED32.DLL"};
  for (const char* library : kLibraries) {
    UINT previous = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    SetErrorMode(previous | SEM_NOOPENFILEERRORBOX);
    LoadSystemLibrary(library);
    SetErrorMode(previous);
  }
}

namespace {
// Part of every program's start-up, after the log is installed and before
// its main routine.
struct StartUpPreload {
  StartUpPreload() { PreloadSystemLibraries(); }
} startUpPreload;
}  // namespace

}  // namespace vk
