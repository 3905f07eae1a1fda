// A TCP proxy on 127.0.0.1 in front of a test server (on 127.0.0.1 or a
// Unix socket) that can be frozen:
// from then on it passes no byte either way and answers no new connection,
// as a firewall that drops packets or a peer that hangs would. Only
// loopback addresses are used; the proxy's thread wakes every 50 ms, and the
// destructor stops it and closes every connection.
#ifndef VORNET_TESTS_TOOLS_FREEZING_PROXY_H_
#define VORNET_TESTS_TOOLS_FREEZING_PROXY_H_

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vornet::testing {

class FreezingProxy {
 public:
  // Forwards to 127.0.0.1:target_port. port() is 0 when it cannot listen.
  explicit FreezingProxy(std::uint16_t target_port) {
    sockaddr_in target = Loopback(target_port);
    std::memcpy(&target_, &target, sizeof target);
    target_length_ = sizeof target;
    Listen();
  }
  // Forwards to the server's Unix socket.
  explicit FreezingProxy(const std::string& target_socket) {
    sockaddr_un target{};
    target.sun_family = AF_UNIX;
    target_socket.copy(target.sun_path, sizeof target.sun_path - 1);
    std::memcpy(&target_, &target, sizeof target);
    target_length_ = sizeof target;
    Listen();
  }

  ~FreezingProxy() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
    for (const auto& [client, server] : pairs_) {
      ::close(client);
      ::close(server);
    }
    for (const int client : held_) ::close(client);
    if (listener_ >= 0) ::close(listener_);
  }

  FreezingProxy(const FreezingProxy&) = delete;
  FreezingProxy& operator=(const FreezingProxy&) = delete;

  std::uint16_t port() const { return port_; }
  void Freeze() { frozen_.store(true); }

 private:
  void Listen() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, Cast(address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0 || ::getsockname(listener_, Cast(address), &length) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Run(); });
  }

  static sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
  }
  static sockaddr* Cast(sockaddr_in& address) { return reinterpret_cast<sockaddr*>(&address); }

  // Writes all of the bytes, or gives up when the peer has gone.
  static bool SendAll(int descriptor, const char* data, ssize_t size) {
    while (size > 0) {
      const ssize_t sent = ::send(descriptor, data, static_cast<std::size_t>(size), MSG_NOSIGNAL);
      if (sent <= 0) return false;
      data += sent;
      size -= sent;
    }
    return true;
  }

  void Run() {
    while (!stop_.load()) {
      const bool frozen = frozen_.load();
      std::vector<pollfd> watched{{listener_, POLLIN, 0}};
      if (!frozen) {
        for (const auto& [client, server] : pairs_) {
          watched.push_back({client, POLLIN, 0});
          watched.push_back({server, POLLIN, 0});
        }
      }
      if (::poll(watched.data(), watched.size(), 50) <= 0) continue;
      if (watched[0].revents & POLLIN) Accept(frozen);
      for (std::size_t i = 1; i < watched.size(); ++i) {
        if (watched[i].revents == 0) continue;
        const std::size_t pair = (i - 1) / 2;
        const bool from_client = (i - 1) % 2 == 0;
        auto& [client, server] = pairs_[pair];
        if (client < 0) continue;  // closed earlier in this round
        char buffer[65536];
        const ssize_t count = ::recv(watched[i].fd, buffer, sizeof buffer, 0);
        if (count <= 0 || !SendAll(from_client ? server : client, buffer, count)) {
          ::close(client);
          ::close(server);
          client = server = -1;
        }
      }
      std::erase_if(pairs_, [](const std::pair<int, int>& p) { return p.first < 0; });
    }
  }

  // A connection that comes while frozen is taken and left unanswered.
  void Accept(bool frozen) {
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return;
    if (frozen) {
      held_.push_back(client);
      return;
    }
    const int server = ::socket(target_.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (server < 0 ||
        ::connect(server, reinterpret_cast<const sockaddr*>(&target_), target_length_) != 0) {
      ::close(client);
      if (server >= 0) ::close(server);
      return;
    }
    pairs_.emplace_back(client, server);
  }

  sockaddr_storage target_{};
  socklen_t target_length_ = 0;
  std::uint16_t port_ = 0;
  int listener_ = -1;
  std::atomic<bool> stop_{false};
  std::atomic<bool> frozen_{false};
  std::vector<std::pair<int, int>> pairs_;  // client, server; touched by the thread only
  std::vector<int> held_;
  std::thread thread_;
};

}  // namespace vornet::testing

#endif  // VORNET_TESTS_TOOLS_FREEZING_PROXY_H_
