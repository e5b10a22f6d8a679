// Reading one response from a connection: the status line, the headers
// (lower-cased names, trimmed values, a later one replacing an earlier
// one), the body by chunks, by length or up to the end of the connection,
// and the content type with its charset. Every malformed, truncated,
// oversized or stalled response ends in a result code.
#pragma once

#include <stdint.h>

#include "core/nr_hashtable.h"
#include "core/nr_string.h"
#include "net/http_client.h"
#include "net/http_connection.h"

// Status line and headers together may hold this many bytes.
const int32_t kHttpMaxHeaderBytes = 65536;
// The body (and any single chunk) may hold this many bytes.
const int64_t kHttpMaxBodyBytes = 16 * 1024 * 1024;
// Headers expected per response: makes a table of 20 buckets.
const int32_t kHttpExpectedHeaders = 15;

struct HttpResponseInfo {
    HashTable<String, String> headers;
    String contentType;
    String contentSubtype;
    String charset;

    HttpResponseInfo() : headers(kHttpExpectedHeaders) {}
    void Clear();
};

struct HttpReadSettings {
    uint32_t inactivityLimit;
    HttpProgress progress;
    void* progressContext;
};

// Reads one response. The body goes to *body (appended, as received) when
// body is not null; otherwise it is read and dropped. Returns the status or
// a failure code (a failed body by length or by chunks replaces the status;
// a failed body up to the end of the connection replaces a status of 200).
int ReadHttpResponse(HttpConnection& connection, const HttpReadSettings& settings,
                     HttpResponseInfo& info, String* body);

// Splits a "content-type" value into type, subtype and charset, each
// trimmed and lower-cased (empty when absent).
void ParseContentType(const String& value, String& type, String& subtype, String& charset);
