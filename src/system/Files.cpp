/*
 * Carries out the Win32 side of unit Files: the own executable and system folders, file sizes,
 * free disk space and ejecting a CD. Path text and the decisions come from the pure helpers
 * (FolderOf, DiskFreeQueryFolder, DriveRootOf). The only shared state is the extended free-space
 * query, looked up on the first DiskFreeSpace call and kept for the process.
 */
#include "system/Files.h"

#include <windows.h>
#include <winioctl.h>

#include "system/VDebugCore.h"
#include "system/WinOwners.h"

namespace vk {

namespace {
// Asks a system function that fills an ANSI buffer and returns the length it
// needs when the buffer is too small.
template <class Query>
std::string SystemPath(Query query) {
  // A return of at least the buffer size is the length needed, so one retry with that length plus
  // one follows; a second short answer gives an empty string.
  std::string text(MAX_PATH + 1, '\0');
  DWORD length = query(text.data(), static_cast<DWORD>(text.size()));
  if (length >= text.size()) {
    text.resize(length + 1);
    length = query(text.data(), static_cast<DWORD>(text.size()));
    if (length >= text.size()) length = 0;
  }
  text.resize(length);
  return text;
}

bool SystemLeadByte(unsigned char ch) { return IsDBCSLeadByte(ch) != FALSE; }

// The free-space unit's process-wide state: the extended query, looked up once.
using FreeSpaceEx = BOOL(WINAPI*)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
struct DiskState {
  bool lookedUp = false;
  FreeSpaceEx freeSpaceEx = nullptr;
};
DiskState& Disk() {
  static DiskState state;
  return state;
}
}  // namespace

void UseSystemLeadBytes() { SetLeadByteTest(SystemLeadByte); }

std::string OwnExePath(bool baseNameOnly) {
  std::string path(MAX_PATH + 1, '\0');
  for (;;) {
    DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // GetModuleFileNameA returns the full buffer size when the path was cut, so the buffer doubles
    // until the length fits; a return of 0 gives an empty string.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);  // truncated: a path longer than the buffer
  }
  return baseNameOnly ? FileNameWithoutExt(path, false) : path;
}

std::string OwnExeDir(bool withBackslash) { return FolderOf(OwnExePath(false), withBackslash); }

std::string WindowsDir(bool withBackslash) {
  return SetTrailingBackslash(SystemPath([](char* b, DWORD n) { return GetWindowsDirectoryA(b, n); }), withBackslash);
}

std::string SystemDir(bool withBackslash) {
  return SetTrailingBackslash(SystemPath([](char* b, DWORD n) { return GetSystemDirectoryA(b, n); }), withBackslash);
}

std::string TempDir(bool withBackslash) {
  // GetTempPathA takes the size before the buffer, the reverse of the other two queries.
  return SetTrailingBackslash(SystemPath([](char* b, DWORD n) { return GetTempPathA(n, b); }), withBackslash);
}

int64_t FileSizeByName(const std::string& path) {
  WIN32_FIND_DATAA found{};
  if (!FindHandle(FindFirstFileA(path.c_str(), &found))) return 0;
  return (static_cast<int64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
}

int64_t FileSizeByHandle(void* handle) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(static_cast<HANDLE>(handle), &size)) return 0;
  return size.QuadPart;
}

double DiskFreeSpace(const std::string& path) {
  DiskState& disk = Disk();
  // The lookup runs once; whether the query exists decides both which folder is asked and which
  // call is made.
  if (!disk.lookedUp) {
    disk.lookedUp = true;
    if (HMODULE kernel = GetModuleHandleA("kernel32.dll"))
      disk.freeSpaceEx = reinterpret_cast<FreeSpaceEx>(
          reinterpret_cast<void*>(GetProcAddress(kernel, "GetDiskFreeSpaceExA")));
  }
  std::string folder = DiskFreeQueryFolder(path, disk.freeSpaceEx != nullptr);
  if (folder.empty()) return 0;
  if (disk.freeSpaceEx) {
    ULARGE_INTEGER available{}, total{}, free{};
    // When the folder itself cannot be asked, its drive root is tried before giving 0.
    if (disk.freeSpaceEx(folder.c_str(), &available, &total, &free) ||
        disk.freeSpaceEx(DriveRootOf(folder).c_str(), &available, &total, &free))
      return static_cast<double>(available.QuadPart);
    return 0;
  }
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
  if (!GetDiskFreeSpaceA(folder.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters)) return 0;
  // The product is formed in double, so large disks do not overflow the 32-bit counts.
  return static_cast<double>(sectorsPerCluster) * bytesPerSector * freeClusters;
}

bool EjectCD(const std::string& path) {
  try {
    if (path.empty()) return false;
    std::string root = DriveRootOf(path);
    // Only letters A to Z whose root the system reports as a CD-ROM go on; DriveRootOf has
    // upper-cased the letter.
    if (root[0] < 'A' || root[0] > 'Z' || GetDriveTypeA(root.c_str()) != DRIVE_CDROM) return false;
    const std::string device = "\\\\.\\" + root.substr(0, 2);
    auto handleText = [](const WinHandle& h) { return static_cast<long long>(reinterpret_cast<intptr_t>(h.Get())); };
    WinHandle h(CreateFileA(device.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, 0, nullptr));
    Log() << "EjectCD-2: " << device << " " << handleText(h) << LogEnd;
    // When read-write access is refused, a read-only open is tried.
    if (!h) {
      h.Reset(CreateFileA(device.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                          0, nullptr));
      Log() << "EjectCD-3: " << device << " " << handleText(h) << LogEnd;
    }
    if (!h) return false;
    DWORD returned = 0;
    return DeviceIoControl(h.Get(), IOCTL_STORAGE_EJECT_MEDIA, nullptr, 0, nullptr, 0, &returned, nullptr) != FALSE;
  } catch (...) {
    return false;
  }
}

}  // namespace vk
