// The loopback HTTP server of the download tests (tests/http/serve.py), which
// CTest starts before and stops after the Windows tests. It tells its port in
// a state folder named by the environment variable VORKIT_HTTP_STATE (a Unix
// path, seen here through Wine's Z: drive) and serves the files put into that
// folder's "files" folder under /files/.
#pragma once
#include <cstdint>
#include <string>

namespace vk::test {

class HttpTestServer {
public:
  HttpTestServer();
  bool Running() const { return port_ != 0; }
  // "http://127.0.0.1:<port>" + path (path begins with "/").
  std::string Url(const std::string& path) const;
  // Without the scheme.
  std::string HostUrl(const std::string& path) const;
  // Where files served under /files/ go, without a trailing backslash.
  std::string FilesFolder() const { return state_ + "\\files"; }

private:
  std::string state_;
  int port_ = 0;
};

// The server's body pattern of n bytes: byte i is i * 7 mod 251.
std::string PatternBytes(int64_t n);

// A port on loopback that nothing listens on.
int ClosedPort();

}  // namespace vk::test
