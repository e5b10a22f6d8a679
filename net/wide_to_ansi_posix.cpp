#include "net/text_conversion.h"

// Natively the code page is taken as Latin-1; like the system's conversion,
// each unit of a surrogate pair becomes its own "?".
String WideToAnsi(const String& wide) {
    String narrow;
    const int32_t units = wide.WideLength();
    for (int32_t i = 0; i < units; ++i) {
        uint16_t unit = wide.WideCharAt(i);
        narrow.AppendChar(unit < 0x100 ? static_cast<char>(unit) : '?');
    }
    return narrow;
}
