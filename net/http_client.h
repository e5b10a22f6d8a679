// The HTTP/1.1 client: one GET or POST to a URL over a fresh TCP connection,
// redirects followed (at most nine), one retry after a 500, the status line,
// the headers and the body (by length, chunked, or up to the end of the
// connection) read under an inactivity limit. The result is the final
// status code or one of the failure codes below; nothing is shown to the
// user. Also here: the multipart form builder and the network start-up.
// The request and response text handling is portable (http_request.h,
// http_response.h); the sockets live in net/*_win32.cpp.
#pragma once

#include <stdint.h>

#include "core/nr_hashtable.h"
#include "core/nr_string.h"

// Request flags.
const uint32_t kHttpPost = 0x1;            // POST (otherwise GET)
const uint32_t kHttpNoFollow302 = 0x2;     // do not follow a 302 redirect
const uint32_t kHttpNoFollow301 = 0x4;     // do not follow a 301 redirect
const uint32_t kHttpDirect = 0x10;         // bypass the default proxy (none is configured)

// Result codes other than an HTTP status.
const int kHttpReceiveFailed = 1001;       // receiving failed (or the server closed early)
const int kHttpStatusWithoutSpace = 1002;  // the status line holds no space
const int kHttpEmptyUrl = 1004;            // the URL (after its prefix) is empty
const int kHttpConnectFailed = 1005;       // connecting failed; LastSocketError() tells why
const int kHttpCancelled = 1006;           // cancelled by the progress callback
const int kHttpInactive = 1007;            // no data arrived within the inactivity limit
const int kHttpResolveFailed = 1008;       // the host name could not be resolved
const int kHttpNoSocket = 1009;            // no socket could be created
const int kHttpSendFailed = 1012;          // sending the request failed
const int kHttpConnectionReset = 1014;     // reset while a fixed amount was awaited
// This client has no transport security: an "https:" address is refused
// before anything is sent, so no plain text goes to a port that expects TLS.
const int kHttpSecureUnsupported = 1015;
const int kHttpHeadersTooLarge = 1016;     // status line and headers beyond 64 KiB
const int kHttpBodyTooLarge = 1017;        // body or a chunk beyond 16 MiB, or a garbled chunk line

const int kHttpDefaultPort = 80;
const int kHttpSecurePort = 443;
const uint32_t kHttpInactivityLimitMs = 60000;

// Progress callback: position, total (0 when unknown) and the phase text
// ("Connecting...", "Querying...", ...). Returning true cancels the request.
typedef bool (*HttpProgress)(void* context, int64_t position, int64_t total, const char* phase);

// One name and value of a multipart form; both are written as they are.
struct FormField {
    String name;
    String value;
};

// The extra text of a multipart form POST: the Content-Type line with the
// fixed boundary "AaB03x", the Content-Length line, the empty line and the
// form text with each field in order.
String BuildMultipartForm(const FormField* fields, int32_t count);

// Starts the network layer once per process (later calls do nothing):
// Windows Sockets 2.2, its clean-up at exit, the local host name. Safe to
// call from any thread. False when the sockets could not be started.
bool StartNetwork();

// The local host's canonical name as found by StartNetwork (empty before).
const String& LocalHostName();

class HttpTransport;  // net/http_connection.h

// One client object serves one request with its retries and redirects.
class HttpClient {
public:
    HttpClient();

    // Sends a GET (or a POST with kHttpPost) to `url` and reads the answer.
    // `response` (may be null) receives the body, converted from UTF-8 to the
    // ANSI code page for "text" with charset "utf-8". `extra` (may be null)
    // is appended after the standard header lines; for a POST it carries the
    // body's header lines, the empty line and the body (BuildMultipartForm).
    // `address`, when not 0, is the IPv4 address to use instead of resolving
    // the host name (a.b.c.d as (a << 24) | (b << 16) | (c << 8) | d).
    // Returns the HTTP status of the final response or a failure code.
    int Request(const char* url, String* response, uint32_t flags, const char* extra,
                uint32_t address = 0);
    // The same with the extra text as a String (it may hold any bytes).
    int Request(const char* url, String* response, uint32_t flags, const String& extra,
                uint32_t address = 0);

    // Shortens (or lengthens) the limit on time without received data, also
    // applied to connecting and sending; 60000 ms unless changed.
    void SetInactivityLimit(uint32_t milliseconds) { inactivityLimit_ = milliseconds; }
    void SetProgress(HttpProgress progress, void* context) {
        progress_ = progress;
        progressContext_ = context;
    }
    // The connections are made by the system's sockets unless another
    // transport is given (tests replay recorded conversations).
    void SetTransport(HttpTransport* transport) { transport_ = transport; }

    // What the last response and connection left.
    int Port() const { return port_; }
    const String& Host() const { return host_; }
    const HashTable<String, String>& Headers() const { return headers_; }
    const String& ContentType() const { return contentType_; }
    const String& ContentSubtype() const { return contentSubtype_; }
    const String& Charset() const { return charset_; }
    int LastSocketError() const { return socketError_; }

private:
    // One connection: connect, send, read the response.
    int Exchange(HttpTransport& transport, const String& hostPart, const String& path,
                 uint32_t flags, const String& extra, uint32_t address, String* response);

    int port_;
    uint32_t inactivityLimit_;
    String host_;
    HashTable<String, String> headers_;
    String contentType_;
    String contentSubtype_;
    String charset_;
    int socketError_;
    HttpProgress progress_;
    void* progressContext_;
    HttpTransport* transport_;
};

// Convenience: one request with a fresh client (see HttpClient::Request).
int HttpRequest(const char* url, String* response, uint32_t flags, const char* extra,
                uint32_t address = 0);
int HttpRequest(const char* url, String* response, uint32_t flags, const String& extra,
                uint32_t address = 0);
