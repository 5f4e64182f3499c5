// Runs the system query named on its command line and writes what it found,
// one "name=value" line each, to the report file:
//   vk_sysinfo_probe REPORT loaded             (the libraries of the start-up preload)
//   vk_sysinfo_probe REPORT load plain|system|flag|path|restricted LIBRARY
//                                 (restricted: a plain load after RestrictLibrarySearch)
//   vk_sysinfo_probe REPORT function LIBRARY FUNCTION
//   vk_sysinfo_probe REPORT version
//   vk_sysinfo_probe REPORT devmode
//   vk_sysinfo_probe REPORT help DEFAULT KEY...
//   vk_sysinfo_probe REPORT message KEY DEFAULT ARGUMENT
//   vk_sysinfo_probe REPORT args ...
// Tests copy it into folders of their own (beside planted libraries, beside a
// help folder, under a name with its own Windows version) and run the copy.
#include <windows.h>

#include <cstdio>
#include <string>

#include "package/LangRes0.h"
#include "system/UtilsSysInfo.h"
#include "system/Win64.h"

namespace {

std::string ModulePath(HMODULE module) {
  if (!module) return "none";
  char path[MAX_PATH + 1];
  DWORD n = GetModuleFileNameA(module, path, MAX_PATH);
  return std::string(path, n);
}

std::string ModuleOf(FARPROC function) {
  HMODULE module = nullptr;
  if (!function ||
      !GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<const char*>(function), &module)) {
    return "none";
  }
  return ModulePath(module);
}

class Report {
public:
  explicit Report(const char* path) : file_(std::fopen(path, "wb")) {}
  ~Report() { if (file_) std::fclose(file_); }
  void Line(const std::string& name, const std::string& value) {
    if (file_) std::fprintf(file_, "%s=%s\n", name.c_str(), value.c_str());
  }

private:
  FILE* file_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  Report report(argv[1]);
  std::string command = argv[2];
  if (command == "loaded") {
    for (const char* library : {"shell32.dll", "USP10.dll", "MSLS31.dll", "RICHED32.DLL"}) {
      report.Line(library, ModulePath(GetModuleHandleA(library)));
    }
  } else if (command == "load" && argc == 5) {
    std::string how = argv[3];
    const char* library = argv[4];
    HMODULE module = nullptr;
    if (how == "plain") module = LoadLibraryA(library);
    if (how == "system") module = vk::LoadSystemLibrary(library);
    if (how == "flag") module = vk::win64_detail::LoadWithSystemSearchFlag(library);
    if (how == "path") module = vk::win64_detail::LoadByFullPath(library);
    if (how == "restricted") {
      report.Line("restricted", vk::RestrictLibrarySearch() ? "default search" : "current folder out");
      module = LoadLibraryA(library);
    }
    report.Line("module", ModulePath(module));
  } else if (command == "function" && argc == 5) {
    report.Line("module", ModuleOf(vk::LoadFunction(argv[3], argv[4])));
  } else if (command == "version") {
    std::string versionText, name, servicePack;
    uint32_t build = 0, id = 0;
    vk::GetWindowsName(versionText, name, servicePack, build, id);
    report.Line("versionText", versionText);
    report.Line("name", name);
    report.Line("servicePack", servicePack);
    report.Line("build", std::to_string(build));
    report.Line("id", std::to_string(id));
    report.Line("nt", std::to_string(vk::IsWindowsNT()));
    report.Line("xp", std::to_string(vk::IsWindowsXP()));
    report.Line("win8", std::to_string(vk::IsWindows8OrLater()));
    report.Line("server", std::to_string(vk::IsWindowsServer()));
    report.Line("is64", std::to_string(vk::Is64BitWindows()));
    report.Line("kernel", vk::KernelProductVersion());
  } else if (command == "devmode") {
    report.Line("devmode", std::to_string(vk::DeveloperMode()));
  } else if (command == "help" && argc >= 4) {
    report.Line("file", vk::HelpLanguageFile());
    for (int i = 4; i < argc; ++i) report.Line(argv[i], vk::HelpString(argv[i], argv[3]));
  } else if (command == "message" && argc == 6) {
    report.Line("text", vk::HelpMessage(argv[3], argv[4], argv[5]));
  } else if (command == "args") {
    for (int i = 3; i < argc; ++i) report.Line("arg" + std::to_string(i - 3), argv[i]);
  } else {
    return 2;
  }
  return 0;
}
