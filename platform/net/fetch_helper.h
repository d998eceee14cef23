#pragma once
// Every transfer runs in a process of the helper `hallpass-fetch` (fetch/main.cpp): libcurl and its
// TLS stack are mapped there and never in the game, where some of them would stay for the whole
// session after a single request.
#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/net/http_client.h"

namespace hp::net {

// Where the helper may be, nearest first: beside this binary (a build tree), in <prefix>/lib/hallpass
// (installed), and for a binary in a folder of the build tree (the tests), the tree's root.
const std::vector<std::filesystem::path>& fetchHelperPlaces();

struct HelperProcess {
  int pid = -1;
  int pidfd = -1;   // names the process even once it is reaped, so a kill through it never hits another
  int socket = -1;  // the helper's stdin and stdout
};

// One helper at a time, kept between the transfers of one thread, so requests that follow one another
// pay for its start (and libcurl's) once. Every way the helper can fail (missing, killed, a garbled
// answer, an exit code) comes back as an `error`, the caller waits at most t.totalMs and a moment more,
// and a helper that failed or was stopped has ended and been reaped when send() returns.
class FetchSession {
 public:
  FetchSession();  // with the first helper found in fetchHelperPlaces()
  explicit FetchSession(std::filesystem::path helper);
  ~FetchSession() { close(); }
  FetchSession(const FetchSession&) = delete;
  FetchSession& operator=(const FetchSession&) = delete;

  // `last`: no request follows, the helper is told so at once and has ended when this returns.
  HttpResponse send(const HttpRequest& request, const HttpTimeouts& t, const std::atomic<bool>* cancelled, bool last);
  // Ends the helper kept, if any, and reaps it.
  void close();

 private:
  std::filesystem::path path_;
  std::string missing_;  // why there is no helper to start; empty when there is one
  HelperProcess helper_;  // pid -1: none running
};

// A single request through the helper at `helper`, as FetchSession sends it.
HttpResponse fetchThrough(const std::filesystem::path& helper, const HttpRequest& request, const HttpTimeouts& t,
                          const std::atomic<bool>* cancelled);

}  // namespace hp::net
