#include "tests/crash/loopback_server_win32.h"

#include <stdlib.h>
#include <string.h>

namespace {

const char kAnswer[] = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
const size_t kMaxRequest = 4 << 20;

// Waits at most until `deadline` (GetTickCount) for the socket to be ready.
bool ReadyBefore(SOCKET socket, DWORD deadline) {
    int left = static_cast<int>(deadline - GetTickCount());
    if (left <= 0) return false;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(socket, &set);
    timeval wait = {left / 1000, (left % 1000) * 1000};
    return select(0, &set, nullptr, nullptr, &wait) == 1;
}

// The Content-Length of a request head (0 when it has none).
size_t ContentLength(const std::string& head) {
    std::string lower = head;
    for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    size_t at = lower.find("\r\ncontent-length:");
    return at == std::string::npos ? 0 : strtoul(head.c_str() + at + 17, nullptr, 10);
}

}  // namespace

LoopbackServer::LoopbackServer(int timeLimitMs) : timeLimitMs_(timeLimitMs) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
}

LoopbackServer::~LoopbackServer() {
    Wait();
    if (listener_ != INVALID_SOCKET) closesocket(listener_);
    WSACleanup();
}

bool LoopbackServer::Start() {
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener_ == INVALID_SOCKET) return false;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    int size = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 1) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return false;
    port_ = ntohs(address.sin_port);
    thread_ = CreateThread(nullptr, 0, Serve, this, 0, nullptr);
    return thread_ != nullptr;
}

std::string LoopbackServer::Url(const char* path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

bool LoopbackServer::Wait() {
    if (thread_) {
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        thread_ = nullptr;
    }
    return served_;
}

DWORD WINAPI LoopbackServer::Serve(void* self) {
    static_cast<LoopbackServer*>(self)->ServeOne();
    return 0;
}

void LoopbackServer::ServeOne() {
    DWORD deadline = GetTickCount() + static_cast<DWORD>(timeLimitMs_);
    if (!ReadyBefore(listener_, deadline)) return;
    SOCKET client = accept(listener_, nullptr, nullptr);
    if (client == INVALID_SOCKET) return;
    std::string received;
    size_t wanted = 0;
    bool headRead = false;
    char buffer[4096];
    while (received.size() < kMaxRequest && ReadyBefore(client, deadline)) {
        int got = recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        received.append(buffer, static_cast<size_t>(got));
        size_t end = received.find("\r\n\r\n");
        if (!headRead && end != std::string::npos) {
            headRead = true;
            wanted = end + 4 + ContentLength(received.substr(0, end + 2));
        }
        if (headRead && received.size() >= wanted) break;
    }
    served_ = headRead;
    request_ = received;
    send(client, kAnswer, sizeof kAnswer - 1, 0);
    shutdown(client, SD_BOTH);
    closesocket(client);
}
