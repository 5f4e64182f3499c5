/*
 * Wraps WinINet, loaded on first use through Inet() and looked up function by function, for a
 * connection check, a size probe and a chunked download. Each request opens a session, then a URL
 * handle, then queries its headers, with both handles owned by InetHandle and closed through the
 * library. A download checks the status and Content-Length and names a partial file from the
 * length and Last-Modified. ReadBody then writes chunk by chunk into a DownloadSink while feeding
 * the progress bar, and JudgeDownload decides whether the partial file is moved onto the
 * destination. The abort flag and the time-out live in Current() and are shared by all calls.
 */
#include "update/InetHTTP.h"

#include <wininet.h>

#include <vector>

#include "system/BinFile.h"
#include "system/Files.h"
#include "system/UtilsLastError.h"
#include "system/UtilsText.h"
#include "system/VDebugCore.h"
#include "system/Win64.h"
#include "system/WinOwners.h"
#include "update/CommUtils.h"
#include "update/InetHTTPCore.h"
#include "update/VMsgBoxWait.h"
#include "update/VProgBar.h"

namespace vk {

namespace {

// Probes (pre-connect and size) and downloads open their sessions under different agent names.
constexpr char kLibrary[] = "WinINet.dll";
constexpr char kAgentProbe[] = "HTTP_Connect_2";
constexpr char kAgentDownload[] = "HTTP_Connect_3";

// Always from the server: a cached copy could be an older setup, and writing
// the download into the cache as well would only cost time and disk.
constexpr DWORD kOpenFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;

template <class Fn>
Fn Lookup(HMODULE module, const char* name) {
  // Null for a missing library or function; each caller checks its pointer before use, so a
  // missing library makes each operation fail.
  return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// The unit's process-wide state: the library with its functions, the abort
// flag and the time-out.
struct InetState {
  // Declared first: members initialise in declaration order, so the library is loaded before the
  // lookups below read module.
  ModuleHandle module{LoadSystemLibrary(kLibrary)};
  decltype(&::InternetGetConnectedState) getConnectedState = Lookup<decltype(getConnectedState)>(module.Get(), "InternetGetConnectedState");
  decltype(&::InternetCloseHandle) closeHandle = Lookup<decltype(closeHandle)>(module.Get(), "InternetCloseHandle");
  decltype(&::InternetOpenA) open = Lookup<decltype(open)>(module.Get(), "InternetOpenA");
  decltype(&::InternetOpenUrlA) openUrl = Lookup<decltype(openUrl)>(module.Get(), "InternetOpenUrlA");
  decltype(&::HttpQueryInfoA) queryInfo = Lookup<decltype(queryInfo)>(module.Get(), "HttpQueryInfoA");
  decltype(&::InternetReadFile) readFile = Lookup<decltype(readFile)>(module.Get(), "InternetReadFile");
  decltype(&::InternetSetOptionA) setOption = Lookup<decltype(setOption)>(module.Get(), "InternetSetOptionA");
  decltype(&::InternetGetLastResponseInfoA) lastResponse =
      Lookup<decltype(lastResponse)>(module.Get(), "InternetGetLastResponseInfoA");
};

InetState& Inet() {
  // Built on first use and destroyed only at program exit, so the library stays loaded between
  // downloads.
  static InetState state;
  return state;
}

struct Settings {
  bool abort = false;
  // Read when a session opens, so SetHttpTimeout only affects sessions opened after it.
  uint32_t timeoutMs = kHttpTimeoutMs;
};
Settings& Current() {
  static Settings settings;
  return settings;
}

// Owns a session or request handle.
struct InternetHandleTraits {
  using Value = HINTERNET;
  static HINTERNET Empty() { return nullptr; }
  static bool Held(HINTERNET handle) { return handle != nullptr; }
  static void Free(HINTERNET handle) {
    if (Inet().closeHandle) Inet().closeHandle(handle);
  }
};
using InetHandle = Owner<InternetHandleTraits>;

// A session with the system's proxy settings and our time-outs.
HINTERNET OpenSession(const char* agent) {
  InetState& inet = Inet();
  if (!inet.open) return nullptr;
  // INTERNET_OPEN_TYPE_PRECONFIG takes the proxy from the system's settings.
  HINTERNET session = inet.open(agent, INTERNET_OPEN_TYPE_PRECONFIG, "", nullptr, 0);
  if (session && inet.setOption) {
    DWORD timeout = Current().timeoutMs;
    // One value for all five time-outs; an option the library refuses keeps its default.
    for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT,
                         INTERNET_OPTION_DATA_SEND_TIMEOUT, INTERNET_OPTION_DATA_RECEIVE_TIMEOUT})
      inet.setOption(session, option, &timeout, sizeof timeout);
  }
  return session;
}

HINTERNET OpenUrl(HINTERNET session, const std::string& url, DWORD flags) {
  InetState& inet = Inet();
  if (!session || !inet.openUrl) return nullptr;
  return inet.openUrl(session, url.c_str(), nullptr, 0, flags, 0);
}

bool QueryText(HINTERNET request, DWORD info, std::string& text) {
  InetState& inet = Inet();
  if (!inet.queryInfo) return false;
  char buffer[256];
  DWORD size = sizeof buffer;
  // A value longer than the buffer makes the query fail, which callers treat as an absent header.
  if (!inet.queryInfo(request, info, buffer, &size, nullptr)) return false;
  // On success size is the text's length without its terminating zero; the bound keeps assign
  // within the buffer.
  text.assign(buffer, size < sizeof buffer ? size : sizeof buffer);
  return true;
}

// The announced length, 64-bit (the library's number form has 32 bits).
int64_t QueryContentLength(HINTERNET request) {
  std::string text;
  if (!QueryText(request, HTTP_QUERY_CONTENT_LENGTH, text)) return kUnknownLength;
  // Text that does not parse falls back to kUnknownLength, and a negative number counts as unknown
  // too, so the answer is -1 or a length of zero or more.
  int64_t length = DecimalToInt64(text, kUnknownLength);
  return length < 0 ? kUnknownLength : length;
}

// The status code, 0 when the URL's protocol has none.
uint32_t QueryStatus(HINTERNET request, std::string& reason) {
  InetState& inet = Inet();
  DWORD status = 0;
  DWORD size = sizeof status;
  // HTTP_QUERY_FLAG_NUMBER answers the code as a DWORD instead of text.
  if (!inet.queryInfo || !inet.queryInfo(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                                         nullptr))
    return 0;
  // The reason stays as the caller passed it when the status text cannot be read.
  QueryText(request, HTTP_QUERY_STATUS_TEXT, reason);
  return status;
}

uint32_t QueryLastModifiedDos(HINTERNET request) {
  InetState& inet = Inet();
  SYSTEMTIME time{};
  DWORD size = sizeof time;
  FILETIME fileTime;
  WORD date = 0, clock = 0;
  // Any failed step gives 0, whether the header is missing or the date cannot be converted.
  if (!inet.queryInfo ||
      !inet.queryInfo(request, HTTP_QUERY_LAST_MODIFIED | HTTP_QUERY_FLAG_SYSTEMTIME, &time, &size, nullptr) ||
      !SystemTimeToFileTime(&time, &fileTime) || !FileTimeToDosDateTime(&fileTime, &date, &clock))
    return 0;
  // DOS date in the high 16 bits and time in the low 16, so the number changes whenever either
  // does.
  return (static_cast<uint32_t>(date) << 16) | clock;
}

std::string LastResponseText() {
  InetState& inet = Inet();
  if (!inet.lastResponse) return "";
  char buffer[512];
  DWORD code = 0;
  DWORD size = sizeof buffer;
  if (!inet.lastResponse(&code, buffer, &size)) return "";
  return std::string(buffer, size < sizeof buffer ? size : sizeof buffer);
}

// Where the bytes of a download go: the partial file, or memory.
class DownloadSink {
public:
  // data must outlive the sink, since writes to memory append to it.
  DownloadSink(const std::string& partialPath, std::string& data) : data_(data) {
    if (!partialPath.empty()) file_.Open(partialPath, BinFile::Mode::Create);
    // A failed Create leaves toFile_ set with the file closed, which Ready reports.
    toFile_ = !partialPath.empty();
  }
  bool Ready() const { return !toFile_ || file_.IsOpen(); }
  bool Write(const char* bytes, DWORD count) {
    if (!toFile_) {
      data_.append(bytes, count);
      return true;
    }
    // A short write counts as a failure.
    return file_.Write(bytes, count) == count;
  }
  void Close() { file_.Close(); }

private:
  std::string& data_;
  BinFile file_;
  bool toFile_;
};

// The read loop: one chunk at a time until the end, a failure or the abort.
DownloadEnd ReadBody(HINTERNET request, int64_t length, int64_t chunksPerStep, const std::string& displayName,
                     DownloadSink& sink, TProgBar* progress) {
  InetState& inet = Inet();
  DownloadEnd end;
  end.length = length;
  // At most kDownloadBufferSize, so a read never exceeds buffer. Example: 50000 announced bytes
  // give chunks of 5000; 1 MB or an unknown length gives 8192.
  const DWORD chunk = static_cast<DWORD>(DownloadChunkSize(length));
  std::vector<char> buffer(kDownloadBufferSize);
  TBytesRate rate(DownloadShowsKB(length), DownloadShowsMB(length));
  int64_t chunks = 0;
  for (;;) {
    // Keep the windows alive, but never sleep: a pause per chunk would hold
    // the transfer to a few hundred KB/s whatever the line.
    PumpMessagesWhenDue();
    DWORD got = 0;
    // A successful read of 0 bytes marks the end of the body; a missing readFile counts as a
    // failed read.
    bool ok = inet.readFile && inet.readFile(request, buffer.data(), chunk, &got);
    if (ok) {
      end.received += got;
      if (got > 0 && !sink.Write(buffer.data(), got)) {
        end.readError = ReadErrorText(displayName, LastErrorText(), "");
        ok = false;
      }
    } else {
      std::string systemText = LastErrorText();
      // The server's last response text is fetched only when the system has no text for the error.
      end.readError = ReadErrorText(displayName, systemText, systemText.empty() ? LastResponseText() : "");
      got = 0;
    }
    // The rate counts every chunk; the bar moves a step per run of chunks.
    if (progress && ok && got > 0 && ++chunks % chunksPerStep == 0)
      progress->SetText(rate.ProgressText(length, end.received, got));
    else if (progress)
      rate.RateText(got);
    // Read after every chunk, the last one included, so an abort set during the final read still
    // marks the download aborted.
    end.aborted = DownloadAborted();
    // A failed write cleared ok above, so it stops the loop just as a failed read does.
    if (!ok || got == 0 || end.aborted) break;
  }
  return end;
}

}  // namespace

void SetDownloadAbort(bool abort) { Current().abort = abort; }
bool DownloadAborted() { return Current().abort; }
void SetHttpTimeout(uint32_t milliseconds) { Current().timeoutMs = milliseconds; }

bool InternetConnected(std::string& error) {
  error.clear();
  InetState& inet = Inet();
  DWORD flags = 0;
  if (inet.getConnectedState && inet.getConnectedState(&flags, 0)) return true;
  // Without the function, the last error is set to tell a missing library from a missing function,
  // so LastErrorText has something to describe; when the call itself fails, the system's own last
  // error is used.
  if (!inet.getConnectedState) SetLastError(inet.module ? ERROR_PROC_NOT_FOUND : ERROR_MOD_NOT_FOUND);
  error = LastErrorText();
  return false;
}

void HTTP_PreConnect(const std::string& url) {
  // request is declared after session, so it is closed first when both leave scope.
  InetHandle session(OpenSession(kAgentProbe));
  InetHandle request(OpenUrl(session.Get(), url, 0));
}

int64_t HTTP_GetFileSize(const std::string& url) {
  HTTP_PreConnect(url);
  // A fresh pair of handles, since the pre-connect closed its own.
  InetHandle session(OpenSession(kAgentProbe));
  InetHandle request(OpenUrl(session.Get(), url, 0));
  int64_t size = request ? QueryContentLength(request.Get()) : kUnknownLength;
  Log() << LogProcessId() << " HTTP_GetFileSize=" << static_cast<long long>(size) << "  " << url << LogEnd;
  return size;
}

bool HTTP_DownloadFile_Incremental(HWND window, const std::string& url, const std::string& destination,
                                   std::string& error, TProgBar* progress, std::string& data) {
  const std::string displayName = DownloadDisplayName(url);
  error.clear();
  data.clear();
  // No pre-connect here: it is a whole request for the same URL, and under
  // Wine closing it reads the body to its end, which halves the throughput
  // of a large download.
  [&] {
    // The lambda's early returns skip the rest but still reach the log line after it, so every
    // failure is logged once.
    InetHandle session(OpenSession(kAgentDownload));
    if (!session) {
      error = std::string("Unable to initialize \"") + kLibrary + "\"";
      return;
    }
    const std::string opened = DownloadUrl(url);
    // Only downloads use kOpenFlags; probes open with no flags.
    InetHandle request(OpenUrl(session.Get(), opened, kOpenFlags));
    std::string reason;
    const uint32_t status = request ? QueryStatus(request.Get(), reason) : 0;
    // A server that closes without any answer leaves an HTTP request without
    // a status: nothing was downloaded.
    if (!request || (status == 0 && StartsWith("http", opened, true))) {
      error = "Unable to open Internet Connection: " + url;
      return;
    }
    // Any status outside 200–299 ends the download before a byte is read, and the destination is
    // left untouched.
    if (status != 0 && !IsSuccessStatus(status)) {
      error = HttpStatusErrorText(url, status, reason);
      return;
    }
    const int64_t length = QueryContentLength(request.Get());
    const uint32_t lastModified = QueryLastModifiedDos(request.Get());
    // An announced length of 0 counts as no file; an unknown length (-1) goes on.
    if (length == 0) {
      error = url + " --- File Not Found !";
      return;
    }

    // Small values of window are not handles, so nothing is shown for them.
    if (reinterpret_cast<uintptr_t>(window) > 10) ShowWindow(window, SW_SHOW);
    std::string partial;
    if (!destination.empty()) {
      // The name depends on the announced length and Last-Modified, so the same file on the server
      // maps to the same partial file.
      partial = PartialFileName(destination, length, lastModified);
      // Runs before the sink creates the partial file.
      DeleteSuffixedFiles(destination);
    }
    DownloadSink sink(partial, data);
    if (!sink.Ready()) {
      error = ReadErrorText(displayName, LastErrorText(), "");
      return;
    }
    // With 0 bytes received, position is 1. Example: 100 MB announced gives 12800 chunks of 8192,
    // 64 chunks per step and a maximum of 201.
    const DownloadRange range = DownloadProgressRange(0, length, DownloadChunkSize(length));
    if (progress) {
      progress->SetRange(range.position, static_cast<uint32_t>(range.maximum));
      progress->SetCaption(displayName);
    }
    DownloadVerdict verdict =
        JudgeDownload(displayName, ReadBody(request.Get(), length, range.chunksPerStep, displayName, sink, progress));
    // Closed before the move, so the file is no longer open when MoveFileExA renames or copies it.
    sink.Close();
    error = verdict.error;
    // Only a complete download replaces the destination: REPLACE_EXISTING overwrites an older copy
    // and COPY_ALLOWED lets the move cross volumes. With no destination, data already holds the
    // body and nothing moves.
    if (verdict.keep && !partial.empty() &&
        !MoveFileExA(partial.c_str(), destination.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED))
      error = ReadErrorText(displayName, LastErrorText(), "");
  }();
  if (!error.empty()) LogLine(" HTTP_DownloadFile_Incremental: " + error);
  return error.empty();
}

}  // namespace vk
