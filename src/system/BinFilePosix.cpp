// POSIX side of the file seam.
#include "system/BinFile.h"
#include "system/DosTime.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <unistd.h>

namespace vk {

namespace {
// A handle holds the descriptor widened to intptr_t. -1 is the closed state.
int Fd(intptr_t handle) { return static_cast<int>(handle); }
}

// The check against this object stops a self-move from closing the descriptor it then keeps.
BinFile& BinFile::operator=(BinFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    other.handle_ = kNoHandle;
  }
  return *this;
}

// Any file already open is closed first, even if this open then fails. O_CLOEXEC keeps the
// descriptor out of programs started later. Mode 0644 only matters when O_CREAT creates the file.
// O_NOFOLLOW makes the open fail when the last path component is a symbolic link.
bool BinFile::Open(const std::string& path, Mode mode) {
  Close();
  int flags = O_CLOEXEC;
  switch (mode) {
    case Mode::Read: flags |= O_RDONLY; break;
    case Mode::Update: flags |= O_RDWR; break;
    case Mode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case Mode::Append: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
    case Mode::CreateNew: flags |= O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW; break;
    case Mode::AppendExisting: flags |= O_WRONLY | O_APPEND | O_NOFOLLOW; break;
  }
  int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0) return false;
  // A folder can be opened read-only, so fstat rejects it here. AppendExisting additionally needs
  // a regular file.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || (mode == Mode::AppendExisting && !S_ISREG(st.st_mode))) {
    ::close(fd);
    return false;
  }
  handle_ = fd;
  return true;
}

void BinFile::Close() {
  if (IsOpen()) ::close(Fd(handle_));
  handle_ = kNoHandle;
}

int64_t BinFile::Size() const {
  struct stat st {};
  if (!IsOpen() || ::fstat(Fd(handle_), &st) != 0) return -1;
  return st.st_size;
}

bool BinFile::Seek(int64_t position) {
  // Succeeds only when lseek lands exactly on position. A negative position is refused before any
  // call.
  return IsOpen() && position >= 0 && ::lseek(Fd(handle_), position, SEEK_SET) == position;
}

int64_t BinFile::Position() const {
  return IsOpen() ? ::lseek(Fd(handle_), 0, SEEK_CUR) : -1;
}

// The loop handles read returning fewer bytes than asked, and it stops early at end of file with
// the short count. An error part-way through discards the bytes already read and returns -1.
int64_t BinFile::Read(void* buffer, int64_t count) {
  if (!IsOpen() || count < 0) return -1;
  auto* out = static_cast<char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    ssize_t n = ::read(Fd(handle_), out + done, static_cast<size_t>(count - done));
    if (n < 0) return -1;
    if (n == 0) break;
    done += n;
  }
  return done;
}

// A failure after some bytes returns the partial count, so the caller sees how much landed. -1 is
// returned only when nothing was written. A zero result from write also ends the loop.
int64_t BinFile::Write(const void* buffer, int64_t count) {
  if (!IsOpen() || count < 0) return -1;
  const auto* in = static_cast<const char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    ssize_t n = ::write(Fd(handle_), in + done, static_cast<size_t>(count - done));
    if (n <= 0) return done > 0 ? done : -1;
    done += n;
  }
  return done;
}

bool BinFile::SetDosTime(uint32_t dosDateTime) {
  if (!IsOpen()) return false;
  int64_t t = DosDateTimeToUnix(dosDateTime);
  if (t < 0) return false;
  // Access time and modification time both get the same value.
  struct timeval times[2] = {{static_cast<time_t>(t), 0}, {static_cast<time_t>(t), 0}};
  return ::futimes(Fd(handle_), times) == 0;
}

BinFile::Identity BinFile::FileIdentity() const {
  struct stat st {};
  if (!IsOpen() || ::fstat(Fd(handle_), &st) != 0) return {};
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

// readlink does not add a NUL. A result that fills the whole buffer may be truncated, so it gives
// "". Where /proc is absent, readlink fails and the result is "".
std::string BinFile::FinalPath() const {
  if (!IsOpen()) return {};
  char path[PATH_MAX];
  std::string link = "/proc/self/fd/" + std::to_string(Fd(handle_));
  ssize_t n = ::readlink(link.c_str(), path, sizeof path);
  return n > 0 && static_cast<size_t>(n) < sizeof path ? std::string(path, static_cast<size_t>(n)) : std::string();
}

// got is 0 on every failure, so a caller never sees -1 there.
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
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool FolderExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Calls mkdir on each prefix that ends before a slash, then on the whole path. The search starts
// at 1 so a leading "/" yields no empty prefix. For "/a/b/c" it makes "/a", "/a/b", "/a/b/c".
// Failures, including "already exists", are ignored; only the final FolderExists check decides the
// result.
bool CreateFolderTree(const std::string& path) {
  if (path.empty()) return false;
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    ::mkdir(path.substr(0, slash).c_str(), 0755);
  ::mkdir(path.c_str(), 0755);
  return FolderExists(path);
}

bool IsRealFolder(const std::string& path) {
  struct stat st {};
  // lstat does not follow a link, so a link to a folder is not S_ISDIR and is refused.
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeFolder(const std::string& path) { return ::mkdir(path.c_str(), 0755) == 0; }

std::string FinalPathOf(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

int64_t FileSizeOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
  return st.st_size;
}

int64_t ClusterSize(const std::string& path) {
  struct statvfs vfs {};
  if (::statvfs(path.c_str(), &vfs) != 0) return 0;
  // The file-system block size serves as the allocation unit.
  return static_cast<int64_t>(vfs.f_bsize);
}

uint32_t FileDosTime(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  return UnixToDosDateTime(st.st_mtime);
}

}  // namespace vk
