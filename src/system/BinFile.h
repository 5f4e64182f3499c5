// The platform seam of the portable core: a binary file with 64-bit positions
// and the few file-system queries the core needs. One Win32 and one POSIX
// implementation; nothing else of the platform reaches the core.
#pragma once
#include <cstdint>
#include <string>

namespace vk {

class BinFile {
public:
  enum class Mode {
    Read,      // existing file, read-only, others may read and write
    Update,    // existing file, read and write
    Create,    // new or truncated file, read and write
    Append,    // writes always land at the end, even when other processes append
               // too; created when missing
    CreateNew, // a new file, read and write: fails when anything has the name
               // already (a file, a folder, a link), so never through a link
    AppendExisting,  // an existing plain file, not a link; writes land at the end
  };

  // Which file an open file is, whatever name reached it.
  struct Identity {
    uint64_t volume = 0;
    uint64_t index = 0;
    bool operator==(const Identity&) const = default;
  };

  BinFile() = default;
  BinFile(const std::string& path, Mode mode) { Open(path, mode); }
  ~BinFile() { Close(); }
  BinFile(const BinFile&) = delete;
  BinFile& operator=(const BinFile&) = delete;
  BinFile(BinFile&& other) noexcept : handle_(other.handle_) { other.handle_ = kNoHandle; }
  BinFile& operator=(BinFile&& other) noexcept;

  bool Open(const std::string& path, Mode mode);
  void Close();
  bool IsOpen() const { return handle_ != kNoHandle; }

  int64_t Size() const;                           // -1 when unknown
  bool Seek(int64_t position);                    // from the start of the file
  int64_t Position() const;                       // -1 when unknown
  int64_t Read(void* buffer, int64_t count);      // bytes read (0 at the end), -1 on error
  int64_t Write(const void* buffer, int64_t count);  // bytes written, -1 on error
  // Sets the modification time from a DOS date-time (date high, time low word).
  bool SetDosTime(uint32_t dosDateTime);
  // All zero when the system cannot say.
  Identity FileIdentity() const;
  // The path the system resolves the open file to, links followed; "" when
  // the system cannot say.
  std::string FinalPath() const;

  // Reads up to count bytes from position; fewer at the end of the file.
  // Returns false on a seek or read error.
  bool ReadAt(int64_t position, void* buffer, int64_t count, int64_t& got);

private:
  static constexpr intptr_t kNoHandle = -1;
  intptr_t handle_ = kNoHandle;
};

bool FileExists(const std::string& path);        // a file, not a folder
bool FolderExists(const std::string& path);
// Makes the folder and every missing parent; true when it exists afterwards.
bool CreateFolderTree(const std::string& path);
// A folder that is not a link (nor any other reparse point).
bool IsRealFolder(const std::string& path);
// Makes one folder (its parent must exist); false when it cannot, or when
// something has the name already.
bool MakeFolder(const std::string& path);
// The path the system resolves an existing file or folder to, links
// followed; "" when the system cannot say.
std::string FinalPathOf(const std::string& path);
int64_t FileSizeOf(const std::string& path);     // -1 when missing
// Bytes per allocation unit of the drive (Windows: of the root named by the
// first three characters) that holds path; 0 when it cannot be queried.
int64_t ClusterSize(const std::string& path);
// The file's modification time as a DOS date-time in local time; 0 when unknown.
uint32_t FileDosTime(const std::string& path);

}  // namespace vk
