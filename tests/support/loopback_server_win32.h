// A small HTTP server for tests on 127.0.0.1 (an unused port chosen by the
// system), run on a thread of the test program. It answers the n-th
// connection with the n-th reply (the last one repeats) and records every
// request's bytes. It stops when the object goes, and by itself after its
// lifetime, so no test can leave it running.
#pragma once

#include <winsock2.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

struct Reply {
    // Sent in these pieces, `pauseMs` apart (after the request was read and
    // `delayMs` passed).
    std::vector<std::string> pieces;
    enum class Then { kClose, kReset, kStall } then = Then::kClose;
    int delayMs = 0;
    int pauseMs = 0;
};

inline Reply Answer(const std::string& bytes, Reply::Then then = Reply::Then::kClose) {
    Reply r;
    r.pieces = {bytes};
    r.then = then;
    return r;
}

class LoopbackServer {
public:
    explicit LoopbackServer(std::vector<Reply> replies, int lifetimeMs = 120000);
    ~LoopbackServer();

    int Port() const { return port_; }
    bool Listening() const { return listener_ != INVALID_SOCKET; }
    std::vector<std::string> Requests();
    // When the last reply was completely sent (steady clock).
    std::chrono::steady_clock::time_point LastReplySent();
    // Waits until `count` requests were read, at most `timeoutMs`.
    bool WaitForRequests(size_t count, int timeoutMs);

private:
    void Serve();
    void Handle(SOCKET client, const Reply& reply);
    bool Stopping() const;

    std::vector<Reply> replies_;
    SOCKET listener_ = INVALID_SOCKET;
    int port_ = 0;
    std::chrono::steady_clock::time_point deadline_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::string> requests_;
    std::chrono::steady_clock::time_point lastReplySent_;
    std::thread thread_;
};

// A port on 127.0.0.1 that is bound but not listening: connecting to it is
// refused. Released with the object.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    int Port() const { return port_; }

private:
    SOCKET socket_ = INVALID_SOCKET;
    int port_ = 0;
};

}  // namespace nettest
