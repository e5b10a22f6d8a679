#include "net/http_client.h"

#include "net/http_connection.h"
#include "net/http_request.h"
#include "net/http_response.h"
#include "net/http_url.h"
#include "net/net_texts.h"
#include "net/text_conversion.h"

namespace {

const int kStatusOk = 200;
const int kStatusMovedPermanently = 301;
const int kStatusFound = 302;
const int kStatusServerError = 500;
const int kMaxRedirects = 9;

}  // namespace

HttpClient::HttpClient()
    : port_(kHttpDefaultPort), inactivityLimit_(kHttpInactivityLimitMs), headers_(kHttpExpectedHeaders),
      socketError_(0), progress_(nullptr), progressContext_(nullptr), transport_(nullptr) {}

int HttpClient::Request(const char* url, String* response, uint32_t flags, const char* extra,
                        uint32_t address) {
    return Request(url, response, flags, String(extra != nullptr ? extra : ""), address);
}

int HttpClient::Request(const char* url, String* response, uint32_t flags, const String& extra,
                        uint32_t address) {
    if (response != nullptr) response->Clear();
    HttpTransport& transport = transport_ != nullptr ? *transport_ : SystemHttpTransport();
    String current(url != nullptr ? url : "");
    int redirects = 0;
    for (;;) {
        bool secure = false;
        int result = PrepareUrl(current, &secure);
        if (result != 0) return result;
        if (secure) {
            // Without transport security nothing may go to a port that
            // expects it.
            port_ = kHttpSecurePort;
            return kHttpSecureUnsupported;
        }
        String hostPart, path;
        SplitUrl(current, hostPart, path);
        result = Exchange(transport, hostPart, path, flags, extra, address, response);
        if (result == kStatusServerError)
            result = Exchange(transport, hostPart, path, flags, extra, address, response);
        bool follow = (result == kStatusMovedPermanently && (flags & kHttpNoFollow301) == 0) ||
                      (result == kStatusFound && (flags & kHttpNoFollow302) == 0);
        const String* location = headers_.Find(String(kHeaderLocation));
        if (!follow || location == nullptr || redirects == kMaxRedirects) return result;
        ++redirects;
        current = RedirectUrl(current, host_, *location);
        address = 0;
    }
}

int HttpClient::Exchange(HttpTransport& transport, const String& hostPart, const String& path,
                         uint32_t flags, const String& extra, uint32_t address, String* response) {
    HttpResponseInfo info;
    headers_.Clear();
    contentType_.Clear();
    contentSubtype_.Clear();
    charset_.Clear();
    socketError_ = 0;
    if (progress_ != nullptr && progress_(progressContext_, 0, 0, kPhaseConnecting)) return kHttpCancelled;

    String host = hostPart;
    TakePort(host, &port_);
    HttpConnection* connection = nullptr;
    int result = transport.Connect(host, port_, address, inactivityLimit_, &connection, &socketError_);
    if (result != kStatusOk || connection == nullptr) {
        delete connection;
        return result != kStatusOk ? result : kHttpNoSocket;
    }
    host_ = host;

    if (progress_ != nullptr && progress_(progressContext_, 0, 0, kPhaseQuerying)) {
        delete connection;
        return kHttpCancelled;
    }
    String request = ComposeHttpRequest((flags & kHttpPost) != 0, path, host_, extra);
    if (!connection->Send(request.Data(), request.Length())) {
        delete connection;
        return kHttpSendFailed;
    }
    HttpReadSettings settings = {inactivityLimit_, progress_, progressContext_};
    String body;
    result = ReadHttpResponse(*connection, settings, info, response != nullptr ? &body : nullptr);
    delete connection;

    headers_ = static_cast<HashTable<String, String>&&>(info.headers);
    contentType_.TakeOver(info.contentType);
    contentSubtype_.TakeOver(info.contentSubtype);
    charset_.TakeOver(info.charset);
    if (response != nullptr) {
        if (contentType_ == kContentTypeText && charset_ == kCharsetUtf8) body = Utf8ToAnsi(body);
        response->TakeOver(body);
    }
    return result;
}

int HttpRequest(const char* url, String* response, uint32_t flags, const char* extra, uint32_t address) {
    HttpClient client;
    return client.Request(url, response, flags, extra, address);
}

int HttpRequest(const char* url, String* response, uint32_t flags, const String& extra, uint32_t address) {
    HttpClient client;
    return client.Request(url, response, flags, extra, address);
}
