// Reading responses: bodies by chunks, by length and up to the end of the
// connection, bad status lines, oversized and truncated responses, stalls.
#include <gtest/gtest.h>

#include <string>

#include "net/http_response.h"
#include "scripted_connection.h"

namespace {

using nettest::Bytewise;
using nettest::End;
using nettest::ScriptedConnection;

std::string Str(const String& s) { return std::string(s.Data() ? s.Data() : "", size_t(s.Length())); }

const char kOk[] = "HTTP/1.1 200 OK\r\n";
const char kChunkedHead[] = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";

struct ResponseCase {
    const char* what;
    std::string response;
    End end;
    int result;
    std::string body;
};

int Read(const std::vector<std::string>& pieces, End end, String* body, HttpResponseInfo& info,
         uint32_t* elapsed = nullptr) {
    ScriptedConnection connection(pieces, end);
    HttpReadSettings settings = {60000, nullptr, nullptr};
    uint32_t start = connection.Now();
    int result = ReadHttpResponse(connection, settings, info, body);
    if (elapsed) *elapsed = connection.Now() - start;
    return result;
}

TEST(HttpResponse, Table) {
    const std::string longLine(70000, 'a');
    const ResponseCase cases[] = {
        {"length", std::string(kOk) + "Content-Length: 5\r\n\r\nhelloEXTRA", End::kClosed, 200, "hello"},
        {"length zero", std::string(kOk) + "Content-Length: 0\r\n\r\n", End::kSilent, 200, ""},
        {"length over the limit", std::string(kOk) + "Content-Length: 99999999999999999999\r\n\r\n", End::kSilent,
         kHttpBodyTooLarge, ""},
        {"length not a number reads to the end", std::string(kOk) + "Content-Length: x5\r\n\r\nabc", End::kClosed, 200,
         "abc"},
        {"length truncated by close", std::string(kOk) + "Content-Length: 10\r\n\r\nabcd", End::kClosed,
         kHttpReceiveFailed, "abcd"},
        {"length truncated by reset", std::string(kOk) + "Content-Length: 10\r\n\r\nabcd", End::kReset,
         kHttpConnectionReset, "abcd"},
        {"length stalled", std::string(kOk) + "Content-Length: 10\r\n\r\nabcd", End::kSilent, kHttpInactive, "abcd"},
        {"one chunk", std::string(kChunkedHead) + "5\r\nhello\r\n0\r\n\r\n", End::kSilent, 200, "hello"},
        {"chunks with extensions, no trailer", std::string(kChunkedHead) + "3;x=1\r\nabc\r\na\r\n0123456789\r\n0\r\n",
         End::kSilent, 200, "abc0123456789"},
        {"chunked by any case", std::string(kOk) + "TRANSFER-ENCODING: Chunked\r\n\r\n2\nab\n0\n", End::kSilent, 200,
         "ab"},
        {"chunked wins over length", std::string(kOk) + "Content-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n0\r\n",
         End::kSilent, 200, "ab"},
        {"chunk size without digits ends", std::string(kChunkedHead) + "zz\r\nabc", End::kSilent, 200, ""},
        {"chunk size oversized", std::string(kChunkedHead) + "FFFFFFFFFFFFFFFFFFFF\r\n", End::kSilent, kHttpBodyTooLarge,
         ""},
        {"chunk size just over the limit", std::string(kChunkedHead) + "1000001\r\n", End::kSilent, kHttpBodyTooLarge,
         ""},
        {"chunk size line without end", std::string(kChunkedHead) + std::string(5000, '1'), End::kSilent,
         kHttpBodyTooLarge, ""},
        {"chunk truncated", std::string(kChunkedHead) + "8\r\nabc", End::kClosed, kHttpReceiveFailed, "abc"},
        {"chunked missing the last chunk", std::string(kChunkedHead) + "3\r\nabc\r\n", End::kClosed,
         kHttpReceiveFailed, "abc"},
        {"until close", "HTTP/1.0 200 OK\r\n\r\nall of it", End::kClosed, 200, "all of it"},
        {"until reset", "HTTP/1.0 200 OK\r\n\r\nall of it", End::kReset, 200, "all of it"},
        {"until failure", "HTTP/1.0 200 OK\r\n\r\nall", End::kFailed, kHttpReceiveFailed, "all"},
        {"until failure keeps 404", "HTTP/1.0 404 Not Found\r\n\r\nall", End::kFailed, 404, "all"},
        {"until stall", "HTTP/1.0 200 OK\r\n\r\nall", End::kSilent, kHttpInactive, "all"},
        {"endless body", "HTTP/1.0 200 OK\r\n\r\n", End::kEndless, kHttpBodyTooLarge, ""},
        {"status without space", "garbage\r\n\r\n", End::kClosed, kHttpStatusWithoutSpace, ""},
        {"status without number", "HTTP/1.1 OK\r\n\r\n", End::kClosed, 0, ""},
        {"status with too many digits", "HTTP/1.1 2000000000000 OK\r\n\r\n", End::kClosed, 200000000, ""},
        {"lines ended by LF only", "HTTP/1.1 201 Made\nContent-Length: 2\n\nok", End::kSilent, 201, "ok"},
        {"nothing at all", "", End::kClosed, kHttpReceiveFailed, ""},
        {"reset before the status", "", End::kReset, kHttpConnectionReset, ""},
        {"silent server", "", End::kSilent, kHttpInactive, ""},
        {"closed mid-status", "HTTP/1.1 20", End::kClosed, kHttpReceiveFailed, ""},
        {"closed mid-header", std::string(kOk) + "Content-Le", End::kClosed, kHttpReceiveFailed, ""},
        {"closed before the empty line", std::string(kOk) + "A: b\r\n", End::kClosed, kHttpReceiveFailed, ""},
        {"stalled mid-header", std::string(kOk) + "A: b\r\n", End::kSilent, kHttpInactive, ""},
        {"status line too long", "HTTP/1.1 200 " + longLine, End::kEndless, kHttpHeadersTooLarge, ""},
        {"header line too long", std::string(kOk) + "X: " + longLine + "\r\n\r\n", End::kClosed, kHttpHeadersTooLarge,
         ""},
        {"endless headers", std::string(kOk), End::kEndless, kHttpHeadersTooLarge, ""},
    };
    for (const ResponseCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool bytewise : {false, true}) {
            if (bytewise && c.response.size() > 200) continue;
            String body;
            HttpResponseInfo info;
            std::vector<std::string> pieces = bytewise ? Bytewise(c.response) : std::vector<std::string>{c.response};
            EXPECT_EQ(Read(pieces, c.end, &body, info), c.result);
            if (c.end != End::kEndless) {
                EXPECT_EQ(Str(body), c.body);
            }
            // Without a body wanted the outcome is the same.
            HttpResponseInfo again;
            EXPECT_EQ(Read(pieces, c.end, nullptr, again), c.result);
        }
    }
}

TEST(HttpResponse, ManyHeadersBeyondTheLimit) {
    std::string response = kOk;
    for (int i = 0; i < 5000; ++i) response += "X-" + std::to_string(i) + ": some value here\r\n";
    response += "\r\n";
    HttpResponseInfo info;
    EXPECT_EQ(Read({response}, End::kClosed, nullptr, info), kHttpHeadersTooLarge);
}

TEST(HttpResponse, HeadersAndContentType) {
    std::string response = std::string(kOk) +
                           "Content-Type: Text/Plain; Charset=\"UTF-8\"\r\n"
                           "X-Twice: first\r\n"
                           "x-twice:   second  \r\n"
                           "no colon here\r\n"
                           ": empty name\r\n"
                           "Spaced Name : v\r\n"
                           "Content-Length: 3\r\n\r\nabc";
    HttpResponseInfo info;
    String body;
    ASSERT_EQ(Read({response}, End::kClosed, &body, info), 200);
    EXPECT_EQ(info.headers.BucketCount(), 20);
    EXPECT_EQ(info.headers.Count(), 4);
    ASSERT_NE(info.headers.Find(String("x-twice")), nullptr);
    EXPECT_EQ(Str(*info.headers.Find(String("x-twice"))), "second");
    EXPECT_NE(info.headers.Find(String("spaced name ")), nullptr);
    EXPECT_EQ(Str(info.contentType), "text");
    EXPECT_EQ(Str(info.contentSubtype), "plain");
    EXPECT_EQ(Str(info.charset), "utf-8");
}

TEST(HttpResponse, InactivityCountsFromTheLastData) {
    // Data keeps the wait alive; the limit runs from the last piece.
    HttpResponseInfo info;
    uint32_t elapsed = 0;
    EXPECT_EQ(Read({std::string(kOk) + "A: b\r\n"}, End::kSilent, nullptr, info, &elapsed), kHttpInactive);
    EXPECT_GE(elapsed, 60000u);
    EXPECT_LT(elapsed, 60100u);
}

bool CancelDownload(void* context, int64_t, int64_t, const char* phase) {
    static_cast<std::string*>(context)->append(phase).append("|");
    return std::string(phase) == "Downloading...";
}

TEST(HttpResponse, ProgressPhasesAndCancel) {
    std::string phases;
    ScriptedConnection connection({std::string(kOk) + "Content-Length: 3\r\n\r\nabc"}, End::kClosed);
    HttpReadSettings settings = {60000, CancelDownload, &phases};
    HttpResponseInfo info;
    EXPECT_EQ(ReadHttpResponse(connection, settings, info, nullptr), kHttpCancelled);
    EXPECT_EQ(phases, "Receiving status...|Receiving headers...|Downloading...|");
}

}  // namespace
