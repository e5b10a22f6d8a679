// Fuzz target of the HTTP client's response handling: the status line, the
// headers, the bodies by chunks, by length and up to the end, the content
// type and the UTF-8 conversion, and (control bit 3) the whole request loop
// with redirects and retries, every connection answered with the same
// bytes. The input is one control byte and the response. Control bits 0-1
// choose how the connection ends (closed, reset, failed, silent), bit 2
// whether the body is kept, bits 4-7 the piece size (0: 4096 bytes). Every
// input must end in a result code, never in an overrun or a hang.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "net/http_client.h"
#include "net/http_connection.h"
#include "net/http_response.h"
#include "net/text_conversion.h"

namespace {

class FuzzConnection : public HttpConnection {
public:
    FuzzConnection(const uint8_t* data, size_t size, uint8_t control)
        : data_(data), size_(size), offset_(0), control_(control), now_(0) {}

    bool Send(const char*, int32_t) override { return true; }
    ReceiveOutcome Receive(char* buffer, int32_t capacity, int32_t* received) override {
        *received = 0;
        if (offset_ < size_) {
            size_t piece = (control_ >> 4) != 0 ? (control_ >> 4) : 4096;
            size_t n = size_ - offset_;
            if (n > piece) n = piece;
            if (n > static_cast<size_t>(capacity)) n = static_cast<size_t>(capacity);
            memcpy(buffer, data_ + offset_, n);
            offset_ += n;
            *received = static_cast<int32_t>(n);
            return kReceivedData;
        }
        switch (control_ & 3) {
            case 0: return kReceiveClosed;
            case 1: return kReceiveReset;
            case 2: return kReceiveFailed;
            default: return kReceivedNothing;
        }
    }
    uint32_t Milliseconds() override { return now_; }
    void Pause(uint32_t milliseconds) override { now_ += milliseconds; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t offset_;
    uint8_t control_;
    uint32_t now_;
};

class FuzzTransport : public HttpTransport {
public:
    FuzzTransport(const uint8_t* data, size_t size, uint8_t control) : data_(data), size_(size), control_(control) {}
    int Connect(const String&, int, uint32_t, uint32_t, HttpConnection** connection, int*) override {
        *connection = new FuzzConnection(data_, size_, control_);
        return 200;
    }

private:
    const uint8_t* data_;
    size_t size_;
    uint8_t control_;
};

const uint8_t kKeepBody = 0x4;
const uint8_t kWholeRequest = 0x8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    const uint8_t control = data[0];
    ++data;
    --size;
    String body;
    if (control & kWholeRequest) {
        FuzzTransport transport(data, size, control);
        HttpClient client;
        client.SetTransport(&transport);
        (void)client.Request("fuzz.example/a/b", (control & kKeepBody) ? &body : nullptr, 0, nullptr);
        return 0;
    }
    FuzzConnection connection(data, size, control);
    HttpReadSettings settings = {kHttpInactivityLimitMs, nullptr, nullptr};
    HttpResponseInfo info;
    (void)ReadHttpResponse(connection, settings, info, (control & kKeepBody) ? &body : nullptr);
    (void)Utf8ToAnsi(body);
    return 0;
}
