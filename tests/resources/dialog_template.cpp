// Dialog template reader: a bounds-checked walk over the little-endian
// layout. Strings are UTF-16 in the template; this reader keeps only
// ASCII-range texts exactly and replaces other characters by '?', which is
// all the installer's own templates contain.
#include "dialog_template.h"

#include <string.h>

namespace dialog_template {
namespace {

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool ok() const { return ok_; }
    size_t offset() const { return at_; }

    uint16_t Word() {
        if (!Need(2)) return 0;
        uint16_t v = static_cast<uint16_t>(data_[at_] | (data_[at_ + 1] << 8));
        at_ += 2;
        return v;
    }
    uint32_t Dword() {
        uint32_t low = Word();
        uint32_t high = Word();
        return low | (high << 16);
    }
    int Short() { return static_cast<int16_t>(Word()); }
    uint8_t Byte() {
        if (!Need(1)) return 0;
        return data_[at_++];
    }
    // A zero-terminated UTF-16 string.
    std::string String() {
        std::string s;
        for (;;) {
            uint16_t c = Word();
            if (!ok_ || c == 0) return s;
            s += c < 0x80 ? static_cast<char>(c) : '?';
        }
    }
    // A string or, after 0xFFFF, an ordinal (written as "#n"); 0 means none.
    std::string StringOrOrdinal(bool& isOrdinal, uint16_t& ordinal) {
        isOrdinal = false;
        if (!Need(2)) return std::string();
        uint16_t first = static_cast<uint16_t>(data_[at_] | (data_[at_ + 1] << 8));
        if (first == 0xFFFF) {
            at_ += 2;
            isOrdinal = true;
            ordinal = Word();
            return "#" + std::to_string(ordinal);
        }
        return String();
    }
    std::string StringOrOrdinal() {
        bool isOrdinal;
        uint16_t ordinal;
        return StringOrOrdinal(isOrdinal, ordinal);
    }
    void AlignDword() {
        size_t aligned = (at_ + 3) & ~static_cast<size_t>(3);
        if (aligned > size_) {
            ok_ = false;
            return;
        }
        at_ = aligned;
    }
    void Skip(size_t n) {
        if (Need(n)) at_ += n;
    }

private:
    bool Need(size_t n) {
        if (!ok_ || size_ - at_ < n) ok_ = false;
        return ok_;
    }

    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
    bool ok_ = true;
};

const uint32_t kSetFont = 0x40;  // DS_SETFONT (also part of DS_SHELLFONT)

std::string ClassName(Reader& r) {
    bool isOrdinal;
    uint16_t ordinal = 0;
    std::string name = r.StringOrOrdinal(isOrdinal, ordinal);
    if (!isOrdinal) return name;
    static const char* const kPredefined[] = {"Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox"};
    if (ordinal >= 0x80 && ordinal <= 0x85) return kPredefined[ordinal - 0x80];
    return name;
}

}  // namespace

bool Parse(const void* data, size_t size, Dialog& out, std::string& error) {
    out = Dialog();
    Reader r(static_cast<const uint8_t*>(data), size);
    uint16_t version = r.Word();
    uint16_t signature = r.Word();
    out.extended = r.ok() && version == 1 && signature == 0xFFFF;
    r = Reader(static_cast<const uint8_t*>(data), size);
    int count = 0;
    if (out.extended) {
        r.Skip(4);
        out.helpId = r.Dword();
        out.exStyle = r.Dword();
        out.style = r.Dword();
    } else {
        out.style = r.Dword();
        out.exStyle = r.Dword();
    }
    count = r.Word();
    out.x = r.Short();
    out.y = r.Short();
    out.width = r.Short();
    out.height = r.Short();
    out.menu = r.StringOrOrdinal();
    out.className = r.StringOrOrdinal();
    out.caption = r.String();
    if (out.style & kSetFont) {
        out.hasFont = true;
        out.pointSize = r.Word();
        if (out.extended) {
            out.weight = r.Word();
            out.italic = r.Byte() != 0;
            out.charset = r.Byte();
        }
        out.typeface = r.String();
    }
    if (!r.ok()) {
        error = "dialog header ends early at byte " + std::to_string(r.offset());
        return false;
    }
    for (int i = 0; i < count; ++i) {
        Control c;
        r.AlignDword();
        if (out.extended) {
            c.helpId = r.Dword();
            c.exStyle = r.Dword();
            c.style = r.Dword();
        } else {
            c.style = r.Dword();
            c.exStyle = r.Dword();
        }
        c.x = r.Short();
        c.y = r.Short();
        c.width = r.Short();
        c.height = r.Short();
        c.id = out.extended ? r.Dword() : r.Word();
        c.className = ClassName(r);
        c.text = r.StringOrOrdinal();
        c.creationDataSize = r.Word();
        // The classic layout counts the size word itself in the data size.
        if (!out.extended && c.creationDataSize >= 2) c.creationDataSize -= 2;
        r.Skip(c.creationDataSize);
        if (!r.ok()) {
            error = "control " + std::to_string(i) + " of " + std::to_string(count) + " ends early at byte " +
                    std::to_string(r.offset());
            return false;
        }
        out.controls.push_back(c);
    }
    return true;
}

}  // namespace dialog_template
