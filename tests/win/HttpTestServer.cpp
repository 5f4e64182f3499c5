/*
 * Finds the loopback test server through the environment, builds URLs to it, and supplies the
 * download tests' byte pattern and a loopback port with no listener. The constructor maps the
 * state folder onto the Z: drive and reads the port from its "port" file. Url and HostUrl only
 * format that port, so they need a running server.
 */
#include "HttpTestServer.h"

#include <winsock2.h>

#include <cstdlib>

#include "WinTestSupport.h"

namespace vk::test {

HttpTestServer::HttpTestServer() {
  const char* state = std::getenv("VORKIT_HTTP_STATE");
  // Without the variable, port_ stays 0 and Running() reports false.
  if (!state || !*state) return;
  state_ = "Z:" + std::string(state);
  for (char& c : state_)
    if (c == '/') c = '\\';
  std::string port = ReadWholeFile(state_ + "\\port");
  // An unreadable or non-numeric port file makes atoi give 0, which also reads as not running.
  port_ = std::atoi(port.c_str());
}

std::string HttpTestServer::Url(const std::string& path) const { return "http://" + HostUrl(path); }

std::string HttpTestServer::HostUrl(const std::string& path) const {
  return "127.0.0.1:" + std::to_string(port_) + path;
}

std::string PatternBytes(int64_t n) {
  std::string bytes(static_cast<size_t>(n), '\0');
  // Byte 40, for example, is 280 mod 251 = 29.
  for (int64_t i = 0; i < n; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(i * 7 % 251);
  return bytes;
}

int ClosedPort() {
  // Bind a port, then let it go: nothing listens on it afterwards.
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // sin_port stays 0 from the value-initialisation, so bind picks any free port.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Stays 0 when bind or getsockname fails.
  int port = 0;
  int size = sizeof address;
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port = ntohs(address.sin_port);
  closesocket(s);
  return port;
}

}  // namespace vk::test
