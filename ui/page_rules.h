// Rules of the folder and progress pages that need no window: which
// Start-menu folder names OK accepts (IsValidStartMenuName, declared in
// wizard_pages.h), where the progress page goes inside its area for a
// placement code, the drive letter of a typed path and the texts of the
// folder page's space lines. Portable: the page windows call these.
#pragma once

#include <stdint.h>

#include "core/nr_string.h"

// A rectangle in screen pixels (right and bottom exclusive, as the system's).
struct PageRect {
    int left;
    int top;
    int right;
    int bottom;
};

// Placement code bits: bits 0-1 align horizontally, bits 3-4 vertically.
const uint32_t kPlaceLeft = 1;
const uint32_t kPlaceRight = 2;
const uint32_t kPlaceHorizontalCentre = 3;
const uint32_t kPlaceTop = 8;
const uint32_t kPlaceBottom = 16;
const uint32_t kPlaceVerticalCentre = 24;
const uint32_t kPlaceCentred = kPlaceHorizontalCentre | kPlaceVerticalCentre;  // 27

// `page` moved (not resized) inside `area` by the placement code; a part
// that is 0 leaves that coordinate where it is.
PageRect PlacePageRect(const PageRect& page, const PageRect& area, uint32_t code);

// The upper-case drive letter a typed path starts with ("c:\x" -> 'C'), or
// 0 when it does not start with a letter and a colon.
char TypedPathDrive(const String& path);

// A space line of the folder page: the language's label, a space and the
// byte count as a size ("1.50 MB").
String SpaceLine(const String& label, int64_t bytes);
