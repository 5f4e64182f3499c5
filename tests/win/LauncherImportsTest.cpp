// A library that the launcher imports is loaded by the system before any of
// our code runs, through the default search order, which starts with the
// launcher's own folder. Only libraries that the system always takes from
// its own folder (its known libraries) may therefore be imported; every other
// one is looked up at run time through LoadSystemLibrary or LoadFunction.
// Wine takes its own copy of most libraries whatever the folder holds, so this
// reads the import table instead of planting files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "SysTestSupport.h"

namespace vk {
namespace {

using namespace vk::systest;

// The names of the libraries in the import table of a 32-bit executable, in
// lower case; empty when the file is not one.
std::set<std::string> ImportedLibraries(const std::string& path) {
  std::string image = ReadWholeFile(path);
  std::set<std::string> names;
  auto at = [&image](size_t offset, size_t size) -> const char* {
    return offset <= image.size() && size <= image.size() - offset ? image.data() + offset : nullptr;
  };
  IMAGE_DOS_HEADER dos;
  if (!at(0, sizeof dos)) return names;
  std::memcpy(&dos, image.data(), sizeof dos);
  IMAGE_NT_HEADERS32 nt;
  const char* ntAt = at(dos.e_lfanew, sizeof nt);
  if (dos.e_magic != IMAGE_DOS_SIGNATURE || !ntAt) return names;
  std::memcpy(&nt, ntAt, sizeof nt);
  if (nt.Signature != IMAGE_NT_SIGNATURE || nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC) return names;
  size_t sectionsAt = dos.e_lfanew + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) + nt.FileHeader.SizeOfOptionalHeader;
  auto fileOffset = [&](DWORD rva) -> size_t {
    for (WORD i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
      IMAGE_SECTION_HEADER section;
      const char* s = at(sectionsAt + i * sizeof section, sizeof section);
      if (!s) break;
      std::memcpy(&section, s, sizeof section);
      if (rva >= section.VirtualAddress && rva < section.VirtualAddress + section.SizeOfRawData) {
        return section.PointerToRawData + (rva - section.VirtualAddress);
      }
    }
    return SIZE_MAX;
  };
  DWORD importsRva = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
  if (importsRva == 0) return names;
  for (size_t offset = fileOffset(importsRva);; offset += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
    IMAGE_IMPORT_DESCRIPTOR entry;
    const char* e = at(offset, sizeof entry);
    if (!e) break;
    std::memcpy(&entry, e, sizeof entry);
    if (entry.Name == 0) break;
    const char* name = at(fileOffset(entry.Name), 1);
    if (!name) break;
    std::string lower(name, strnlen(name, image.size() - (name - image.data())));
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    names.insert(lower);
  }
  return names;
}

TEST(LauncherImports, OnlyLibrariesTheSystemLoadsFromItsOwnFolder) {
  // Known libraries of every Windows the launcher supports, and the common
  // controls, which the launcher's manifest sends to the side-by-side store.
  const std::set<std::string> allowed = {
      "kernel32.dll", "user32.dll",   "gdi32.dll",    "advapi32.dll", "shell32.dll", "ole32.dll",
      "oleaut32.dll", "comdlg32.dll", "msvcrt.dll",   "shlwapi.dll",  "ws2_32.dll",  "psapi.dll",
      "imagehlp.dll", "setupapi.dll", "rpcrt4.dll",   "comctl32.dll",
  };
  std::set<std::string> imports = ImportedLibraries((TestBinFolder() / "VorkitStub.exe").string());
  ASSERT_TRUE(imports.count("kernel32.dll")) << "no import table read";
  for (const std::string& name : imports) {
    EXPECT_TRUE(allowed.count(name)) << name << " would be taken from the launcher's folder: "
                                     << "look it up at run time through LoadFunction";
  }
}

TEST(LauncherImports, ReadsTheImportTable) {
  // The probe calls the registry, the shell and the window system directly.
  std::set<std::string> imports = ImportedLibraries(ProbeProgram());
  for (const char* name : {"kernel32.dll", "advapi32.dll", "shell32.dll", "user32.dll"}) {
    EXPECT_TRUE(imports.count(name)) << name;
  }
  EXPECT_TRUE(ImportedLibraries(TestBinFolder().string() + "\\no-such.exe").empty());
}

}  // namespace
}  // namespace vk
