// Win32 side of the file seam. Paths are ANSI byte strings, as everywhere in
// the launcher.
#include "system/BinFile.h"

#include <windows.h>

namespace vk {

namespace {
// Turns the stored intptr_t back into the Win32 HANDLE it was made from.
HANDLE H(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
}

BinFile& BinFile::operator=(BinFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    other.handle_ = kNoHandle;
  }
  return *this;
}

// Any file already open is closed first. By default others may read, write and delete or rename
// the file while it is open.
bool BinFile::Open(const std::string& path, Mode mode) {
  Close();
  DWORD access = GENERIC_READ, disposition = OPEN_EXISTING;
  DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, flags = FILE_ATTRIBUTE_NORMAL;
  // With FILE_APPEND_DATA but no FILE_WRITE_DATA, every write goes to the end of the file whatever
  // the file pointer says. The attribute rights let GetFileInformationByHandle and SetFileTime
  // work on such a handle.
  const DWORD appendAccess = FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE;
  switch (mode) {
    case Mode::Read: break;
    case Mode::Update: access |= GENERIC_WRITE; break;
    case Mode::Create: access |= GENERIC_WRITE; disposition = CREATE_ALWAYS; break;
    // OPEN_ALWAYS creates the file when it is missing.
    case Mode::Append: access = appendAccess; disposition = OPEN_ALWAYS; break;
    // Files of our own: others may read them while we write, not change them;
    // a link is opened as itself, never followed.
    case Mode::CreateNew: access |= GENERIC_WRITE; disposition = CREATE_NEW; share = FILE_SHARE_READ;
                          flags |= FILE_FLAG_OPEN_REPARSE_POINT; break;
    // AppendExisting keeps the default OPEN_EXISTING, so a missing file fails.
    case Mode::AppendExisting: access = appendAccess; share = FILE_SHARE_READ; flags |= FILE_FLAG_OPEN_REPARSE_POINT;
                               break;
  }
  HANDLE h = CreateFileA(path.c_str(), access, share, nullptr, disposition, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  // Because a reparse point is opened as itself, a link shows FILE_ATTRIBUTE_REPARSE_POINT here
  // and is refused, as is a folder. The last error is set after CloseHandle so the caller reads a
  // denial.
  if (mode == Mode::AppendExisting) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))) {
      CloseHandle(h);
      SetLastError(ERROR_ACCESS_DENIED);
      return false;
    }
  }
  handle_ = reinterpret_cast<intptr_t>(h);
  return true;
}

void BinFile::Close() {
  if (IsOpen()) CloseHandle(H(handle_));
  handle_ = kNoHandle;
}

int64_t BinFile::Size() const {
  LARGE_INTEGER size{};
  if (!IsOpen() || !GetFileSizeEx(H(handle_), &size)) return -1;
  return size.QuadPart;
}

bool BinFile::Seek(int64_t position) {
  LARGE_INTEGER to{};
  to.QuadPart = position;
  return IsOpen() && position >= 0 && SetFilePointerEx(H(handle_), to, nullptr, FILE_BEGIN);
}

// Moving the pointer by zero from the current position reports it without changing it.
int64_t BinFile::Position() const {
  LARGE_INTEGER zero{}, at{};
  if (!IsOpen() || !SetFilePointerEx(H(handle_), zero, &at, FILE_CURRENT)) return -1;
  return at.QuadPart;
}

int64_t BinFile::Read(void* buffer, int64_t count) {
  if (!IsOpen() || count < 0) return -1;
  auto* out = static_cast<char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    // ReadFile takes a DWORD count, so a read is split into pieces of at most 2^30 bytes; a 3 GiB
    // request makes three calls. A zero-byte piece means end of file.
    DWORD piece = static_cast<DWORD>(count - done > (1 << 30) ? (1 << 30) : count - done), got = 0;
    if (!ReadFile(H(handle_), out + done, piece, &got, nullptr)) return -1;
    if (got == 0) break;
    done += got;
  }
  return done;
}

int64_t BinFile::Write(const void* buffer, int64_t count) {
  if (!IsOpen() || count < 0) return -1;
  const auto* in = static_cast<const char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    DWORD piece = static_cast<DWORD>(count - done > (1 << 30) ? (1 << 30) : count - done), put = 0;
    // Split like Read. A failure or a zero-byte write returns the partial count, or -1 when
    // nothing was written.
    if (!WriteFile(H(handle_), in + done, piece, &put, nullptr) || put == 0) return done > 0 ? done : -1;
    done += put;
  }
  return done;
}

bool BinFile::SetDosTime(uint32_t dosDateTime) {
  FILETIME local{}, utc{};
  // DOS times are local, so the FILETIME is converted to UTC before it is set. The nullptr
  // arguments leave the creation and access times unchanged.
  if (!IsOpen() || !DosDateTimeToFileTime(HIWORD(dosDateTime), LOWORD(dosDateTime), &local)) return false;
  if (!LocalFileTimeToFileTime(&local, &utc)) return false;
  return SetFileTime(H(handle_), nullptr, nullptr, &utc);
}

BinFile::Identity BinFile::FileIdentity() const {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!IsOpen() || !GetFileInformationByHandle(H(handle_), &info)) return {};
  // The 64-bit file index is rebuilt from its high and low halves. With the volume serial it
  // identifies the file whatever path reached it.
  return {info.dwVolumeSerialNumber, (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

namespace {
// GetFinalPathNameByHandleA came with Windows Vista: looked up by name.
using FinalPathQuery = DWORD(WINAPI*)(HANDLE, LPSTR, DWORD, DWORD);
FinalPathQuery FinalPathFunction() {
  // The function-local static is looked up once and thread-safely. It is nullptr when kernel32
  // lacks the function, and FinalPath then returns "".
  static const FinalPathQuery query = [] {
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    return kernel ? reinterpret_cast<FinalPathQuery>(
                        reinterpret_cast<void*>(GetProcAddress(kernel, "GetFinalPathNameByHandleA")))
                  : nullptr;
  }();
  return query;
}

// Flags 0 ask for the normalised path with a drive-letter volume name, which typically begins with
// "\\?\".
std::string FinalPathOfHandle(HANDLE handle) {
  FinalPathQuery query = FinalPathFunction();
  if (!query) return {};
  std::string path(MAX_PATH, '\0');
  DWORD length = query(handle, path.data(), static_cast<DWORD>(path.size()), 0);
  // When MAX_PATH is too small the call returns the size it needs, so the buffer grows and the
  // query runs again. A failure returns 0, which leaves "".
  if (length >= path.size()) {
    path.resize(length + 1);
    length = query(handle, path.data(), static_cast<DWORD>(path.size()), 0);
    if (length >= path.size()) length = 0;
  }
  path.resize(length);
  return path;
}
}  // namespace

std::string BinFile::FinalPath() const { return IsOpen() ? FinalPathOfHandle(H(handle_)) : std::string(); }

bool BinFile::ReadAt(int64_t position, void* buffer, int64_t count, int64_t& got) {
  got = 0;
  if (!Seek(position)) return false;
  got = Read(buffer, count);
  if (got < 0) {
    got = 0;
    return false;
  }
  return true;
}

bool FileExists(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// For "C:\a\b" the search starts at 3, then makes "C:\a" and "C:\a\b". Failures at any level are
// ignored; only the final FolderExists check decides the result.
bool CreateFolderTree(const std::string& path) {
  if (path.empty()) return false;
  // Skip the root ("C:\" or "\\server\share\") and make each level below it.
  size_t from = path.size() > 2 && path[1] == ':' ? 3 : 1;
  for (size_t slash = path.find_first_of("\\/", from); slash != std::string::npos;
       slash = path.find_first_of("\\/", slash + 1))
    CreateDirectoryA(path.substr(0, slash).c_str(), nullptr);
  CreateDirectoryA(path.c_str(), nullptr);
  return FolderExists(path);
}

bool IsRealFolder(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool MakeFolder(const std::string& path) { return CreateDirectoryA(path.c_str(), nullptr) != FALSE; }

std::string FinalPathOf(const std::string& path) {
  // Folders open only with backup semantics; no access right is needed.
  HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  std::string final = FinalPathOfHandle(h);
  CloseHandle(h);
  return final;
}

int64_t FileSizeOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return -1;
  // The size is rebuilt from the high and low 32-bit halves.
  return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

int64_t ClusterSize(const std::string& path) {
  if (path.size() < 3) return 0;
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
  // Only the first three characters form the root, so "D:\games\x" queries "D:\".
  std::string root = path.substr(0, 3);
  if (!GetDiskFreeSpaceA(root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters))
    return 0;
  return static_cast<int64_t>(sectorsPerCluster) * bytesPerSector;
}

uint32_t FileDosTime(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  FILETIME local{};
  WORD date = 0, time = 0;
  // The last-write time is converted to local time and then to DOS fields. FileTimeToDosDateTime
  // fails for times before 1980, and those give 0.
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
      !FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) || !FileTimeToDosDateTime(&local, &date, &time))
    return 0;
  return (static_cast<uint32_t>(date) << 16) | time;
}

}  // namespace vk
