// Small fixtures shared by the Windows tests.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

#include "system/VDebugStream.h"

namespace vk::test {

// A fresh folder under the temporary folder, removed with its contents at the end.
class TempFolder {
public:
  explicit TempFolder(std::string_view tag) {
    char temp[MAX_PATH + 1] = {};
    GetTempPathA(sizeof temp, temp);
    path_ = std::string(temp) + "vk_" + std::string(tag) + "_" + std::to_string(GetCurrentProcessId());
    Remove(path_);
    CreateDirectoryA(path_.c_str(), nullptr);
  }
  ~TempFolder() { Remove(path_); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "\\" + std::string(name); }

  // A plain recursive removal, attributes cleared, independent of the code under test.
  static void Remove(const std::string& folder) {
    WIN32_FIND_DATAA data{};
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &data);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        std::string name = data.cFileName;
        if (name == "." || name == "..") continue;
        std::string path = folder + "\\" + name;
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
          Remove(path);
        else
          DeleteFileA(path.c_str());
      } while (FindNextFileA(h, &data));
      FindClose(h);
    }
    RemoveDirectoryA(folder.c_str());
  }

private:
  std::string path_;
};

inline void MakeFile(const std::string& path, std::string_view content = "x", DWORD attributes = 0) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD put = 0;
  if (h != INVALID_HANDLE_VALUE) {
    WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &put, nullptr);
    CloseHandle(h);
  }
  if (attributes) SetFileAttributesA(path.c_str(), attributes);
}

inline bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Holds a file open with no sharing, as another program that uses it would.
class LockedFile {
public:
  explicit LockedFile(const std::string& path)
      : h_(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr)) {}
  ~LockedFile() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;
  bool Held() const { return h_ != INVALID_HANDLE_VALUE; }

private:
  HANDLE h_;
};

// Collects what is written to the log stream while it lives.
class LogCapture {
public:
  LogCapture() {
    Text().clear();
    Log().SetDelivery([](std::string_view piece) { Text().append(piece); });
  }
  ~LogCapture() { Log().SetDelivery(nullptr); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  static std::string& Text() {
    static std::string text;
    return text;
  }
};

// A message-only window whose procedure the test supplies.
class MessageWindow {
public:
  explicit MessageWindow(WNDPROC procedure) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = procedure;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VkTestMessageWindow";
    UnregisterClassA(wc.lpszClassName, wc.hInstance);
    RegisterClassA(&wc);
    hwnd_ = CreateWindowA(wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  }
  ~MessageWindow() {
    DestroyWindow(hwnd_);
    UnregisterClassA("VkTestMessageWindow", GetModuleHandleA(nullptr));
  }
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;
  HWND Handle() const { return hwnd_; }

private:
  HWND hwnd_;
};

}  // namespace vk::test
