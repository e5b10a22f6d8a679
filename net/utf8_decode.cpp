#include <stdint.h>

#include "net/text_conversion.h"

namespace {

const uint32_t kReplacement = 0xFFFD;

void AppendCodePoint(String& wide, uint32_t point) {
    if (point < 0x10000) {
        wide.AppendWideChar(static_cast<uint16_t>(point));
        return;
    }
    point -= 0x10000;
    wide.AppendWideChar(static_cast<uint16_t>(0xD800 + (point >> 10)));
    wide.AppendWideChar(static_cast<uint16_t>(0xDC00 + (point & 0x3FF)));
}

}  // namespace

String DecodeUtf8(const String& utf8) {
    String wide;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8.Text());
    int32_t n = utf8.Length();
    int32_t i = 0;
    while (i < n) {
        unsigned char lead = p[i];
        if (lead < 0x80) {
            wide.AppendWideChar(lead);
            ++i;
            continue;
        }
        int32_t follow;
        uint32_t point, lowest;
        if (lead >= 0xC2 && lead <= 0xDF) {
            follow = 1;
            point = lead & 0x1F;
            lowest = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            follow = 2;
            point = lead & 0x0F;
            lowest = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            follow = 3;
            point = lead & 0x07;
            lowest = 0x10000;
        } else {
            AppendCodePoint(wide, kReplacement);
            ++i;
            continue;
        }
        int32_t taken = 1;
        while (taken <= follow && i + taken < n && (p[i + taken] & 0xC0) == 0x80) {
            point = (point << 6) | (p[i + taken] & 0x3F);
            ++taken;
        }
        bool whole = taken == follow + 1;
        if (!whole || point < lowest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
            AppendCodePoint(wide, kReplacement);
            i += taken;
            continue;
        }
        AppendCodePoint(wide, point);
        i += taken;
    }
    return wide;
}
