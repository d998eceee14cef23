/*
 * Runs an httplib server on its own thread and answers GET and POST requests through one
 * replaceable handler. The constructor binds a port, starts the accept loop and returns only once
 * that runs, so a URL taken from the object can be connected to at once. Each request is counted,
 * copies the current handler under the mutex and calls it outside. The same mutex guards the stop
 * flag on which unanswered requests wait; stop sets it, shuts the server down and joins the
 * thread.
 */
#include "tests/support/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace hp::test {

namespace {
constexpr const char* kHost = "127.0.0.1";
}

LoopbackServer::LoopbackServer() {
  setResponse(200, {});
  // A client that keeps its connection open must not hold up stop() for the default 5 s.
  server_.set_keep_alive_timeout(1);
  server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); });
  server_.Post(".*", [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); });
  port_ = server_.bind_to_any_port(kHost);
  if (port_ <= 0) throw std::runtime_error("loopback server: cannot bind a port on 127.0.0.1");
  thread_ = std::thread([this] {
    server_.listen_after_bind();
    listenReturned_ = true;
  });
  // This httplib has no wait-until-ready, and its stop() does nothing before the accept loop runs.
  while (!server_.is_running()) {
    // A loop that ended before it was ever seen running would leave this wait spinning. The join
    // comes before the throw, since the destructor does not run for a failed constructor and a
    // joinable thread may not be destroyed.
    if (listenReturned_) {
      thread_.join();
      throw std::runtime_error("loopback server: the accept loop did not start");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

LoopbackServer::~LoopbackServer() { stop(); }

void LoopbackServer::setResponse(int status, Headers headers, std::string body) {
  setHandler([status, headers = std::move(headers), body = std::move(body)](const httplib::Request&,
                                                                          httplib::Response& res) {
    res.status = status;
    for (const auto& [name, value] : headers) res.set_header(name.c_str(), value);
    res.body = body;
  });
}

void LoopbackServer::setHandler(Handler handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

void LoopbackServer::neverAnswer() {
  setHandler([this](const httplib::Request&, httplib::Response&) { waitForStop(); });
}

std::string LoopbackServer::url() const { return "http://" + std::string(kHost) + ":" + std::to_string(port_) + "/"; }

void LoopbackServer::handle(const httplib::Request& req, httplib::Response& res) {
  ++requests_;
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    // Copied, then called unlocked: the handler from neverAnswer takes the same mutex in
    // waitForStop.
    handler = handler_;
  }
  handler(req, res);
}

void LoopbackServer::waitForStop() {
  std::unique_lock lock(mutex_);
  stopped_.wait(lock, [this] { return stopping_; });
}

void LoopbackServer::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // The waiting handlers are released first; otherwise the join below would wait for them.
  stopped_.notify_all();
  server_.stop();
  if (thread_.joinable()) thread_.join();
}

std::string LoopbackServer::closedPortUrl() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("loopback server: cannot open a socket");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // Port 0 lets the system choose; getsockname reads the number back.
  addr.sin_port = 0;
  ::inet_pton(AF_INET, kHost, &addr.sin_addr);
  socklen_t len = sizeof addr;
  bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
               ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
  ::close(fd);  // bound but never listening: connections to it are refused
  if (!bound) throw std::runtime_error("loopback server: cannot find a free port");
  return "http://" + std::string(kHost) + ":" + std::to_string(ntohs(addr.sin_port)) + "/";
}

}  // namespace hp::test
