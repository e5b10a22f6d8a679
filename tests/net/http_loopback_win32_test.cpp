// The client over real sockets against a server on 127.0.0.1 in this test
// program: requests byte for byte, the three kinds of body, redirects, the
// retry after a 500, stalls under a shortened inactivity limit, a server
// that closes mid-header, a refused connection.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/loopback_server_win32.h"
#include "net/http_client.h"

namespace {

using nettest::Answer;
using nettest::LoopbackServer;
using nettest::Reply;

std::string Str(const String& s) { return std::string(s.Data() ? s.Data() : "", size_t(s.Length())); }

std::string Url(const LoopbackServer& server, const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(server.Port()) + path;
}

const char kAgent[] = "User-Agent: Nimbla-R 12.2\r\n";
const std::string kHost = "Host: 127.0.0.1\r\n";

TEST(HttpLoopback, GetAndPostByteForByte) {
    LoopbackServer server({Answer("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")});
    ASSERT_TRUE(server.Listening());
    String response;
    EXPECT_EQ(HttpRequest(Url(server, "/notice?v=1.0").c_str(), &response, 0, nullptr), 200);
    EXPECT_EQ(Str(response), "ok");

    FormField fields[] = {{"from", "crash@example.org"}, {"body", "line 1\r\nline 2"}};
    String form = BuildMultipartForm(fields, 2);
    EXPECT_EQ(HttpRequest(Url(server, "/form.php").c_str(), nullptr, kHttpPost, form), 200);

    std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], "GET /notice?v=1.0 HTTP/1.1\r\n" + kHost + kAgent + "\r\n");
    EXPECT_EQ(requests[1], "POST /form.php HTTP/1.1\r\n" + kHost + kAgent + Str(form) + "\r\n");
}

TEST(HttpLoopback, Bodies) {
    const struct {
        const char* what;
        Reply reply;
        int result;
        std::string body;
    } cases[] = {
        {"chunked in pieces",
         {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel", "lo\r\n", "3\r\n, w\r\n0\r\n\r\n"},
          Reply::Then::kStall, 0, 100},
         200, "hello, w"},
        {"until close", {{"HTTP/1.0 200 OK\r\n\r\nfirst ", "second"}, Reply::Then::kClose, 0, 100}, 200, "first second"},
        {"until reset", {{"HTTP/1.0 200 OK\r\n\r\nfirst"}, Reply::Then::kReset, 0, 0}, 200, "first"},
        {"length, then held open", {{"HTTP/1.1 404 No\r\nContent-Length: 4\r\n\r\ngone"}, Reply::Then::kStall, 0, 0},
         404, "gone"},
        {"closed mid-header", {{"HTTP/1.1 200 OK\r\nContent-Len"}, Reply::Then::kClose, 0, 0}, kHttpReceiveFailed, ""},
        {"bad status line", {{"garbage\r\n\r\n"}, Reply::Then::kClose, 0, 0}, kHttpStatusWithoutSpace, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackServer server({c.reply});
        ASSERT_TRUE(server.Listening());
        HttpClient client;
        client.SetInactivityLimit(5000);
        String response;
        EXPECT_EQ(client.Request(Url(server, "/b").c_str(), &response, 0, nullptr), c.result);
        EXPECT_EQ(Str(response), c.body);
    }
}

TEST(HttpLoopback, RedirectChainOfTen) {
    std::vector<Reply> replies;
    for (int i = 1; i <= 10; ++i)
        replies.push_back(Answer("HTTP/1.1 302 Found\r\nLocation: /hop" + std::to_string(i) +
                                 "\r\nContent-Length: 0\r\n\r\n"));
    replies.push_back(Answer("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"));
    LoopbackServer server(replies);
    ASSERT_TRUE(server.Listening());
    HttpClient client;
    EXPECT_EQ(client.Request(Url(server, "/start").c_str(), nullptr, 0, nullptr), 302);
    std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 10u);
    EXPECT_EQ(requests[0].substr(0, 27), "GET /start HTTP/1.1\r\nHost: ");
    EXPECT_EQ(requests[9].substr(0, 26), "GET /hop9 HTTP/1.1\r\nHost: ");
    EXPECT_EQ(client.Port(), server.Port());
}

TEST(HttpLoopback, ServerErrorRetriedOnce) {
    LoopbackServer server({Answer("HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n"),
                           Answer("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")});
    ASSERT_TRUE(server.Listening());
    String response;
    EXPECT_EQ(HttpRequest(Url(server, "/r").c_str(), &response, 0, nullptr), 200);
    EXPECT_EQ(Str(response), "ok");
    EXPECT_EQ(server.Requests().size(), 2u);

    LoopbackServer failing({Answer("HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n")});
    EXPECT_EQ(HttpRequest(Url(failing, "/r").c_str(), nullptr, 0, nullptr), 500);
    EXPECT_EQ(failing.Requests().size(), 2u);
}

TEST(HttpLoopback, StalledServerEndsAtTheInactivityLimit) {
    const struct {
        const char* what;
        Reply reply;
    } cases[] = {
        {"silent", {{}, Reply::Then::kStall, 0, 0}},
        {"mid-header", {{"HTTP/1.1 200 OK\r\nA: b\r\n"}, Reply::Then::kStall, 0, 0}},
        {"mid-body", {{"HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nabc"}, Reply::Then::kStall, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackServer server({c.reply});
        ASSERT_TRUE(server.Listening());
        HttpClient client;
        client.SetInactivityLimit(700);
        DWORD start = GetTickCount();
        EXPECT_EQ(client.Request(Url(server, "/s").c_str(), nullptr, 0, nullptr), kHttpInactive);
        DWORD elapsed = GetTickCount() - start;
        EXPECT_GE(elapsed, 650u);
        EXPECT_LT(elapsed, 30000u);  // ended by the limit, not by the server's lifetime
    }
}

TEST(HttpLoopback, ConnectFailures) {
    nettest::RefusingPort refusing;
    HttpClient client;
    std::string url = "127.0.0.1:" + std::to_string(refusing.Port()) + "/x";
    EXPECT_EQ(client.Request(url.c_str(), nullptr, 0, nullptr), kHttpConnectFailed);
    EXPECT_EQ(client.LastSocketError(), WSAECONNREFUSED);
    EXPECT_EQ(client.Request("https://127.0.0.1/x", nullptr, 0, nullptr), kHttpSecureUnsupported);
}

TEST(HttpLoopback, NamesAndGivenAddresses) {
    LoopbackServer server({Answer("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")});
    ASSERT_TRUE(server.Listening());
    std::string port = std::to_string(server.Port());
    EXPECT_EQ(HttpRequest(("localhost:" + port + "/n").c_str(), nullptr, 0, nullptr), 200);
    // A given address wins over the host name, which stays in "Host:".
    EXPECT_EQ(HttpRequest(("unresolvable.invalid:" + port + "/a").c_str(), nullptr, 0, nullptr, 0x7F000001), 200);
    std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], "GET /n HTTP/1.1\r\nHost: localhost\r\n" + std::string(kAgent) + "\r\n");
    EXPECT_EQ(requests[1], "GET /a HTTP/1.1\r\nHost: unresolvable.invalid\r\n" + std::string(kAgent) + "\r\n");
    EXPECT_TRUE(StartNetwork());
    EXPECT_TRUE(StartNetwork());
    EXPECT_FALSE(LocalHostName().IsEmpty());
}

}  // namespace
