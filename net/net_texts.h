// The network client's fixed texts: request lines, the agent name, the
// multipart form pieces and the progress phases.
#pragma once

const char kHttpPrefixPlain[] = "http:";
const char kHttpPrefixSecure[] = "https:";

const char kHttpMethodPost[] = "POST";
const char kHttpMethodGet[] = "GET";
const char kHttpRequestLine[] = " %s HTTP/1.1\r\n";
const char kHttpHostLine[] = "Host: %s\r\n";
const char kHttpUserAgentName[] = "User-Agent:";
const char kHttpUserAgentLine[] = "User-Agent: Nimbla-R ";
const char kHttpUserAgentVersion[] = "12.2";
const char kHttpLineEnd[] = "\r\n";

const char kHeaderLocation[] = "location";
const char kHeaderTransferEncoding[] = "transfer-encoding";
const char kHeaderContentLength[] = "content-length";
const char kHeaderContentType[] = "content-type";
const char kTransferChunked[] = "chunked";
const char kParameterCharset[] = "charset";
const char kContentTypeText[] = "text";
const char kCharsetUtf8[] = "utf-8";

const char kFormPartStart[] = "--AaB03x\r\nContent-Disposition: form-data; name=\"";
const char kFormPartNameEnd[] = "\"\r\n\r\n";
const char kFormEnd[] = "--AaB03x--\r\n";
const char kFormContentType[] = "Content-Type: multipart/form-data; boundary=AaB03x\r\n";
const char kFormContentLength[] = "Content-Length: %d\r\n\r\n";

const char kPhaseConnecting[] = "Connecting...";
const char kPhaseQuerying[] = "Querying...";
const char kPhaseStatus[] = "Receiving status...";
const char kPhaseHeaders[] = "Receiving headers...";
const char kPhaseDownloading[] = "Downloading...";

const char kNoticeVersionVariable[] = "%version%";
