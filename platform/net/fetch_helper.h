#pragma once
// Each transfer runs in a process of its own, the helper `hallpass-fetch` (fetch/main.cpp): libcurl
// and its TLS stack are mapped there and never in the game, where some of them would stay for the
// whole session after a single request.
#include <atomic>
#include <filesystem>
#include <vector>

#include "platform/net/http_client.h"

namespace hp::net {

// Where the helper may be, nearest first: beside this binary (a build tree), in <prefix>/lib/hallpass
// (installed), and for a binary in a folder of the build tree (the tests), the tree's root.
const std::vector<std::filesystem::path>& fetchHelperPlaces();

// httpSend through the helper at `helper`. Every way the helper can fail (missing, killed, a garbled
// answer, an exit code) comes back as an `error`, the caller waits at most t.totalMs and a moment
// more, and the helper has ended and been reaped when this returns.
HttpResponse fetchThrough(const std::filesystem::path& helper, const HttpRequest& request, const HttpTimeouts& t,
                          const std::atomic<bool>* cancelled);

}  // namespace hp::net
