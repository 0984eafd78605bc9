#pragma once
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "../ServerProcess.h"

namespace anvil::test {

// Bytes on one loopback connection, for what an HTTP client library would not send.
class RawConnection {
 public:
  // Connects to `port` from `from` (a loopback address; empty: any); reads and writes give up after 10 s.
  explicit RawConnection(int port, const std::string& from = {}) : fd_(ConnectLoopback(port, 10, from)) {}
  ~RawConnection() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool Open() const { return fd_ >= 0; }
  // False once the peer has closed or reset the connection (or the write timed out).
  bool Send(const std::string& bytes) {
    return fd_ >= 0 && ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // Everything until the peer closes (or 10 s of silence).
  std::string ReadToEnd() {
    std::string got;
    char buffer[4096];
    for (ssize_t n; fd_ >= 0 && (n = ::recv(fd_, buffer, sizeof buffer, 0)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
    return got;
  }
  // One reply: its head, and as much body as its Content-Length says; empty when the connection ended first.
  std::string ReadReply() {
    std::string got;
    char c;
    while (got.find("\r\n\r\n") == std::string::npos) {
      if (fd_ < 0 || ::recv(fd_, &c, 1, 0) != 1) return "";
      got += c;
    }
    const std::size_t at = got.find("Content-Length: ");
    const std::size_t length = at == std::string::npos ? 0 : std::stoul(got.substr(at + 16));
    for (std::size_t i = 0; i < length; ++i) {
      if (::recv(fd_, &c, 1, 0) != 1) return "";
      got += c;
    }
    return got;
  }
  // True when the peer has closed or reset the connection and nothing is left to read; does not wait.
  bool ClosedByPeer() {
    char c;
    const ssize_t n = ::recv(fd_, &c, 1, MSG_DONTWAIT | MSG_PEEK);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
  }
  // Waits up to 10 s for the peer to close: true when it did, with nothing sent before.
  bool WaitForClose() {
    char c;
    const ssize_t n = fd_ < 0 ? -1 : ::recv(fd_, &c, 1, 0);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
  }

 private:
  int fd_;
};

inline std::string HealthRequest() { return "GET /health HTTP/1.1\r\nHost: test\r\n\r\n"; }

}  // namespace anvil::test
