// An owner for a kernel handle (process, pipe, snapshot): closed once, when
// the owner goes. Both "no handle" values of the system count as empty.
#pragma once
#include <windows.h>

namespace vk {

class WinHandle {
public:
  WinHandle() = default;
  explicit WinHandle(HANDLE handle) : handle_(handle) {}
  ~WinHandle() { Reset(); }
  WinHandle(const WinHandle&) = delete;
  WinHandle& operator=(const WinHandle&) = delete;
  WinHandle(WinHandle&& other) noexcept : handle_(other.Release()) {}
  WinHandle& operator=(WinHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }

  HANDLE Get() const { return handle_; }
  HANDLE* Receive() { Reset(); return &handle_; }
  explicit operator bool() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }

  HANDLE Release() {
    HANDLE handle = handle_;
    handle_ = nullptr;
    return handle;
  }
  void Reset(HANDLE handle = nullptr) {
    if (*this) CloseHandle(handle_);
    handle_ = handle;
  }

private:
  HANDLE handle_ = nullptr;
};

}  // namespace vk

namespace vk {

// An owner for a loaded library: freed once, when the owner goes.
class WinModule {
public:
  WinModule() = default;
  explicit WinModule(HMODULE module) : module_(module) {}
  ~WinModule() {
    if (module_) FreeLibrary(module_);
  }
  WinModule(const WinModule&) = delete;
  WinModule& operator=(const WinModule&) = delete;

  HMODULE Get() const { return module_; }
  explicit operator bool() const { return module_ != nullptr; }

private:
  HMODULE module_ = nullptr;
};

}  // namespace vk
