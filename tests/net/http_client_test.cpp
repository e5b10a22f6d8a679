// The request loop over recorded conversations: what is connected to and
// sent, redirects (at most nine followed), the one retry after a 500, the
// refusal of "https:", failures of connecting and the UTF-8 conversion.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/http_client.h"
#include "scripted_connection.h"

namespace {

using nettest::End;
using nettest::ScriptedConnection;

std::string Str(const String& s) { return std::string(s.Data() ? s.Data() : "", size_t(s.Length())); }

struct Attempt {
    std::string host;
    int port;
    uint32_t address;
    std::string sent;
};

// Answers the n-th connection with the n-th response (the last one
// repeats); a response of "!" refuses the connection.
class ReplayTransport : public HttpTransport {
public:
    explicit ReplayTransport(std::vector<std::string> responses) : responses_(std::move(responses)) {}

    int Connect(const String& host, int port, uint32_t address, uint32_t limit, HttpConnection** connection,
                int* socketError) override {
        attempts.push_back({Str(host), port, address, ""});
        limits.push_back(limit);
        const std::string& response = responses_[std::min(attempts.size(), responses_.size()) - 1];
        if (response == "!") {
            *socketError = 10061;
            return kHttpConnectFailed;
        }
        *connection = new ScriptedConnection({response}, End::kClosed, &attempts.back().sent);
        return 200;
    }

    std::vector<Attempt> attempts;
    std::vector<uint32_t> limits;

private:
    std::vector<std::string> responses_;
};

std::string Redirect(int status, const std::string& location) {
    return "HTTP/1.1 " + std::to_string(status) + " Moved\r\nLocation: " + location + "\r\nContent-Length: 0\r\n\r\n";
}

const char kHello[] = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello";

TEST(HttpClient, GetAndPostAsSent) {
    ReplayTransport transport({kHello});
    HttpClient client;
    client.SetTransport(&transport);
    String response("stale");
    EXPECT_EQ(client.Request("server/form.php", &response, kHttpPost, "Content-Length: 1\r\n\r\nx"), 200);
    EXPECT_EQ(Str(response), "hello");
    ASSERT_EQ(transport.attempts.size(), 1u);
    EXPECT_EQ(transport.attempts[0].host, "server");
    EXPECT_EQ(transport.attempts[0].port, 80);
    EXPECT_EQ(transport.limits[0], 60000u);
    EXPECT_EQ(transport.attempts[0].sent,
              "POST /form.php HTTP/1.1\r\nHost: server\r\nUser-Agent: Nimbla-R 12.2\r\n"
              "Content-Length: 1\r\n\r\nx\r\n");

    EXPECT_EQ(client.Request(" http://server:8080/a b", nullptr, 0, nullptr, 0x7F000001), 200);
    ASSERT_EQ(transport.attempts.size(), 2u);
    EXPECT_EQ(transport.attempts[1].host, "server");
    EXPECT_EQ(transport.attempts[1].port, 8080);
    EXPECT_EQ(transport.attempts[1].address, 0x7F000001u);
    EXPECT_EQ(transport.attempts[1].sent, "GET /a HTTP/1.1\r\nHost: server\r\nUser-Agent: Nimbla-R 12.2\r\n\r\n");
    EXPECT_EQ(client.Port(), 8080);
    EXPECT_EQ(Str(client.Host()), "server");
}

TEST(HttpClient, RedirectChainStopsAtTheTenth) {
    std::vector<std::string> chain;
    for (int i = 1; i <= 12; ++i) chain.push_back(Redirect(i % 2 ? 302 : 301, "/hop" + std::to_string(i)));
    ReplayTransport transport(chain);
    HttpClient client;
    client.SetTransport(&transport);
    EXPECT_EQ(client.Request("h:81/start", nullptr, 0, nullptr, 0x7F000001), 301);  // the tenth
    ASSERT_EQ(transport.attempts.size(), 10u);
    for (size_t i = 1; i < transport.attempts.size(); ++i) {
        // Relative locations keep host and port; a given address is dropped.
        EXPECT_EQ(transport.attempts[i].port, 81);
        EXPECT_EQ(transport.attempts[i].address, 0u);
        EXPECT_EQ(transport.attempts[i].sent.substr(0, 20), "GET /hop" + std::to_string(i) + " HTTP/1.1\r\n");
    }
}

TEST(HttpClient, RedirectKindsAndFlags) {
    const struct {
        const char* what;
        std::vector<std::string> responses;
        uint32_t flags;
        int result;
        size_t connections;
        const char* lastSent;  // start of the last request
    } cases[] = {
        {"302 followed", {Redirect(302, "http://other:90/x"), kHello}, 0, 200, 2, "GET /x "},
        {"301 followed", {Redirect(301, "c"), kHello}, 0, 200, 2, "GET /a/c "},
        {"302 kept", {Redirect(302, "/x"), kHello}, kHttpNoFollow302, 302, 1, "GET /a/b "},
        {"301 kept", {Redirect(301, "/x"), kHello}, kHttpNoFollow301, 301, 1, "GET /a/b "},
        {"303 not a redirect", {Redirect(303, "/x"), kHello}, 0, 303, 1, "GET /a/b "},
        {"302 without location", {"HTTP/1.1 302 Moved\r\nContent-Length: 0\r\n\r\n", kHello}, 0, 302, 1, "GET /a/b "},
        {"to https refused", {Redirect(302, "https://h/x"), kHello}, 0, kHttpSecureUnsupported, 1, "GET /a/b "},
        {"500 retried once", {"HTTP/1.1 500 Oops\r\n\r\n", kHello}, 0, 200, 2, "GET /a/b "},
        {"second 500 returned", {"HTTP/1.1 500 Oops\r\n\r\n"}, 0, 500, 2, "GET /a/b "},
        {"refused", {"!"}, 0, kHttpConnectFailed, 1, ""},
        {"500 then refused", {"HTTP/1.1 500 Oops\r\n\r\n", "!"}, 0, kHttpConnectFailed, 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReplayTransport transport(c.responses);
        HttpClient client;
        client.SetTransport(&transport);
        EXPECT_EQ(client.Request("h/a/b", nullptr, c.flags, nullptr), c.result);
        ASSERT_EQ(transport.attempts.size(), c.connections);
        EXPECT_EQ(transport.attempts.back().sent.substr(0, strlen(c.lastSent)), c.lastSent);
        if (c.result == kHttpConnectFailed) {
            EXPECT_EQ(client.LastSocketError(), 10061);
        }
    }
}

TEST(HttpClient, SecureAndEmptyAddressesSendNothing) {
    ReplayTransport transport({kHello});
    HttpClient client;
    client.SetTransport(&transport);
    EXPECT_EQ(client.Request("https://server/x", nullptr, kHttpPost, "secret"), kHttpSecureUnsupported);
    EXPECT_EQ(client.Port(), 443);
    EXPECT_EQ(client.Request("HTTPS:server:443/x", nullptr, 0, nullptr), kHttpSecureUnsupported);
    EXPECT_EQ(client.Request("http://", nullptr, 0, nullptr), kHttpEmptyUrl);
    EXPECT_EQ(client.Request(nullptr, nullptr, 0, nullptr), kHttpEmptyUrl);
    EXPECT_TRUE(transport.attempts.empty());
}

TEST(HttpClient, Utf8TextIsConverted) {
    const struct {
        const char* type;
        std::string expected;
    } cases[] = {
        {"text/plain; charset=utf-8", "gr\xFC\xDF"},
        {"text/html; charset=\"UTF-8\"", "gr\xFC\xDF"},
        {"text/plain; charset=iso-8859-1", "gr\xC3\xBC\xC3\x9F"},
        {"application/json; charset=utf-8", "gr\xC3\xBC\xC3\x9F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ReplayTransport transport({std::string("HTTP/1.1 200 OK\r\nContent-Type: ") + c.type +
                                   "\r\nContent-Length: 6\r\n\r\ngr\xC3\xBC\xC3\x9F"});
        HttpClient client;
        client.SetTransport(&transport);
        String response;
        EXPECT_EQ(client.Request("h/", &response, 0, nullptr), 200);
        EXPECT_EQ(Str(response), c.expected);
    }
}

TEST(HttpClient, OnlyTheFinalBodyIsKept) {
    ReplayTransport transport({"HTTP/1.1 302 Moved\r\nLocation: /b\r\nContent-Length: 4\r\n\r\nold!", kHello});
    HttpClient client;
    client.SetTransport(&transport);
    String response;
    EXPECT_EQ(client.Request("h/a", &response, 0, nullptr), 200);
    EXPECT_EQ(Str(response), "hello");
    EXPECT_EQ(client.Headers().Find(String("location")), nullptr);
}

}  // namespace
