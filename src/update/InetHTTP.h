// Downloads over the system's HTTP client, WinINet (unit InetHTTP): the
// connection check, a file's size at a URL, and a download into a file or
// into memory, chunk by chunk, with progress and an abort. The library comes
// from the system folder only and stays loaded until the program ends.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace vk {

class TProgBar;

// The process-wide download-abort flag: cleared by the caller before a
// download, set by a close request of the main window, read after every chunk.
void SetDownloadAbort(bool abort);
bool DownloadAborted();

// Whether the system reports an internet connection; otherwise error gets the
// system's text for the last error.
bool InternetConnected(std::string& error);

// Opens the URL once and closes it again, so that name lookup and proxy
// discovery are done before the real request. The size query does this first.
void HTTP_PreConnect(const std::string& url);

// The Content-Length the server announces for url; -1 when any step fails or
// the header is absent. Logs "HTTP_GetFileSize=" with the answer.
int64_t HTTP_GetFileSize(const std::string& url);

// Downloads url (with "http://" in front when it names no scheme) into
// destination, or into data when destination is empty. The data goes to a
// partial file beside the destination first, which replaces the destination
// only when the download is complete. A status other than 2xx, a short
// body, a failed read or the abort flag fail the download; error tells why
// (empty on success). window (when a real handle) is shown when the transfer
// starts; progress (may be null) gets the file name, the range and a text per
// chunk. True on success.
bool HTTP_DownloadFile_Incremental(HWND window, const std::string& url, const std::string& destination,
                                   std::string& error, TProgBar* progress, std::string& data);

// The connect, send and receive time-outs of every session, 3 minutes. Tests
// shorten it to see a server that never answers.
inline constexpr uint32_t kHttpTimeoutMs = 180000;
void SetHttpTimeout(uint32_t milliseconds);

}  // namespace vk
