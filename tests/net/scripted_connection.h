// A recorded conversation standing in for a socket: the response arrives in
// the given pieces, then the connection ends as chosen (closed, reset,
// failed, silent forever, or endless data). Time is simulated: every pause
// advances the clock, so inactivity limits pass instantly.
#pragma once

#include <string>
#include <vector>

#include "net/http_connection.h"

namespace nettest {

enum class End { kClosed, kReset, kFailed, kSilent, kEndless };

class ScriptedConnection : public HttpConnection {
public:
    ScriptedConnection(std::vector<std::string> pieces, End end, std::string* sent = nullptr)
        : pieces_(std::move(pieces)), end_(end), sent_(sent) {}

    bool Send(const char* data, int32_t length) override {
        if (sent_ != nullptr) sent_->append(data, size_t(length));
        return true;
    }
    ReceiveOutcome Receive(char* buffer, int32_t capacity, int32_t* received) override {
        *received = 0;
        while (next_ < pieces_.size() && offset_ >= pieces_[next_].size()) {
            ++next_;
            offset_ = 0;
        }
        if (next_ < pieces_.size()) {
            const std::string& piece = pieces_[next_];
            size_t n = std::min(piece.size() - offset_, size_t(capacity));
            piece.copy(buffer, n, offset_);
            offset_ += n;
            *received = int32_t(n);
            return kReceivedData;
        }
        switch (end_) {
            case End::kClosed: return kReceiveClosed;
            case End::kReset: return kReceiveReset;
            case End::kFailed: return kReceiveFailed;
            case End::kSilent: return kReceivedNothing;
            case End::kEndless:
                std::fill(buffer, buffer + capacity, 'x');
                *received = capacity;
                return kReceivedData;
        }
        return kReceiveFailed;
    }
    uint32_t Milliseconds() override { return now_; }
    void Pause(uint32_t milliseconds) override { now_ += milliseconds; }
    uint32_t Now() const { return now_; }

private:
    std::vector<std::string> pieces_;
    End end_;
    std::string* sent_;
    size_t next_ = 0;
    size_t offset_ = 0;
    uint32_t now_ = 1000;
};

// Every byte of a text as its own piece.
inline std::vector<std::string> Bytewise(const std::string& text) {
    std::vector<std::string> pieces;
    for (char c : text) pieces.push_back(std::string(1, c));
    return pieces;
}

}  // namespace nettest
