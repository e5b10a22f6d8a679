// The client's text handling: URL preparation, host, port and path,
// redirect targets, the request text byte for byte, the multipart form, the
// content type and the UTF-8 conversion, the notice address.
#include <gtest/gtest.h>

#include <string>

#include "net/http_client.h"
#include "net/http_request.h"
#include "net/http_response.h"
#include "net/http_url.h"
#include "net/removal_notice.h"
#include "net/text_conversion.h"

namespace {

std::string Str(const String& s) { return std::string(s.Data() ? s.Data() : "", size_t(s.Length())); }

struct UrlCase {
    const char* url;
    int result;
    bool secure;
    const char* host;  // after the port is taken
    int port;
    const char* path;
};

TEST(HttpUrl, PreparationSplitAndPort) {
    const UrlCase cases[] = {
        {"server/form.php", 0, false, "server", 80, "/form.php"},
        {"  HTTP://example.org/a/b?c=d", 0, false, "example.org", 80, "/a/b?c=d"},
        {"http:///host", 0, false, "host", 80, "/"},
        {"server:8080/a", 0, false, "server", 8080, "/a"},
        {"https://secure.example/x", 0, true, "secure.example", 80, "/x"},
        {"HTTPS:host", 0, true, "host", 80, "/"},
        {"host/path with space", 0, false, "host", 80, "/path"},
        {"host:", 0, false, "host:", 80, "/"},
        {"host:99999/a", 0, false, "host:99999", 80, "/a"},
        {"host:0/a", 0, false, "host:0", 80, "/a"},
        {"a:b:81/", 0, false, "a:b", 81, "/"},
        {"host:12x/a", 0, false, "host:12x", 80, "/a"},
        {"   ", kHttpEmptyUrl, false, "", 80, ""},
        {"http://", kHttpEmptyUrl, false, "", 80, ""},
        {"https:", kHttpEmptyUrl, true, "", 80, ""},
        {"///\t/x", kHttpEmptyUrl, false, "", 80, ""},
    };
    for (const UrlCase& c : cases) {
        SCOPED_TRACE(c.url);
        String url(c.url);
        bool secure = !c.secure;
        EXPECT_EQ(PrepareUrl(url, &secure), c.result);
        EXPECT_EQ(secure, c.secure);
        if (c.result != 0) continue;
        String host, path;
        SplitUrl(url, host, path);
        int port = 80;
        TakePort(host, &port);
        EXPECT_EQ(Str(host), c.host);
        EXPECT_EQ(port, c.port);
        EXPECT_EQ(Str(path), c.path);
    }
}

TEST(HttpUrl, RedirectTargets) {
    const struct {
        const char* current;
        const char* host;
        const char* location;
        const char* expected;
    } cases[] = {
        {"h:81/a/b", "h", "/c/d", "h/c/d"},
        {"h/a/b", "h", "http://other:82/x", "http://other:82/x"},
        {"h/a/b", "h", "other/x", "other/x"},
        {"h/a/b", "h", "c", "h/a/c"},
        {"h/a/b/", "h", "c", "h/a/c"},
        {"h:81/a", "h", "c?x=1", "h:81/c?x=1"},
        {"h", "h", "c", "h/c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        EXPECT_EQ(Str(RedirectUrl(String(c.current), String(c.host), String(c.location))), c.expected);
    }
}

TEST(HttpRequestText, ByteForByte) {
    const struct {
        bool post;
        const char* path;
        const char* host;
        const char* extra;
        const char* expected;
    } cases[] = {
        {false, "/", "server", "",
         "GET / HTTP/1.1\r\nHost: server\r\nUser-Agent: Nimbla-R 12.2\r\n\r\n"},
        {true, " /form.php\t", "server", "Content-Length: 2\r\n\r\nab",
         "POST /form.php HTTP/1.1\r\nHost: server\r\nUser-Agent: Nimbla-R 12.2\r\nContent-Length: 2\r\n\r\nab\r\n"},
        {false, "/x", "h", "user-agent: Mine\r\n",
         "GET /x HTTP/1.1\r\nHost: h\r\nuser-agent: Mine\r\n\r\n"},
        {false, "/x", "h", "X-Note: the User-Agent: is ours\r\n",
         "GET /x HTTP/1.1\r\nHost: h\r\nX-Note: the User-Agent: is ours\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(Str(ComposeHttpRequest(c.post, String(c.path), String(c.host), String(c.extra))), c.expected);
    }
}

TEST(MultipartForm, SinglePairAndOrder) {
    FormField one[] = {{"a", "b"}};
    const std::string form = "--AaB03x\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nb\r\n--AaB03x--\r\n";
    EXPECT_EQ(Str(BuildMultipartForm(one, 1)),
              "Content-Type: multipart/form-data; boundary=AaB03x\r\nContent-Length: " +
                  std::to_string(form.size()) + "\r\n\r\n" + form);

    // Fields keep their order and bytes (a NUL, line ends, the boundary itself).
    FormField fields[] = {{"from", "x@y"}, {"body", String("l1\r\n--AaB03x\0z", 15)}, {"subject", ""}};
    std::string text = Str(BuildMultipartForm(fields, 3));
    std::string body = "--AaB03x\r\nContent-Disposition: form-data; name=\"from\"\r\n\r\nx@y\r\n"
                       "--AaB03x\r\nContent-Disposition: form-data; name=\"body\"\r\n\r\n" +
                       std::string("l1\r\n--AaB03x\0z", 15) +
                       "\r\n--AaB03x\r\nContent-Disposition: form-data; name=\"subject\"\r\n\r\n\r\n--AaB03x--\r\n";
    EXPECT_EQ(text, "Content-Type: multipart/form-data; boundary=AaB03x\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\n\r\n" + body);
    EXPECT_EQ(Str(BuildMultipartForm(nullptr, 0)),
              "Content-Type: multipart/form-data; boundary=AaB03x\r\nContent-Length: 12\r\n\r\n--AaB03x--\r\n");
}

TEST(ContentType, TypeSubtypeCharset) {
    const struct {
        const char* value;
        const char* type;
        const char* subtype;
        const char* charset;
    } cases[] = {
        {"text/html; charset=UTF-8", "text", "html", "utf-8"},
        {" Text / Plain ;foo=bar; CharSet = \"ISO-8859-1\" ", "text", "plain", "iso-8859-1"},
        {"application/json", "application", "json", ""},
        {"text", "text", "", ""},
        {"text/plain; charset", "text", "plain", ""},
        {"", "", "", ""},
        {";charset=utf-8", "", "", "utf-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        String type("junk"), subtype("junk"), charset("junk");
        ParseContentType(String(c.value), type, subtype, charset);
        EXPECT_EQ(Str(type), c.type);
        EXPECT_EQ(Str(subtype), c.subtype);
        EXPECT_EQ(Str(charset), c.charset);
    }
}

TEST(TextConversion, Utf8Decoding) {
    // Malformed sequences become U+FFFD, one per maximal broken part.
    const struct {
        std::string utf8;
        std::u16string wide;
    } cases[] = {
        {"plain", u"plain"},
        {"gr\xC3\xBC\xC3\x9F", u"gr\u00FC\u00DF"},
        {"\xE2\x82\xAC 5", u"\u20AC 5"},
        {"\xF0\x9F\x98\x80!", u"\U0001F600!"},
        {"\xC3", u"\uFFFD"},
        {"\xE2\x82x", u"\uFFFDx"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},
        {"\xE0\x80\x80", u"\uFFFD"},
        {"\xED\xA0\x80", u"\uFFFD"},
        {"\xF4\x90\x80\x80", u"\uFFFD"},
        {"\xFF\xFE", u"\uFFFD\uFFFD"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        String wide = DecodeUtf8(String(c.utf8.data(), int32_t(c.utf8.size())));
        std::u16string units;
        for (int32_t i = 0; i < wide.WideLength(); ++i) units += char16_t(wide.WideCharAt(i));
        EXPECT_EQ(units, c.wide);
    }
}

TEST(TextConversion, Utf8ToAnsiMarksMissingCharacters) {
    // Letters every Western code page has stay; others become "?".
    EXPECT_EQ(Str(Utf8ToAnsi(String("gr\xC3\xBC\xC3\x9F \xE4\xB8\xAD."))), "gr\xFC\xDF ?.");
    EXPECT_EQ(Str(Utf8ToAnsi(String("\xF0\x9F\x98\x80"))), "??");  // one per UTF-16 unit
}

TEST(RemovalNotice, VersionReplaced) {
    EXPECT_EQ(Str(NoticeAddress(String("h/r?v=%version%&w=%VERSION%"), String("2.5"))), "h/r?v=2.5&w=2.5");
    EXPECT_EQ(Str(NoticeAddress(String("h/r"), String("2.5"))), "h/r");
    EXPECT_EQ(Str(NoticeAddress(String("h/%version%"), String())), "h/");
}

}  // namespace
