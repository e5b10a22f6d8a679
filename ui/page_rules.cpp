#include "ui/page_rules.h"

#include "core/nr_format.h"
#include "ui/wizard_pages.h"

namespace {

const char kStartMenuForbidden[] = "/\"<>|*?:;";

bool IsForbiddenStartMenuChar(char c) {
    for (const char* p = kStartMenuForbidden; *p; ++p)
        if (*p == c) return true;
    return false;
}

// The new position of one edge pair: aligned to the area's low edge, its
// high edge, centred in it, or kept.
int PlaceAxis(int low, int size, int areaLow, int areaHigh, uint32_t part, uint32_t lowCode, uint32_t highCode,
              uint32_t centreCode) {
    if (part == lowCode) return areaLow;
    if (part == highCode) return areaHigh - size;
    if (part == centreCode) return areaLow + (areaHigh - areaLow - size) / 2;
    return low;
}

}  // namespace

bool IsValidStartMenuName(const String& name) {
    const char* p = name.Data();
    int32_t length = name.Length();
    if (length > 0 && p[0] == '\\') return false;
    for (int32_t i = 0; i < length; ++i) {
        if (IsForbiddenStartMenuChar(p[i])) return false;
        if (p[i] == '\\' && i > 0 && p[i - 1] == '\\') return false;
    }
    return true;
}

PageRect PlacePageRect(const PageRect& page, const PageRect& area, uint32_t code) {
    int width = page.right - page.left, height = page.bottom - page.top;
    PageRect placed;
    placed.left = PlaceAxis(page.left, width, area.left, area.right, code & kPlaceHorizontalCentre, kPlaceLeft,
                            kPlaceRight, kPlaceHorizontalCentre);
    placed.top = PlaceAxis(page.top, height, area.top, area.bottom, code & kPlaceVerticalCentre, kPlaceTop,
                           kPlaceBottom, kPlaceVerticalCentre);
    placed.right = placed.left + width;
    placed.bottom = placed.top + height;
    return placed;
}

char TypedPathDrive(const String& path) {
    if (path.Length() < 2 || path.CharAt(1) != ':') return 0;
    char c = path.CharAt(0);
    if (c >= 'a' && c <= 'z') return char(c - 'a' + 'A');
    return c >= 'A' && c <= 'Z' ? c : 0;
}

String SpaceLine(const String& label, int64_t bytes) {
    String line(label);
    line.AppendChar(' ');
    line.Append(FormatByteCount(bytes));
    return line;
}
