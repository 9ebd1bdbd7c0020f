// A small HTTP server for tests that need a remote page: it listens on an ephemeral port of the
// loopback interface and answers GET requests with the pages it was given. Header-only.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace vm::test {

// One background thread accepts and answers connections one at a time, while the test's thread
// adds pages; the page map is the state they share under the mutex. Pages can be added at any time
// after construction.
class TLocalHttpServer {
 public:
  // Starts listening on 127.0.0.1 at a port the system picks; raises std::runtime_error when it
  // cannot.
  TLocalHttpServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    // The checks run in order and stop at the first failure. getsockname comes last because port 0
    // is replaced by a real port only once the socket is bound.
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      if (listener_ >= 0) ::close(listener_);
      throw std::runtime_error("The test's HTTP server could not listen");
    }
    port_ = ntohs(address.sin_port);
    // Started last, when the listener and port are already set, since Serve reads the listener
    // without a lock.
    thread_ = std::thread([this] { Serve(); });
  }
  ~TLocalHttpServer() {
    // The listener is closed only after the join, so the thread never polls a closed descriptor.
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }
  TLocalHttpServer(const TLocalHttpServer&) = delete;
  TLocalHttpServer& operator=(const TLocalHttpServer&) = delete;

  // Serves `html` as text/html at `path` ("/page.html"); other paths get 404.
  void Add(const std::string& path, const std::string& html) {
    std::lock_guard<std::mutex> lock(mutex_);
    pages_[path] = html;
  }
  // "http://127.0.0.1:PORT" + path.
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  int Port() const { return port_; }

 private:
  void Serve() {
    while (!stop_) {
      pollfd ready{listener_, POLLIN, 0};
      // The 50 ms timeout lets the loop look at stop_ again when no client connects.
      if (::poll(&ready, 1, 50) <= 0) continue;
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      Answer(client);
      ::close(client);
    }
  }

  void Answer(int client) {
    std::string request;
    char buffer[2048];
    // Reads up to the blank line that ends the headers, or until 64 KB have arrived; a client
    // silent for 2 seconds gets no answer.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
      pollfd ready{client, POLLIN, 0};
      if (::poll(&ready, 1, 2000) <= 0) return;
      const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      request.append(buffer, static_cast<std::size_t>(n));
    }
    std::string path;
    // For "GET /page.html HTTP/1.1" the second space is at 14, so 10 characters from 4 give
    // "/page.html". Other methods leave the path empty.
    if (request.starts_with("GET ")) path = request.substr(4, request.find(' ', 4) - 4);
    std::string status = "404 Not Found";
    std::string body = "<html><body>Not found</body></html>";
    {
      // The body is copied under the lock, so a slow client doesn't hold up Add.
      std::lock_guard<std::mutex> lock(mutex_);
      auto page = pages_.find(path);
      if (page != pages_.end()) {
        status = "200 OK";
        body = page->second;
      }
    }
    const std::string response =
        "HTTP/1.1 " + status + "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    // send may take only part of the data, so the rest follows from the offset; MSG_NOSIGNAL turns
    // a closed connection into an error return instead of SIGPIPE.
    for (std::size_t sent = 0; sent < response.size();) {
      const ssize_t n =
          ::send(client, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::map<std::string, std::string> pages_;
  std::thread thread_;
};

}  // namespace vm::test
