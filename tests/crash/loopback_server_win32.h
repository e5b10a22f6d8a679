// A one-request HTTP server on 127.0.0.1 for the crash submission tests:
// it listens on a free port, takes one request (its head up to the empty
// line and as many body bytes as its Content-Length says), answers
// "200 OK" with an empty body and stops. It also stops by itself when no
// request has come within its time limit.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <string>

class LoopbackServer {
public:
    explicit LoopbackServer(int timeLimitMs);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Binds and starts listening; false when no port could be had.
    bool Start();
    int Port() const { return port_; }
    // "http://127.0.0.1:PORT" followed by the path.
    std::string Url(const char* path) const;

    // Waits for the server to stop (a request served or the time limit
    // reached); true when a request came.
    bool Wait();
    // The request's bytes, head and body (valid after Wait).
    const std::string& Request() const { return request_; }

private:
    static DWORD WINAPI Serve(void* self);
    void ServeOne();

    int timeLimitMs_;
    SOCKET listener_ = INVALID_SOCKET;
    int port_ = 0;
    HANDLE thread_ = nullptr;
    bool served_ = false;
    std::string request_;
};
