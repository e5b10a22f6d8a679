// What the client needs of a network connection: sending, receiving with a
// short wait, a millisecond clock and a pause. The system's sockets provide
// one (socket_transport_win32.cpp); tests and the fuzz target provide
// recorded conversations.
#pragma once

#include <stdint.h>

#include "core/nr_string.h"

// Outcome of one receive attempt.
enum ReceiveOutcome {
    kReceivedData,     // *received bytes (at least one) were stored
    kReceivedNothing,  // the short wait ended without data
    kReceiveClosed,    // the peer closed the connection in order
    kReceiveReset,     // the peer reset the connection
    kReceiveFailed,    // any other failure
};

class HttpConnection {
public:
    virtual ~HttpConnection() {}
    // Sends all bytes; false when that failed.
    virtual bool Send(const char* data, int32_t length) = 0;
    // Waits a short time (20 ms on sockets) for at most `capacity` bytes.
    virtual ReceiveOutcome Receive(char* buffer, int32_t capacity, int32_t* received) = 0;
    // A steadily rising millisecond count (wrapping at 2^32).
    virtual uint32_t Milliseconds() = 0;
    virtual void Pause(uint32_t milliseconds) = 0;
};

class HttpTransport {
public:
    virtual ~HttpTransport() {}
    // Connects to `host` (a name or dotted address; `address` when not 0)
    // on `port`, waiting at most `limit` ms. Returns 200 and a new
    // connection (deleted by the caller, which closes it) in *connection,
    // or kHttpResolveFailed, kHttpNoSocket or kHttpConnectFailed with the
    // socket error in *socketError.
    virtual int Connect(const String& host, int port, uint32_t address, uint32_t limit,
                        HttpConnection** connection, int* socketError) = 0;
};

// The system's sockets (on platforms without them every connect fails
// with kHttpNoSocket).
HttpTransport& SystemHttpTransport();
