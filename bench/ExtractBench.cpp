// Helper of the extraction benchmarks (native):
//   ExtractBench files DIR MEGABYTES SEED   a folder of bench files: many small
//                                           files, some medium, a few large;
//                                           text and incompressible data
//   ExtractBench big FILE MEGABYTES SEED    one large file of mixed data
//   ExtractBench inflate PACKAGE [DIR]      the reference: reads every file
//                                           entry of the set and inflates it in
//                                           memory with plain zlib, writing
//                                           nothing; prints the entries and
//                                           bytes. With DIR, also writes each
//                                           payload plainly to DIR/name
//   ExtractBench run COMMAND ARGS...        runs the command (its output
//                                           dropped); prints its wall time and
//                                           CPU time (user + system) in ms and
//                                           its peak resident set in KiB (exit
//                                           code 1 when the command fails)
// Everything is made from the seed, so a run can be repeated.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "package/PackX.h"
#include "package/UnPack.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kPiece = 256 * 1024;

// Text of a product's files: words, numbers and line ends, compressing
// about three to one.
class TextMaker {
public:
  explicit TextMaker(unsigned seed) : random_(seed) {
    static const char* const kWords[] = {"install", "setup", "file", "folder", "engine", "version", "update",
                                         "product", "the", "of", "and", "value", "key", "path", "disk", "error",
                                         "window", "launcher", "language", "string", "=", ";", "{", "}"};
    for (const char* w : kWords) words_.push_back(w);
  }
  void Append(std::string& out, size_t size) {
    size_t end = out.size() + size;
    while (out.size() < end) {
      uint32_t r = random_();
      out += words_[r % words_.size()];
      out += (r >> 8) % 7 == 0 ? "\r\n" : " ";
      if ((r >> 12) % 5 == 0) out += std::to_string((r >> 16) % 100000);
    }
    out.resize(end);
  }

private:
  std::mt19937 random_;
  std::vector<std::string> words_;
};

void AppendNoise(std::mt19937& random, std::string& out, size_t size) {
  size_t start = out.size();
  out.resize(start + size);
  for (size_t i = start; i + 4 <= out.size(); i += 4) {
    uint32_t r = random();
    std::memcpy(&out[i], &r, 4);
  }
}

bool WriteFile(const fs::path& path, const std::string& data) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  return static_cast<bool>(out);
}

// Many small files (mostly text), medium ones, and four large ones: two of
// text, two incompressible; about MEGABYTES in all.
int MakeFiles(const fs::path& dir, int64_t megabytes, unsigned seed) {
  std::mt19937 random(seed);
  TextMaker text(seed + 1);
  const int64_t total = megabytes << 20;
  const int64_t largeEach = total * 18 / 100;  // 72% in four large files
  int64_t made = 0;
  std::string data;
  for (int i = 0; i < 4; ++i) {
    data.clear();
    if (i % 2 == 0) text.Append(data, static_cast<size_t>(largeEach));
    else AppendNoise(random, data, static_cast<size_t>(largeEach));
    if (!WriteFile(dir / ("large" + std::to_string(i) + (i % 2 == 0 ? ".txt" : ".bin")), data)) return 1;
    made += largeEach;
  }
  for (int i = 0; made < total * 90 / 100; ++i) {  // medium: 100 KiB .. 1 MiB
    data.clear();
    size_t size = 100 * 1024 + random() % (924 * 1024);
    if (i % 3 == 2) AppendNoise(random, data, size);
    else text.Append(data, size);
    if (!WriteFile(dir / "medium" / ("m" + std::to_string(i) + ".dat"), data)) return 1;
    made += static_cast<int64_t>(size);
  }
  for (int i = 0; made < total; ++i) {  // small: 100 bytes .. 16 KiB, in 50 folders
    data.clear();
    size_t size = 100 + random() % (16 * 1024);
    if (i % 5 == 4) AppendNoise(random, data, size);
    else text.Append(data, size);
    if (!WriteFile(dir / "small" / ("d" + std::to_string(i % 50)) / ("s" + std::to_string(i) + ".txt"), data))
      return 1;
    made += static_cast<int64_t>(size);
  }
  // The engine, so that the setup has a run entry.
  return WriteFile(dir / "Engine.exe", "MZ bench engine") ? 0 : 1;
}

// One file of alternating text and noise pieces, written in pieces.
int MakeBig(const fs::path& file, int64_t megabytes, unsigned seed) {
  std::mt19937 random(seed);
  TextMaker text(seed + 1);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  std::string piece;
  for (int64_t i = 0; i < megabytes; ++i) {
    piece.clear();
    if (i % 4 == 3) AppendNoise(random, piece, 1 << 20);
    else text.Append(piece, 1 << 20);
    out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
  }
  return out ? 0 : 1;
}

// With a folder, the payloads are written plainly: the name up to the NUL
// (its first item), then the bytes appended to that file; no dates, no
// checks. A second reference: inflating and writing with nothing else.
class PlainWriter {
public:
  explicit PlainWriter(std::string dir) : dir_(std::move(dir)) {}
  void Begin() {
    header_.clear();
    inHeader_ = !dir_.empty();
  }
  void Take(const unsigned char* data, size_t size) {
    if (dir_.empty()) return;
    if (inHeader_) {
      const void* nul = std::memchr(data, 0, size);
      size_t part = nul ? static_cast<size_t>(static_cast<const unsigned char*>(nul) - data) : size;
      header_.append(reinterpret_cast<const char*>(data), part);
      if (!nul) return;
      inHeader_ = false;
      Open();
      data += part + 1;
      size -= part + 1;
    }
    if (fd_ >= 0 && size > 0 && write(fd_, data, size) != static_cast<ssize_t>(size)) failed_ = true;
  }
  void End() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  bool Failed() const { return failed_; }

private:
  void Open() {
    std::string name = header_.substr(1, header_.find('|', 1) - 1);
    name = name.substr(0, name.find('*'));
    for (char& c : name)
      if (c == '\\') c = '/';
    std::string path = dir_ + "/" + name;
    std::string folder = path.substr(0, path.rfind('/'));
    if (folder != lastFolder_) {
      fs::create_directories(folder);
      lastFolder_ = folder;
    }
    fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd_ < 0) failed_ = true;
  }

  std::string dir_, header_, lastFolder_;
  bool inHeader_ = false, failed_ = false;
  int fd_ = -1;
};

// The reference: the same entries, read in the same pieces and inflated with
// plain zlib into a buffer that is thrown away (or written plainly).
int Inflate(const std::string& package, const std::string& outDir) {
  std::vector<unsigned char> in(kPiece), out(kPiece);
  int64_t entries = 0, inflated = 0;
  int entry = 0;
  PlainWriter writer(outDir);
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return 1;
  for (int disk = 1;; ++disk) {
    std::string path = disk == 1 ? package : vk::DiskFileName(package, disk);
    vk::BinFile file(path, vk::BinFile::Mode::Read);
    vk::TPackTrailer trailer{};
    if (!file.IsOpen() || !vk::LocateTrailer(file, trailer) || trailer.Magic != vk::kPackMagic) break;
    int64_t end = vk::PackageEnd(file), pos = trailer.DataOffset;
    int version = trailer.Version == 0 ? 2 : trailer.Version;
    file.Seek(pos);
    while (end - pos > vk::kTrailerSize) {
      int32_t n = 0;
      if (file.Read(&n, 4) != 4) return 1;
      int64_t length = n < 0 ? -static_cast<int64_t>(n) : n;
      pos += 4 + length;
      if (++entry <= version) {  // string entries
        file.Seek(pos);
        continue;
      }
      writer.Begin();
      if (n <= 0) {  // stored: read as they are
        for (int64_t left = length; left > 0;) {
          int64_t got = file.Read(in.data(), std::min<int64_t>(left, kPiece));
          if (got <= 0) return 1;
          left -= got;
          writer.Take(in.data(), static_cast<size_t>(got));
        }
        inflated += length;
      } else {
        inflateReset(&z);
        for (int64_t left = length; left > 0;) {
          int64_t got = file.Read(in.data(), std::min<int64_t>(left, kPiece));
          if (got <= 0) return 1;
          left -= got;
          z.next_in = in.data();
          z.avail_in = static_cast<uInt>(got);
          do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            int rc = inflate(&z, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return 1;
            size_t produced = out.size() - z.avail_out;
            inflated += static_cast<int64_t>(produced);
            writer.Take(out.data(), produced);
          } while (z.avail_out == 0);
        }
      }
      writer.End();
      ++entries;
    }
    if (!(trailer.Options & vk::kOptMoreDisks)) break;
  }
  inflateEnd(&z);
  std::printf("%lld entries, %lld bytes\n", static_cast<long long>(entries), static_cast<long long>(inflated));
  return writer.Failed() ? 1 : 0;
}

int Run(char** command) {
  auto started = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execvp(command[0], command);
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return 1;
  auto wall = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  auto ms = [](const timeval& t) { return static_cast<long long>(t.tv_sec) * 1000 + t.tv_usec / 1000; };
  std::printf("%lld %lld %ld\n", static_cast<long long>(wall.count()), ms(usage.ru_utime) + ms(usage.ru_stime),
              usage.ru_maxrss);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "files" && argc == 5) return MakeFiles(argv[2], std::stoll(argv[3]), static_cast<unsigned>(std::stoul(argv[4])));
  if (mode == "big" && argc == 5) return MakeBig(argv[2], std::stoll(argv[3]), static_cast<unsigned>(std::stoul(argv[4])));
  if (mode == "inflate" && (argc == 3 || argc == 4)) return Inflate(argv[2], argc == 4 ? argv[3] : "");
  if (mode == "run" && argc >= 3) return Run(argv + 2);
  std::fputs("usage: ExtractBench files DIR MB SEED | big FILE MB SEED | inflate PACKAGE [DIR] | run COMMAND...\n", stderr);
  return 2;
}
