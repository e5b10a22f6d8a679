// The arithmetic of the background window, kept apart from the drawing so
// it can be checked on its own: where the picture goes in each stretch mode,
// the colour bands that stand in for a gradient, the box and alignment of a
// title line with its shrink-to-fit point size, the face-name list of a
// title font, and the reading of a packed bitmap (header sizes checked
// against the buffer) with the transparency mask built from its pixels.
#pragma once

#include <stdint.h>

#include "core/nr_string.h"
#include "core/nr_vector.h"

struct BackgroundRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool operator==(const BackgroundRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

BackgroundRect MakeBackgroundRect(int32_t left, int32_t top, int32_t right, int32_t bottom);

// --- Picture placement ---
const int32_t kStretchFill = 0;      // stretched to the scaled rectangle
const int32_t kStretchAspect = 1;    // largest size with the picture's aspect ratio
const int32_t kStretchMultiple = 2;  // largest whole multiple of its own size
const int32_t kStretchTile = 3;      // own size, repeated from the top left

// The scaled rectangle: the client rectangle shrunk about its centre to
// `sizePercent` per cent (clamped to 0..100) in each direction.
BackgroundRect ScaledPictureArea(const BackgroundRect& client, int32_t sizePercent);
// Where the picture is drawn in the non-tiling modes (any mode other than
// 1, 2 and 3 stretches); the picture's size must be positive.
BackgroundRect FitPicture(const BackgroundRect& client, int32_t pictureWidth,
                          int32_t pictureHeight, int32_t sizePercent, int32_t stretchMode);
// Columns and rows of tiles that cover the client area (counts rounded up).
void TileCounts(const BackgroundRect& client, int32_t pictureWidth, int32_t pictureHeight,
                int32_t& columns, int32_t& rows);

// --- Colour bands (the gradient without the system's gradient function) ---
// Band height: client height / 224, kept between 1 and 3 pixels.
int32_t BandHeight(int32_t clientHeight);
// Bands needed to cover the client height.
int32_t BandCount(int32_t clientHeight);
// Colour of band `index` of `count`, stepping linearly from `top` (first
// band) to `bottom` (last band), channel by channel (COLORREF values).
uint32_t BandColour(uint32_t top, uint32_t bottom, int32_t index, int32_t count);

// --- Title lines ---
const int32_t kAlignLeft = 0;
const int32_t kAlignCentre = 1;
const int32_t kAlignRight = 2;

// The smallest point size the shrinking stops at.
const double kMinimumTitlePoints = 6.0;

int32_t TitleHorizontalMargin(const BackgroundRect& client);
int32_t TitleVerticalMargin(const BackgroundRect& client);
// Positions 1 and 4 left, 2 and 5 centred, 3 and 6 right, any other left.
int32_t TitleAlignment(int32_t position);
// Positions 4 to 6 sit at the bottom of the window, all others at the top.
bool TitleAtBottom(int32_t position);
// The box a text line is drawn into (before the shadow offset).
BackgroundRect TitleTextBox(const BackgroundRect& client, int32_t position, int32_t textHeight,
                            int32_t shadow);
// Font height in pixels for a point size: pixels per inch * points / 72, cut
// to a whole number.
int32_t FontHeightForPoints(int32_t pixelsPerInch, double points);

// Measures the text at a point size: its width in pixels.
typedef int32_t (*TextWidthFunction)(void* context, double points);
// The point size a line is drawn at: from `requested` down one point at a
// time until the text plus the margin and the shadow is narrower than the
// client's right edge; a size of 6 points or less is taken as it is.
double FitTitlePoints(double requested, const BackgroundRect& client, int32_t shadow,
                      TextWidthFunction measure, void* context);

// The names of a comma-separated face list, each trimmed, empty ones left out.
Vector<String> ParseFaceList(const String& faces);

// --- Packed bitmaps (header, colour table, pixels) ---
struct PackedDibInfo {
    int32_t headerSize = 0;
    int32_t width = 0;
    int32_t height = 0;          // rows, always positive
    bool topDown = false;        // the rows are stored top row first
    int32_t bitCount = 0;
    uint32_t compression = 0;
    int32_t colourCount = 0;     // entries of the colour table
    int32_t colourTableOffset = 0;
    int32_t pixelOffset = 0;
    int32_t stride = 0;          // bytes per stored row
};

// Reads and checks the header of a packed bitmap: a 40-byte or larger
// information header, plain or bit-field pixels of 1, 4, 8, 16, 24 or 32
// bits, a positive width, and a colour table and pixel rows that lie wholly
// inside the buffer. False for anything else.
bool ReadPackedDib(const String& dib, PackedDibInfo& info);

// Whether the transparent index can be honoured: 8 or fewer bits per pixel
// and an index from 0 to 255 inside the colour table.
bool TransparencyUsable(const PackedDibInfo& info, int32_t transparentIndex);

// The one-bit mask of a checked bitmap, rows in the bitmap's own order:
// bit 1 where the pixel holds the transparent index. Row stride is
// MaskStride(width).
int32_t MaskStride(int32_t width);
String BuildTransparencyMask(const String& dib, const PackedDibInfo& info,
                             int32_t transparentIndex);
// A copy of the bitmap whose colour-table entry `index` is black.
String DibWithBlackEntry(const String& dib, const PackedDibInfo& info, int32_t index);
