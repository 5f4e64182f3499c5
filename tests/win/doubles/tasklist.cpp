// Test double of the system program "tasklist.exe" for the Wine prefix, whose
// own prints nothing: with "/FO csv" it lists the processes of a Toolhelp
// snapshot the way the real program does, a quoted header line first, in the
// OEM code page, lines ending in CR LF. Anything else is refused.
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string Oem(const char* ansi) {
  std::string text(ansi);
  CharToOemBuffA(text.data(), text.data(), static_cast<DWORD>(text.size()));
  return text;
}

std::string Kilobytes(SIZE_T bytes) {
  std::string digits = std::to_string(bytes / 1024), grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped + " K";
}

SIZE_T WorkingSet(DWORD pid) {
  using MemoryInfoFn = BOOL(WINAPI*)(HANDLE, PROCESS_MEMORY_COUNTERS*, DWORD);
  static auto memoryInfo = reinterpret_cast<MemoryInfoFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "K32GetProcessMemoryInfo")));
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  bool ok = process && memoryInfo && memoryInfo(process, &counters, sizeof counters);
  if (process) CloseHandle(process);
  return ok ? counters.WorkingSetSize : 0;
}

void Write(HANDLE out, const std::string& text) {
  DWORD written = 0;
  WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (argc != 3 || _stricmp(argv[1], "/FO") != 0 || _stricmp(argv[2], "csv") != 0) {
    Write(GetStdHandle(STD_ERROR_HANDLE), "ERROR: this test double knows only \"/FO csv\".\r\n");
    return 1;
  }
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 1;
  std::string text = "\"Image Name\",\"PID\",\"Session Name\",\"Session#\",\"Mem Usage\"\r\n";
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    DWORD session = 0;
    ProcessIdToSessionId(entry.th32ProcessID, &session);
    text += "\"" + Oem(entry.szExeFile) + "\",\"" + std::to_string(entry.th32ProcessID) + "\",\"" +
            (session == 0 ? "Services" : "Console") + "\",\"" + std::to_string(session) + "\",\"" +
            Kilobytes(WorkingSet(entry.th32ProcessID)) + "\"\r\n";
  }
  CloseHandle(snapshot);
  Write(out, text);
  return 0;
}
