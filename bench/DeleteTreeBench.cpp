// Removing a work folder of 5000 files in 550 folders, the shape of a setup:
// DeleteFolderTree (which keeps the windows alive after every entry) against
// a plain recursive delete of the same tree. Prints table rows as name|value.
#include <windows.h>

#include <cstdio>
#include <string>

#include "system/Files.h"
#include "update/VMsgBoxWait.h"

namespace {

constexpr int kFolders = 50, kSubfolders = 10, kFilesPerFolder = 10;

void MakeTree(const std::string& root) {
  CreateDirectoryA(root.c_str(), nullptr);
  const std::string content(512, 'v');
  for (int f = 0; f < kFolders; ++f) {
    std::string folder = root + "\\dir" + std::to_string(f);
    CreateDirectoryA(folder.c_str(), nullptr);
    for (int s = 0; s < kSubfolders; ++s) {
      std::string sub = folder + "\\sub" + std::to_string(s);
      CreateDirectoryA(sub.c_str(), nullptr);
      for (int i = 0; i < kFilesPerFolder; ++i) {
        std::string path = sub + "\\file" + std::to_string(i) + ".dat";
        HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD put = 0;
        WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &put, nullptr);
        CloseHandle(h);
      }
    }
  }
}

// The reference: a straightforward recursion, nothing else.
void PlainDelete(const std::string& folder) {
  WIN32_FIND_DATAA data{};
  HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &data);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::string name = data.cFileName;
      if (name == "." || name == "..") continue;
      std::string path = folder + "\\" + name;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        PlainDelete(path);
      else
        DeleteFileA(path.c_str());
    } while (FindNextFileA(h, &data));
    FindClose(h);
  }
  RemoveDirectoryA(folder.c_str());
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

template <class Remove>
double Time(const std::string& root, Remove remove) {
  MakeTree(root);
  LARGE_INTEGER start, end;
  QueryPerformanceCounter(&start);
  remove(root);
  QueryPerformanceCounter(&end);
  if (vk::FolderExists(root)) {
    std::fprintf(stderr, "DeleteTreeBench: %s was not removed\n", root.c_str());
    std::exit(1);
  }
  return Seconds(start, end);
}

}  // namespace

int main() {
  vk::InstallMessagePump();  // as the launcher does: the deletion pumps after every entry
  const std::string root = vk::TempDir(true) + "vk_bench_tree_" + std::to_string(GetCurrentProcessId());
  // Best of three each, taking turns at going first, so that neither profits
  // alone from a warm cache or a quiet moment of the machine.
  auto ourDelete = [](const std::string& r) { vk::DeleteFolderTree(r, true); };
  double ours = 1e9, plain = 1e9;
  for (int round = 0; round < 3; ++round) {
    double a = 0, b = 0;
    if (round % 2 == 0) {
      a = Time(root, ourDelete);
      b = Time(root, PlainDelete);
    } else {
      b = Time(root, PlainDelete);
      a = Time(root, ourDelete);
    }
    if (a < ours) ours = a;
    if (b < plain) plain = b;
  }
  const int files = kFolders * kSubfolders * kFilesPerFolder;
  // One row: what | ours | the plain recursive delete | ratio.
  std::printf("DeleteFolderTree, %d files, Wine (s)|%.3f|%.3f|%.2f\n", files, ours, plain, ours / plain);
  return 0;
}
