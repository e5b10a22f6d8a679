#include <windows.h>

#include "net/text_conversion.h"

String WideToAnsi(const String& wide) {
    String narrow;
    const int units = wide.WideLength();
    if (units == 0) return narrow;
    const WCHAR* text = reinterpret_cast<const WCHAR*>(wide.WideText());
    int bytes = WideCharToMultiByte(CP_ACP, 0, text, units, nullptr, 0, "?", nullptr);
    if (bytes <= 0 || narrow.SetLength(bytes) == nullptr) return narrow;
    int written = WideCharToMultiByte(CP_ACP, 0, text, units, narrow.Data(), bytes, "?", nullptr);
    narrow.SetLength(written > 0 ? written : 0);
    return narrow;
}
