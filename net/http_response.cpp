#include "net/http_response.h"

#include <string.h>

#include "net/net_texts.h"

namespace {

const int32_t kPieceBytes = 4096;
const uint32_t kIdlePauseMs = 20;
// A chunk-size line (size and extensions) may hold this many bytes.
const int32_t kMaxChunkLineBytes = 4096;
// Consumed bytes are dropped from the front of the buffer past this count.
const int32_t kCompactBytes = 16384;

// Internal outcomes of Fill besides 0 (data arrived) and the result codes.
const int kFillClosed = -1;
const int kFillReset = -2;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The response as it arrives: a buffer of received bytes with a read
// position, refilled in pieces under the inactivity limit.
class ResponseReader {
public:
    ResponseReader(HttpConnection& connection, const HttpReadSettings& settings)
        : connection_(connection), settings_(settings), start_(0), scanned_(0),
          lastData_(connection.Milliseconds()), headerBytes_(0), bodyBytes_(0) {}

    int ReadStatus(int* status);
    int ReadHeaders(HttpResponseInfo& info);
    int ReadChunked(String* body);
    int ReadFixed(int64_t count, String* body);
    int ReadToEnd(String* body);
    bool Cancelled(const char* phase, int64_t position, int64_t total) {
        return settings_.progress != nullptr &&
               settings_.progress(settings_.progressContext, position, total, phase);
    }

private:
    int32_t Available() const { return received_.Length() - start_; }
    int Fill();
    // Fill for a fixed amount: an early end is a failure.
    int FillNeeded();
    int ReadLine(String& line, int32_t budget, int overflow);
    int NeedByte();
    void Consume(int32_t n);
    int MoveBody(String* body, int32_t n);

    HttpConnection& connection_;
    const HttpReadSettings& settings_;
    String received_;
    int32_t start_;
    int32_t scanned_;  // bytes before this offset hold no line end
    uint32_t lastData_;
    int32_t headerBytes_;
    int64_t bodyBytes_;
};

int ResponseReader::Fill() {
    char piece[kPieceBytes];
    for (;;) {
        int32_t got = 0;
        ReceiveOutcome outcome = connection_.Receive(piece, kPieceBytes, &got);
        if (outcome == kReceivedData && got > 0) {
            received_.Append(piece, got < kPieceBytes ? got : kPieceBytes);
            lastData_ = connection_.Milliseconds();
            return 0;
        }
        if (outcome == kReceivedData || outcome == kReceivedNothing) {
            if (connection_.Milliseconds() - lastData_ >= settings_.inactivityLimit) return kHttpInactive;
            connection_.Pause(kIdlePauseMs);
            continue;
        }
        if (outcome == kReceiveClosed) return kFillClosed;
        if (outcome == kReceiveReset) return kFillReset;
        return kHttpReceiveFailed;
    }
}

int ResponseReader::FillNeeded() {
    int result = Fill();
    if (result == kFillClosed) return kHttpReceiveFailed;
    if (result == kFillReset) return kHttpConnectionReset;
    return result;
}

void ResponseReader::Consume(int32_t n) {
    start_ += n;
    if (start_ >= received_.Length()) {
        received_.SetLength(0);
        start_ = 0;
    } else if (start_ >= kCompactBytes) {
        received_.EraseFirst(start_);
        start_ = 0;
    }
    scanned_ = start_;
}

// The next line without its LF (and a CR before it). More than `budget`
// bytes without a line end give `overflow`.
int ResponseReader::ReadLine(String& line, int32_t budget, int overflow) {
    for (;;) {
        int32_t from = scanned_ > start_ ? scanned_ : start_;
        const char* data = received_.Data();
        const void* found = from < received_.Length() ? memchr(data + from, '\n', received_.Length() - from) : nullptr;
        if (found != nullptr) {
            int32_t lf = static_cast<int32_t>(static_cast<const char*>(found) - data);
            if (lf - start_ + 1 > budget) return overflow;
            int32_t end = lf > start_ && data[lf - 1] == '\r' ? lf - 1 : lf;
            line.Assign(data + start_, end - start_);
            Consume(lf - start_ + 1);
            return 0;
        }
        scanned_ = received_.Length();
        if (Available() > budget) return overflow;
        int result = FillNeeded();
        if (result != 0) return result;
    }
}

int ResponseReader::NeedByte() {
    while (Available() < 1) {
        int result = FillNeeded();
        if (result != 0) return result;
    }
    return 0;
}

int ResponseReader::MoveBody(String* body, int32_t n) {
    bodyBytes_ += n;
    if (bodyBytes_ > kHttpMaxBodyBytes) return kHttpBodyTooLarge;
    if (body != nullptr) body->Append(received_.Data() + start_, n);
    Consume(n);
    return 0;
}

int ResponseReader::ReadStatus(int* status) {
    String line;
    int result = ReadLine(line, kHttpMaxHeaderBytes, kHttpHeadersTooLarge);
    if (result != 0) return result;
    headerBytes_ = line.Length() + 2;
    int32_t space = line.FindChar(' ');
    if (space < 0) return kHttpStatusWithoutSpace;
    // The number at the start of the rest; more than nine digits cannot be
    // a status and would overflow.
    int value = 0;
    for (int32_t i = space + 1, digits = 0; digits < 9; ++i, ++digits) {
        char c = line.CharAt(i);
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
    }
    *status = value;
    return 0;
}

int ResponseReader::ReadHeaders(HttpResponseInfo& info) {
    String line;
    for (;;) {
        int result = ReadLine(line, kHttpMaxHeaderBytes - headerBytes_, kHttpHeadersTooLarge);
        if (result != 0) return result;
        headerBytes_ += line.Length() + 2;
        if (line.IsEmpty()) return 0;
        int32_t colon = line.FindChar(':');
        if (colon <= 0) continue;
        String name = line.Substring(0, colon);
        String value = line.Substring(colon + 1);
        name.ToLower();
        value.Trim();
        info.headers.Set(name, value);
    }
}

int ResponseReader::ReadFixed(int64_t count, String* body) {
    int64_t remaining = count;
    while (remaining > 0) {
        if (Available() == 0) {
            int result = FillNeeded();
            if (result != 0) return result;
        }
        int32_t take = Available() < remaining ? Available() : static_cast<int32_t>(remaining);
        int result = MoveBody(body, take);
        if (result != 0) return result;
        remaining -= take;
        if (Cancelled(kPhaseDownloading, bodyBytes_, count)) return kHttpCancelled;
    }
    return 0;
}

int ResponseReader::ReadChunked(String* body) {
    String line;
    for (;;) {
        int result = ReadLine(line, kMaxChunkLineBytes, kHttpBodyTooLarge);
        if (result != 0) return result;
        int64_t size = 0;
        for (int32_t i = 0; i < line.Length(); ++i) {
            int digit = HexDigit(line.CharAt(i));
            if (digit < 0) break;
            size = size * 16 + digit;
            if (bodyBytes_ + size > kHttpMaxBodyBytes) return kHttpBodyTooLarge;
        }
        if (size == 0) return 0;
        result = ReadFixed(size, body);
        if (result != 0) return result;
        // The line end after the chunk's data.
        result = NeedByte();
        if (result != 0) return result;
        if (received_.CharAt(start_) == '\r') {
            Consume(1);
            result = NeedByte();
            if (result != 0) return result;
        }
        if (received_.CharAt(start_) == '\n') Consume(1);
    }
}

int ResponseReader::ReadToEnd(String* body) {
    for (;;) {
        if (Available() > 0) {
            int result = MoveBody(body, Available());
            if (result != 0) return result;
            if (Cancelled(kPhaseDownloading, bodyBytes_, 0)) return kHttpCancelled;
        }
        int result = Fill();
        if (result == kFillClosed || result == kFillReset) return 0;
        if (result != 0) return result;
    }
}

// Leading decimal digits; false when there are none. Values beyond the
// body limit are reported as just above it.
bool ParseLength(const String& text, int64_t* length) {
    if (text.CharAt(0) < '0' || text.CharAt(0) > '9') return false;
    int64_t value = 0;
    for (int32_t i = 0; i < text.Length(); ++i) {
        char c = text.CharAt(i);
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        if (value > kHttpMaxBodyBytes) {
            value = kHttpMaxBodyBytes + 1;
            break;
        }
    }
    *length = value;
    return true;
}

}  // namespace

void HttpResponseInfo::Clear() {
    headers.Clear();
    contentType.Clear();
    contentSubtype.Clear();
    charset.Clear();
}

int ReadHttpResponse(HttpConnection& connection, const HttpReadSettings& settings,
                     HttpResponseInfo& info, String* body) {
    info.Clear();
    ResponseReader reader(connection, settings);
    if (reader.Cancelled(kPhaseStatus, 0, 0)) return kHttpCancelled;
    int status = 0;
    int result = reader.ReadStatus(&status);
    if (result != 0) return result;
    if (reader.Cancelled(kPhaseHeaders, 0, 0)) return kHttpCancelled;
    result = reader.ReadHeaders(info);
    if (result != 0) return result;

    const String* encoding = info.headers.Find(String(kHeaderTransferEncoding));
    const String* length = info.headers.Find(String(kHeaderContentLength));
    int64_t count = 0;
    if (encoding != nullptr && encoding->BeginsWith(kTransferChunked, true)) {
        result = reader.ReadChunked(body);
        if (result != 0) return result;
    } else if (length != nullptr && ParseLength(*length, &count)) {
        if (count > kHttpMaxBodyBytes) return kHttpBodyTooLarge;
        result = reader.ReadFixed(count, body);
        if (result != 0) return result;
    } else {
        result = reader.ReadToEnd(body);
        if (result == kHttpBodyTooLarge || result == kHttpCancelled) return result;
        if (result != 0 && status == 200) status = result;
    }

    const String* type = info.headers.Find(String(kHeaderContentType));
    if (type != nullptr) ParseContentType(*type, info.contentType, info.contentSubtype, info.charset);
    return status;
}

void ParseContentType(const String& value, String& type, String& subtype, String& charset) {
    type.Clear();
    subtype.Clear();
    charset.Clear();
    String rest = value;
    String media = rest.PopUntil(';');
    String left, right;
    if (media.SplitAtChar('/', left, right)) {
        type = left;
        subtype = right;
    } else {
        type = media;
    }
    type.Trim();
    type.ToLower();
    subtype.Trim();
    subtype.ToLower();
    while (!rest.IsEmpty()) {
        String item = rest.PopUntil(';');
        String name, parameter;
        if (!item.SplitAtChar('=', name, parameter)) continue;
        name.Trim();
        if (name.CompareNoCase(kParameterCharset) != 0) continue;
        parameter.Trim();
        parameter.StripEnclosing('"');
        parameter.ToLower();
        charset = parameter;
    }
}
