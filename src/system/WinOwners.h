// Owners for what the system hands out: kernel handles, find handles,
// registry keys, modules, global atoms, critical sections and GDI objects,
// and the work folder. Each releases what it holds once, when the owner goes,
// so every function has one way out and it cleans up.
#pragma once
#include <windows.h>

#include <string>

namespace vk {

// One owner for any kind: Traits says which value is empty, which values are
// held, and how a held value is released.
template <class Traits>
class Owner {
public:
  using Value = typename Traits::Value;

  Owner() = default;
  explicit Owner(Value value) : value_(value) {}
  ~Owner() { Reset(); }
  Owner(const Owner&) = delete;
  Owner& operator=(const Owner&) = delete;
  Owner(Owner&& other) noexcept : value_(other.Release()) {}
  Owner& operator=(Owner&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }

  Value Get() const { return value_; }
  // For a system call that fills in a new value: the old one is released first.
  Value* Receive() {
    Reset();
    return &value_;
  }
  explicit operator bool() const { return Traits::Held(value_); }

  Value Release() {
    Value value = value_;
    value_ = Traits::Empty();
    return value;
  }
  void Reset(Value value = Traits::Empty()) {
    if (Traits::Held(value_)) Traits::Free(value_);
    value_ = value;
  }

private:
  Value value_ = Traits::Empty();
};

namespace owner_traits {
// Both "no handle" values of the system count as empty.
struct KernelHandle {
  using Value = HANDLE;
  static HANDLE Empty() { return nullptr; }
  static bool Held(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void Free(HANDLE h) { CloseHandle(h); }
};
struct FindHandle {
  using Value = HANDLE;
  static HANDLE Empty() { return INVALID_HANDLE_VALUE; }
  static bool Held(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void Free(HANDLE h) { FindClose(h); }
};
struct RegistryKey {
  using Value = HKEY;
  static HKEY Empty() { return nullptr; }
  static bool Held(HKEY key) { return key != nullptr; }
  static void Free(HKEY key) { RegCloseKey(key); }
};
struct Module {
  using Value = HMODULE;
  static HMODULE Empty() { return nullptr; }
  static bool Held(HMODULE module) { return module != nullptr; }
  static void Free(HMODULE module) { FreeLibrary(module); }
};
struct GlobalAtom {
  using Value = ATOM;
  static ATOM Empty() { return 0; }
  static bool Held(ATOM atom) { return atom != 0; }
  static void Free(ATOM atom) { GlobalDeleteAtom(atom); }
};
template <class Object>
struct GdiObject {
  using Value = Object;
  static Object Empty() { return nullptr; }
  static bool Held(Object object) { return object != nullptr; }
  static void Free(Object object) { DeleteObject(object); }
};
}  // namespace owner_traits

using WinHandle = Owner<owner_traits::KernelHandle>;    // process, thread, pipe, file, event, snapshot
using FindHandle = Owner<owner_traits::FindHandle>;     // FindFirstFile
using RegistryKey = Owner<owner_traits::RegistryKey>;   // RegOpenKeyEx
using ModuleHandle = Owner<owner_traits::Module>;       // LoadLibrary; never GetModuleHandle's
using GlobalAtom = Owner<owner_traits::GlobalAtom>;     // GlobalAddAtom
template <class Object>
using GdiObject = Owner<owner_traits::GdiObject<Object>>;  // fonts, brushes, pens, bitmaps

// A critical section, made and deleted with its owner; held through SectionLock.
class CriticalSection {
public:
  CriticalSection() { InitializeCriticalSection(&section_); }
  ~CriticalSection() { DeleteCriticalSection(&section_); }
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;
  CRITICAL_SECTION* Get() { return &section_; }

private:
  CRITICAL_SECTION section_;
};

// Holds a critical section for its own lifetime. The owning thread may enter
// again, so a window-message handler that runs inside a held section does not
// lock itself out.
class SectionLock {
public:
  explicit SectionLock(CriticalSection& section) : section_(section.Get()) { EnterCriticalSection(section_); }
  ~SectionLock() { LeaveCriticalSection(section_); }
  SectionLock(const SectionLock&) = delete;
  SectionLock& operator=(const SectionLock&) = delete;

private:
  CRITICAL_SECTION* section_;
};

// Marks a folder as in use by this process while the mark is held: the file
// kFolderInUseFile inside it, open without delete sharing, which no other
// process can remove, so neither can the folder go (CreateFreshFolder leaves
// such a folder alone). Several processes may hold the mark of one folder.
class FolderInUseMark {
public:
  FolderInUseMark() = default;
  explicit FolderInUseMark(const std::string& folder) { Take(folder); }

  // Holds the mark of folder (the file is made when missing); false when it cannot.
  bool Take(const std::string& folder);
  bool Held() const { return static_cast<bool>(file_); }
  // Closes the file; it stays in the folder for whoever removes the folder.
  void Release() { file_.Reset(); }

private:
  WinHandle file_;
};

// The folder a setup run works in. Made afresh when the owner is created
// (CreateFreshFolder in Files.h): whatever stands at the path is removed first
// (a link as a link, never what it points to), then the folder is created new
// with any missing parents, closed to others in an elevated process. With
// OrNextFree a name that cannot be made so gives way to the next free one
// (path_1, path_2, ...). When the owner goes, on every way out of the run
// including an exception, the folder is removed with everything in it, unless
// Keep was called or the folder could not be made (then it is not ours to
// remove).
//
// While the owner lives the folder is marked in use (FolderInUseMark): no
// other launcher's fresh-folder step removes it, even one that computes the
// same name; that one takes the next name instead.
enum class WorkFolderName { Exactly, OrNextFree };
class WorkFolder {
public:
  explicit WorkFolder(std::string path, WorkFolderName name = WorkFolderName::Exactly);
  ~WorkFolder();
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  // The folder made, without a trailing backslash; the path as given when none was.
  const std::string& Path() const { return path_; }
  bool Made() const { return made_; }
  // Leaves the folder in place when the owner goes.
  void Keep() { keep_ = true; }

private:
  std::string path_;
  bool made_ = false;
  bool keep_ = false;
  FolderInUseMark inUse_;
};

}  // namespace vk
