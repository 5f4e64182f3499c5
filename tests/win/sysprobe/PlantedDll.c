/* Stands for a library planted beside a program under a system library's
   name: when loaded, it appends its own path to the file named by the
   environment variable PLANTED_MARKER. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
  char marker[MAX_PATH + 1];
  char path[MAX_PATH + 1];
  DWORD n, written;
  HANDLE file;
  (void)reserved;
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  n = GetEnvironmentVariableA("PLANTED_MARKER", marker, sizeof marker);
  if (n == 0 || n >= sizeof marker) return TRUE;
  file = CreateFileA(marker, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return TRUE;
  n = GetModuleFileNameA(self, path, MAX_PATH);
  WriteFile(file, path, n, &written, NULL);
  WriteFile(file, "\r\n", 2, &written, NULL);
  CloseHandle(file);
  return TRUE;
}
