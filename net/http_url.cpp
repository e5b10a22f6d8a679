#include "net/http_url.h"

#include "net/http_client.h"
#include "net/net_texts.h"

namespace {

bool IsDecimal(const String& text) {
    if (text.IsEmpty()) return false;
    for (int32_t i = 0; i < text.Length(); ++i) {
        char c = text.CharAt(i);
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

int PrepareUrl(String& url, bool* secure) {
    *secure = false;
    url.TrimLeft();
    if (!url.RemovePrefix(kHttpPrefixPlain, true) && url.RemovePrefix(kHttpPrefixSecure, true))
        *secure = true;
    url.TrimLeftChar('/');
    url.CutAtWhiteSpace();
    return url.IsEmpty() ? kHttpEmptyUrl : 0;
}

void SplitUrl(const String& url, String& host, String& path) {
    int32_t slash = url.FindChar('/');
    if (slash < 0) {
        host = url;
        path = "/";
        return;
    }
    host = url.Substring(0, slash);
    path = url.Substring(slash);
}

void TakePort(String& host, int* port) {
    int32_t colon = host.FindLastChar(':');
    if (colon < 0) return;
    String digits = host.Substring(colon + 1);
    if (!IsDecimal(digits) || digits.Length() > 5) return;
    int32_t value = digits.ToInt32();
    if (value < 1 || value > 65535) return;
    *port = value;
    host.EraseFrom(colon);
}

String RedirectUrl(const String& current, const String& host, const String& location) {
    int32_t slash = location.FindChar('/');
    if (slash == 0) return host + location;
    if (slash > 0) return location;
    String url = current;
    if (url.LastCharIs('/')) url.EraseLast(1);
    int32_t last = url.FindLastChar('/');
    // A URL without a path keeps its host: the location becomes the path.
    if (last < 0) return url + "/" + location;
    url.EraseFrom(last + 1);
    url.Append(location);
    return url;
}
