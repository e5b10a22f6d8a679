// The client's connections over Windows Sockets: the host name resolved to
// an IPv4 address, a TCP connect bounded by the inactivity limit, sending
// with the same bound, and receiving with a 20 ms wait.
#include <winsock2.h>
#include <windows.h>

#include "net/http_client.h"
#include "net/http_connection.h"

namespace {

const int32_t kSendPieceBytes = 65536;
const long kReceiveWaitMs = 20;
const DWORD kCreatedReceiveWaitMs = 30000;

timeval TimeValue(uint32_t ms) {
    timeval wait;
    wait.tv_sec = static_cast<long>(ms / 1000);
    wait.tv_usec = static_cast<long>((ms % 1000) * 1000);
    return wait;
}

class SocketConnection : public HttpConnection {
public:
    explicit SocketConnection(SOCKET socket) : socket_(socket) {}
    ~SocketConnection() override {
        shutdown(socket_, SD_BOTH);
        closesocket(socket_);
    }

    bool Send(const char* data, int32_t length) override {
        while (length > 0) {
            int sent = send(socket_, data, length < kSendPieceBytes ? length : kSendPieceBytes, 0);
            if (sent == SOCKET_ERROR || sent <= 0) return false;
            data += sent;
            length -= sent;
        }
        return true;
    }

    ReceiveOutcome Receive(char* buffer, int32_t capacity, int32_t* received) override {
        *received = 0;
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(socket_, &readable);
        timeval wait = TimeValue(kReceiveWaitMs);
        int ready = select(0, &readable, nullptr, nullptr, &wait);
        if (ready == 0) return kReceivedNothing;
        if (ready == SOCKET_ERROR) return Failure(WSAGetLastError());
        int got = recv(socket_, buffer, capacity, 0);
        if (got > 0) {
            *received = got;
            return kReceivedData;
        }
        if (got == 0) return kReceiveClosed;
        return Failure(WSAGetLastError());
    }

    uint32_t Milliseconds() override { return GetTickCount(); }
    void Pause(uint32_t milliseconds) override { Sleep(milliseconds); }

private:
    static ReceiveOutcome Failure(int error) {
        if (error == WSAECONNRESET) return kReceiveReset;
        if (error == 0 || error == WSAETIMEDOUT || error == WSAEWOULDBLOCK) return kReceivedNothing;
        return kReceiveFailed;
    }

    SOCKET socket_;
};

// The host as an IPv4 address in network order: a dotted address as it
// is, a name through the system's resolver.
bool Resolve(const String& host, uint32_t address, in_addr* out) {
    if (address != 0) {
        out->s_addr = htonl(address);
        return true;
    }
    unsigned long numeric = inet_addr(host.Text());
    if (numeric != INADDR_NONE) {
        out->s_addr = numeric;
        return true;
    }
    const hostent* entry = gethostbyname(host.Text());
    if (entry == nullptr || entry->h_addrtype != AF_INET || entry->h_length != 4 ||
        entry->h_addr_list == nullptr || entry->h_addr_list[0] == nullptr)
        return false;
    memcpy(&out->s_addr, entry->h_addr_list[0], 4);
    return true;
}

// Connects without blocking so that the wait is bounded; the socket is
// blocking again afterwards. Returns 0 or the socket error.
int ConnectWithin(SOCKET socket, const sockaddr_in& target, uint32_t limit) {
    u_long nonBlocking = 1;
    if (ioctlsocket(socket, FIONBIO, &nonBlocking) != 0) return WSAGetLastError();
    if (connect(socket, reinterpret_cast<const sockaddr*>(&target), sizeof target) == SOCKET_ERROR) {
        int error = WSAGetLastError();
        if (error != WSAEWOULDBLOCK) return error;
        fd_set writable, failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(socket, &writable);
        FD_SET(socket, &failed);
        timeval wait = TimeValue(limit);
        int ready = select(0, nullptr, &writable, &failed, &wait);
        if (ready == 0) return WSAETIMEDOUT;
        if (ready == SOCKET_ERROR) return WSAGetLastError();
        if (FD_ISSET(socket, &failed) || !FD_ISSET(socket, &writable)) {
            int reason = 0;
            int size = sizeof reason;
            getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&reason), &size);
            return reason != 0 ? reason : WSAECONNREFUSED;
        }
    }
    u_long blocking = 0;
    if (ioctlsocket(socket, FIONBIO, &blocking) != 0) return WSAGetLastError();
    return 0;
}

class SocketTransport : public HttpTransport {
public:
    int Connect(const String& host, int port, uint32_t address, uint32_t limit, HttpConnection** connection,
                int* socketError) override {
        *connection = nullptr;
        *socketError = 0;
        if (!StartNetwork()) {
            *socketError = WSAGetLastError();
            return kHttpNoSocket;
        }
        sockaddr_in target = {};
        target.sin_family = AF_INET;
        target.sin_port = htons(static_cast<u_short>(port));
        if (!Resolve(host, address, &target.sin_addr)) {
            *socketError = WSAGetLastError();
            return kHttpResolveFailed;
        }
        SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (socket == INVALID_SOCKET) {
            *socketError = WSAGetLastError();
            return kHttpNoSocket;
        }
        DWORD receiveWait = kCreatedReceiveWaitMs;
        setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&receiveWait), sizeof receiveWait);
        DWORD sendWait = limit;
        setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&sendWait), sizeof sendWait);
        int error = ConnectWithin(socket, target, limit);
        if (error != 0) {
            closesocket(socket);
            *socketError = error;
            return kHttpConnectFailed;
        }
        *connection = new SocketConnection(socket);
        return 200;
    }
};

SocketTransport gSocketTransport;

}  // namespace

HttpTransport& SystemHttpTransport() { return gSocketTransport; }
