/*
 * Gathers facts about the running system, the user and the screen through Win32 calls. The Windows
 * version is read once into a static record that the version queries and naming helpers build on,
 * and pure helpers turn that record into answers. Counter frequency, screen density, elevation and
 * the environment flag are each computed on first use and kept in function statics. Most other
 * functions query the system on each call and give empty text, zero or false on failure.
 */
#include "system/UtilsSysInfo.h"

#include <shellapi.h>

#include <cstring>
#include <vector>

#include "system/UtilsRegistry.h"
#include "system/UtilsText.h"
#include "system/UtilsVersion.h"
#include "system/Win64.h"
#include "system/WinOwners.h"

namespace vk {

namespace {
WindowsVersionRecord ReadWindowsVersion() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  WindowsVersionRecord v;
  // On failure the default-constructed record is returned.
  if (!GetVersionExA(&info)) return v;
  v.major = info.dwMajorVersion;
  v.minor = info.dwMinorVersion;
  // The 9x family keeps its version in the high word of the build number.
  v.build = info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS ? LOWORD(info.dwBuildNumber) : info.dwBuildNumber;
  v.platformId = info.dwPlatformId;
  v.servicePack.assign(info.szCSDVersion, strnlen(info.szCSDVersion, sizeof info.szCSDVersion));
  // Only when the major is at least 6 and the minor at least 3 is kernel32's product version
  // handed to CorrectedWindowsVersion to replace the reported values.
  if (v.major >= 6 && v.minor >= 3) v = CorrectedWindowsVersion(v, KernelProductVersion());
  return v;
}
}  // namespace

const WindowsVersionRecord& GetWindowsVersion() {
  // Read once, on first use; later calls share the same record.
  static const WindowsVersionRecord record = ReadWindowsVersion();
  return record;
}

std::string KernelProductVersion() { return GetProductVersion(SystemLibraryPath("kernel32.dll"), 1, 4); }

bool IsWindowsNT() { return IsNtRecord(GetWindowsVersion()); }

bool IsWindowsXP() {
  static const bool answer = IsXpRecord(GetWindowsVersion());
  return answer;
}

bool IsWindows8OrLater() { return IsWindows8OrLaterRecord(GetWindowsVersion()); }

bool IsWindowsServer() {
  // A nonzero SM_SERVERR2 is enough; otherwise the product type decides, and a failed version
  // query gives false.
  if (GetSystemMetrics(SM_SERVERR2) != 0) return true;
  OSVERSIONINFOEXA info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info))) return false;
  return info.wProductType == VER_NT_DOMAIN_CONTROLLER || info.wProductType == VER_NT_SERVER;
}

void GetWindowsName(std::string& versionText, std::string& name, std::string& servicePack, uint32_t& build,
                    uint32_t& id) {
  // Recomputed on each call, including the server check.
  WindowsName n = WindowsNameOf(GetWindowsVersion(), Is64BitWindows(), IsWindowsServer());
  versionText = n.versionText;
  name = n.name;
  servicePack = n.servicePack;
  build = n.build;
  id = n.id;
}

uint32_t GetWindowsId() { return WindowsNameOf(GetWindowsVersion(), Is64BitWindows(), IsWindowsServer()).id; }

std::string UserName() {
  char buffer[256];
  DWORD size = sizeof buffer;
  // A name that does not fit in 256 bytes makes the call fail and gives empty text.
  if (!GetUserNameA(buffer, &size) || size == 0) return "";
  return Trim(std::string_view(buffer, strnlen(buffer, sizeof buffer)));
}

std::string ComputerName() {
  char buffer[256];
  DWORD size = sizeof buffer;
  if (!GetComputerNameA(buffer, &size)) return "";
  return Trim(std::string_view(buffer, strnlen(buffer, sizeof buffer)));
}

std::string AccountDomain(std::string_view account) {
  std::string accountZ(account);
  DWORD sidSize = 0, domainSize = 0;
  SID_NAME_USE use;
  // The first call only learns the sizes.
  LookupAccountNameA(nullptr, accountZ.c_str(), nullptr, &sidSize, nullptr, &domainSize, &use);
  // Zero sizes mean the account was not found; the second call fills the SID and domain, with one
  // extra byte kept as terminator.
  if (sidSize == 0 || domainSize == 0) return "";
  std::vector<char> sid(sidSize);
  std::vector<char> domain(domainSize + 1, '\0');
  if (!LookupAccountNameA(nullptr, accountZ.c_str(), sid.data(), &sidSize, domain.data(), &domainSize, &use)) {
    return "";
  }
  return std::string(domain.data(), strnlen(domain.data(), domain.size()));
}

std::string UserDomain() { return AccountDomain(UserName()); }

std::string WindowsInfoKey() { return WindowsInfoKeyFor(IsWindowsNT()); }

std::string RegisteredOwner() {
  // Falls back to the user name; on 64-bit Windows the 64-bit view is read.
  return Trim(ReadRegValue(WindowsInfoKey(), "RegisteredOwner", UserName(), Is64BitWindows()));
}

std::string RegisteredOrganization() {
  return Trim(ReadRegValue(WindowsInfoKey(), "RegisteredOrganization", "", Is64BitWindows()));
}

int64_t MillisecondClock() {
  // E.g. a frequency of 10,000,000 gives 0.0001 ms per count, so a counter of 25,000,000 reads
  // 2500 ms; without a counter every reading is 0.
  static const double msPerCount = [] {
    LARGE_INTEGER frequency{};
    return QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0 ? 1000.0 / frequency.QuadPart : 0.0;
  }();
  LARGE_INTEGER counter{};
  QueryPerformanceCounter(&counter);
  return static_cast<int64_t>(counter.QuadPart * msPerCount);
}

int ScreenPixelsPerInch() {
  static const int ppi = [] {
    HDC screen = GetDC(nullptr);
    int value = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    return value;
  }();
  return ppi;
}

// MulDiv rounds: 12 points at 96 pixels per inch give 16 pixels.
int PointsToPixels(int points) { return MulDiv(points, ScreenPixelsPerInch(), 72); }

POINT CenterInWorkArea(int width, int height) {
  RECT area{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  // E.g. a work area 1920 wide and a window 800 wide give x = left + 560; a failed query leaves
  // the area at zero.
  POINT where;
  where.x = area.left + (area.right - area.left - width) / 2;
  where.y = area.top + (area.bottom - area.top - height) / 2;
  return where;
}

HWND RootOwner(HWND window) {
  if (!window) return nullptr;
  // Each step asks for the owner of the window just reached, so the loop ends at the top of the
  // owner chain.
  for (HWND owner = GetWindow(window, GW_OWNER); owner; owner = GetWindow(window, GW_OWNER)) window = owner;
  return window;
}

std::string WindowClassName(HWND window) {
  if (!window) return "";
  char buffer[1024];
  int n = GetClassNameA(window, buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, n) : "";
}

std::string WindowText(HWND window) {
  if (!window) return "";
  // Text beyond 102400 characters is cut.
  std::vector<char> buffer(102401);
  int n = GetWindowTextA(window, buffer.data(), static_cast<int>(buffer.size()));
  return n > 0 ? std::string(buffer.data(), n) : "";
}

bool ShellOpen(std::string_view file, std::string_view parameters, int showCmd) {
  std::string fileZ(file), parametersZ(parameters);
  HINSTANCE result = ShellExecuteA(GetDesktopWindow(), nullptr, fileZ.c_str(), parametersZ.c_str(), nullptr,
                                   showCmd);
  // ShellExecute reports success with a value above 32.
  return reinterpret_cast<INT_PTR>(result) > 32;
}

bool ProcessIsElevated() {
  static const bool elevated = [] {
    WinHandle token;
    // Computed once; a token that cannot be opened counts as not elevated.
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Receive())) return false;
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    if (GetTokenInformation(token.Get(), TokenElevation, &elevation, sizeof elevation, &size))
      return elevation.TokenIsElevated != 0;
    // Before elevation existed an administrator always ran with all rights.
    BYTE admins[SECURITY_MAX_SID_SIZE];
    DWORD sidSize = sizeof admins;
    BOOL member = FALSE;
    return CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, admins, &sidSize) &&
           CheckTokenMembership(nullptr, admins, &member) && member;
  }();
  return elevated;
}

bool DeveloperMode() {
  static const bool on = [] {
    char value[8];
    DWORD n = GetEnvironmentVariableA("ZAD", value, sizeof value);
    // On only when the variable holds exactly this three-character text; read once per process.
    return n == 3 && std::string_view(value, n) == "735";
  }();
  return on;
}

}  // namespace vk
