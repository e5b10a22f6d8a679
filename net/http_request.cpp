#include "net/http_request.h"

#include "net/http_client.h"
#include "net/net_texts.h"

String ComposeHttpRequest(bool post, const String& path, const String& host, const String& extraText) {
    String trimmedPath = path;
    trimmedPath.Trim();
    String request(post ? kHttpMethodPost : kHttpMethodGet);
    request.AppendFormat(kHttpRequestLine, trimmedPath.Text());
    request.AppendFormat(kHttpHostLine, host.Text());
    if (!extraText.ContainsNoCase(kHttpUserAgentName))
        request.AppendTexts(kHttpUserAgentLine, kHttpUserAgentVersion, kHttpLineEnd, nullptr);
    request.Append(extraText);
    request.Append(kHttpLineEnd);
    return request;
}

String BuildMultipartForm(const FormField* fields, int32_t count) {
    String form;
    for (int32_t i = 0; i < count; ++i) {
        form.Append(kFormPartStart);
        form.Append(fields[i].name);
        form.Append(kFormPartNameEnd);
        form.Append(fields[i].value);
        form.Append(kHttpLineEnd);
    }
    form.Append(kFormEnd);
    String extra(kFormContentType);
    extra.AppendFormat(kFormContentLength, form.Length());
    extra.Append(form);
    return extra;
}
