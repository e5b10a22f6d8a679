#include "ui/text_page_encoding.h"

namespace {

const uint16_t kCr = 0x0D;
const uint16_t kLf = 0x0A;

// The line-end rule of String::NormalizeLineEnds over UTF-16 units.
String NormalizeWideLineEnds(const String& wide) {
    String result;
    int32_t count = wide.WideLength();
    const uint16_t* units = wide.WideText();
    int32_t i = 0;
    while (i < count) {
        uint16_t unit = units[i];
        if (unit != kCr && unit != kLf) {
            result.AppendWideChar(unit);
            ++i;
            continue;
        }
        uint16_t partner = unit == kCr ? kLf : kCr;
        result.AppendWideChar(kCr);
        result.AppendWideChar(kLf);
        i += (i + 1 < count && units[i + 1] == partner) ? 2 : 1;
    }
    return result;
}

}  // namespace

TextViewEncoding DetectTextViewEncoding(const String& text) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.Text());
    int32_t n = text.Length();
    if (n >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) return kTextViewUtf8;
    if (n >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF)))
        return kTextViewUtf16;
    return kTextViewCodePage;
}

String TextViewContent(const String& text, TextViewEncoding encoding) {
    if (encoding == kTextViewUtf16) {
        int32_t units = (text.Length() - 2) / 2;
        String wide;
        if (units > 0) wide.Assign(text.Text() + 2, units * 2);
        return NormalizeWideLineEnds(wide);
    }
    String content = encoding == kTextViewUtf8 ? text.Substring(3) : text;
    content.NormalizeLineEnds();
    return content;
}
