#include "tests/support/loopback_server_win32.h"

#include <ws2tcpip.h>

namespace nettest {

namespace {

using Clock = std::chrono::steady_clock;

struct WinsockUser {
    WinsockUser() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~WinsockUser() { WSACleanup(); }
};

void UseWinsock() { static WinsockUser user; }

SOCKET BindLoopback(int* port) {
    UseWinsock();
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return s;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    int size = sizeof address;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        closesocket(s);
        return INVALID_SOCKET;
    }
    *port = ntohs(address.sin_port);
    return s;
}

// Waits up to `ms` for the socket to become readable.
bool Readable(SOCKET s, int ms) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    timeval wait = {ms / 1000, (ms % 1000) * 1000};
    return select(0, &set, nullptr, nullptr, &wait) > 0;
}

size_t ContentLength(const std::string& head) {
    std::string lower;
    for (char c : head) lower += char(tolower(static_cast<unsigned char>(c)));
    size_t at = lower.find("\r\ncontent-length:");
    return at == std::string::npos ? 0 : size_t(strtoul(head.c_str() + at + 17, nullptr, 10));
}

}  // namespace

LoopbackServer::LoopbackServer(std::vector<Reply> replies, int lifetimeMs)
    : replies_(std::move(replies)), deadline_(Clock::now() + std::chrono::milliseconds(lifetimeMs)) {
    listener_ = BindLoopback(&port_);
    if (listener_ == INVALID_SOCKET) return;
    if (listen(listener_, 16) != 0) {
        closesocket(listener_);
        listener_ = INVALID_SOCKET;
        return;
    }
    thread_ = std::thread([this] { Serve(); });
}

LoopbackServer::~LoopbackServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ != INVALID_SOCKET) closesocket(listener_);
}

bool LoopbackServer::Stopping() const { return stop_ || Clock::now() > deadline_; }

std::vector<std::string> LoopbackServer::Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

Clock::time_point LoopbackServer::LastReplySent() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastReplySent_;
}

bool LoopbackServer::WaitForRequests(size_t count, int timeoutMs) {
    Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < end) {
        if (Requests().size() >= count) return true;
        Sleep(10);
    }
    return Requests().size() >= count;
}

void LoopbackServer::Serve() {
    size_t served = 0;
    while (!Stopping()) {
        if (!Readable(listener_, 50)) continue;
        SOCKET client = accept(listener_, nullptr, nullptr);
        if (client == INVALID_SOCKET) continue;
        const Reply& reply = replies_[std::min(served, replies_.size() - 1)];
        ++served;
        Handle(client, reply);
    }
}

void LoopbackServer::Handle(SOCKET client, const Reply& reply) {
    // The request: the head, the body its Content-Length names, and what
    // else follows at once.
    std::string request;
    char buffer[4096];
    size_t wanted = std::string::npos;
    while (!Stopping()) {
        if (wanted != std::string::npos && request.size() >= wanted) break;
        if (!Readable(client, 50)) continue;
        int got = recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        request.append(buffer, size_t(got));
        size_t end = request.find("\r\n\r\n");
        if (wanted == std::string::npos && end != std::string::npos)
            wanted = end + 4 + ContentLength(request.substr(0, end + 2));
    }
    while (Readable(client, 100)) {
        int got = recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        request.append(buffer, size_t(got));
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(request);
    }
    for (int waited = 0; waited < reply.delayMs && !Stopping(); waited += 10) Sleep(10);
    for (size_t i = 0; i < reply.pieces.size() && !Stopping(); ++i) {
        if (i > 0) Sleep(DWORD(reply.pauseMs));
        send(client, reply.pieces[i].data(), int(reply.pieces[i].size()), 0);
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lastReplySent_ = Clock::now();
    }
    if (reply.then == Reply::Then::kStall) {
        // Hold the connection open until the client leaves or the server stops.
        while (!Stopping()) {
            if (!Readable(client, 50)) continue;
            if (recv(client, buffer, sizeof buffer, 0) <= 0) break;
        }
    } else if (reply.then == Reply::Then::kReset) {
        linger abort = {1, 0};
        setsockopt(client, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort), sizeof abort);
    } else {
        shutdown(client, SD_SEND);
    }
    closesocket(client);
}

RefusingPort::RefusingPort() { socket_ = BindLoopback(&port_); }

RefusingPort::~RefusingPort() {
    if (socket_ != INVALID_SOCKET) closesocket(socket_);
}

}  // namespace nettest
