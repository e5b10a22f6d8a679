#include "ui/background_geometry.h"

#include <string.h>

namespace {

int32_t Clamp(int32_t value, int32_t low, int32_t high) {
    return value < low ? low : (value > high ? high : value);
}

// Centres a width-by-height box in the area.
BackgroundRect CentreIn(const BackgroundRect& area, int32_t width, int32_t height) {
    int32_t left = area.left + (area.Width() - width) / 2;
    int32_t top = area.top + (area.Height() - height) / 2;
    return MakeBackgroundRect(left, top, left + width, top + height);
}

// The largest box with the picture's aspect ratio that fits the area: the
// full width or the full height, whichever is smaller in proportion.
BackgroundRect FitKeepingAspect(const BackgroundRect& area, int32_t pw, int32_t ph) {
    int64_t aw = area.Width() > 0 ? area.Width() : 0;
    int64_t ah = area.Height() > 0 ? area.Height() : 0;
    if (aw * ph <= ah * pw) {
        return CentreIn(area, static_cast<int32_t>(aw), static_cast<int32_t>(aw * ph / pw));
    }
    return CentreIn(area, static_cast<int32_t>(ah * pw / ph), static_cast<int32_t>(ah));
}

uint32_t ReadU32(const char* p) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(p);
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

uint16_t ReadU16(const char* p) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

bool IsSpace(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }

// Pixel limits well inside what the system's bitmap calls accept; keeps the
// size arithmetic far from overflow.
const int32_t kMaxPictureSide = 32768;
const int32_t kInfoHeaderSize = 40;
const uint32_t kCompressionPlain = 0;
const uint32_t kCompressionBitFields = 3;

}  // namespace

BackgroundRect MakeBackgroundRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    BackgroundRect r;
    r.left = left;
    r.top = top;
    r.right = right;
    r.bottom = bottom;
    return r;
}

BackgroundRect ScaledPictureArea(const BackgroundRect& client, int32_t sizePercent) {
    int32_t percent = Clamp(sizePercent, 0, 100);
    int32_t width = static_cast<int32_t>(static_cast<int64_t>(client.Width()) * percent / 100);
    int32_t height = static_cast<int32_t>(static_cast<int64_t>(client.Height()) * percent / 100);
    return CentreIn(client, width, height);
}

BackgroundRect FitPicture(const BackgroundRect& client, int32_t pictureWidth,
                          int32_t pictureHeight, int32_t sizePercent, int32_t stretchMode) {
    BackgroundRect area = ScaledPictureArea(client, sizePercent);
    if (pictureWidth <= 0 || pictureHeight <= 0) return area;
    if (stretchMode == kStretchAspect) return FitKeepingAspect(area, pictureWidth, pictureHeight);
    if (stretchMode == kStretchMultiple) {
        int32_t across = area.Width() / pictureWidth;
        int32_t down = area.Height() / pictureHeight;
        int32_t factor = across < down ? across : down;
        if (factor < 1) return FitKeepingAspect(area, pictureWidth, pictureHeight);
        return CentreIn(area, pictureWidth * factor, pictureHeight * factor);
    }
    return area;
}

void TileCounts(const BackgroundRect& client, int32_t pictureWidth, int32_t pictureHeight,
                int32_t& columns, int32_t& rows) {
    columns = 0;
    rows = 0;
    if (pictureWidth <= 0 || pictureHeight <= 0) return;
    if (client.Width() > 0) columns = (client.Width() + pictureWidth - 1) / pictureWidth;
    if (client.Height() > 0) rows = (client.Height() + pictureHeight - 1) / pictureHeight;
}

int32_t BandHeight(int32_t clientHeight) { return Clamp(clientHeight / 224, 1, 3); }

int32_t BandCount(int32_t clientHeight) {
    if (clientHeight <= 0) return 0;
    int32_t band = BandHeight(clientHeight);
    return (clientHeight + band - 1) / band;
}

uint32_t BandColour(uint32_t top, uint32_t bottom, int32_t index, int32_t count) {
    if (count <= 1 || index <= 0) return top & 0xFFFFFFu;
    if (index >= count - 1) return bottom & 0xFFFFFFu;
    uint32_t colour = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        int32_t from = (top >> shift) & 0xFF;
        int32_t to = (bottom >> shift) & 0xFF;
        int32_t channel = from + (to - from) * index / (count - 1);
        colour |= static_cast<uint32_t>(channel) << shift;
    }
    return colour;
}

int32_t TitleHorizontalMargin(const BackgroundRect& client) { return client.Width() / 200; }

int32_t TitleVerticalMargin(const BackgroundRect& client) { return client.Height() / 400; }

int32_t TitleAlignment(int32_t position) {
    if (position == 2 || position == 5) return kAlignCentre;
    if (position == 3 || position == 6) return kAlignRight;
    return kAlignLeft;
}

bool TitleAtBottom(int32_t position) { return position >= 4 && position <= 6; }

BackgroundRect TitleTextBox(const BackgroundRect& client, int32_t position, int32_t textHeight,
                            int32_t shadow) {
    int32_t horizontal = TitleHorizontalMargin(client);
    int32_t vertical = TitleVerticalMargin(client);
    int32_t top = TitleAtBottom(position) ? client.bottom - textHeight - vertical - shadow
                                          : vertical;
    int32_t width = client.right - 2 * (shadow + horizontal);
    return MakeBackgroundRect(horizontal, top, horizontal + width, top + textHeight);
}

int32_t FontHeightForPoints(int32_t pixelsPerInch, double points) {
    return static_cast<int32_t>(pixelsPerInch * points / 72.0);
}

double FitTitlePoints(double requested, const BackgroundRect& client, int32_t shadow,
                      TextWidthFunction measure, void* context) {
    int32_t margin = TitleHorizontalMargin(client);
    double points = requested;
    for (;;) {
        if (points <= kMinimumTitlePoints) return points;
        int32_t width = measure(context, points);
        if (static_cast<int64_t>(width) + margin + shadow < client.right) return points;
        points -= 1.0;
    }
}

Vector<String> ParseFaceList(const String& faces) {
    Vector<String> names;
    const char* p = faces.Text();
    const char* end = p + faces.Length();
    while (p < end) {
        const char* comma = static_cast<const char*>(memchr(p, ',', end - p));
        const char* stop = comma ? comma : end;
        const char* first = p;
        const char* last = stop;
        while (first < last && IsSpace(*first)) ++first;
        while (last > first && IsSpace(last[-1])) --last;
        if (last > first) names.Add(String(first, static_cast<int32_t>(last - first)));
        p = comma ? comma + 1 : end;
    }
    return names;
}

bool ReadPackedDib(const String& dib, PackedDibInfo& info) {
    info = PackedDibInfo();
    int64_t length = dib.Length();
    const char* p = dib.Data();
    if (length < kInfoHeaderSize) return false;
    uint32_t headerSize = ReadU32(p);
    if (headerSize < static_cast<uint32_t>(kInfoHeaderSize) || headerSize > length) return false;
    int32_t width = static_cast<int32_t>(ReadU32(p + 4));
    int32_t height = static_cast<int32_t>(ReadU32(p + 8));
    uint16_t planes = ReadU16(p + 12);
    uint16_t bitCount = ReadU16(p + 14);
    uint32_t compression = ReadU32(p + 16);
    uint32_t coloursUsed = ReadU32(p + 32);
    if (planes != 1) return false;
    if (width <= 0 || width > kMaxPictureSide) return false;
    if (height == 0 || height < -kMaxPictureSide || height > kMaxPictureSide) return false;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
        bitCount != 32) {
        return false;
    }
    if (compression == kCompressionBitFields) {
        if (bitCount != 16 && bitCount != 32) return false;
    } else if (compression != kCompressionPlain) {
        return false;
    }
    int64_t colours = coloursUsed;
    if (bitCount <= 8) {
        int64_t most = int64_t(1) << bitCount;
        if (colours == 0) colours = most;
        if (colours > most) return false;
    } else if (colours > 256) {
        return false;
    }
    // The three colour masks of a bit-field bitmap follow a 40-byte header;
    // larger headers carry them inside.
    int64_t tableOffset = headerSize;
    if (compression == kCompressionBitFields && headerSize == static_cast<uint32_t>(kInfoHeaderSize)) {
        tableOffset += 12;
    }
    int64_t pixelOffset = tableOffset + colours * 4;
    int64_t stride = (static_cast<int64_t>(width) * bitCount + 31) / 32 * 4;
    int64_t rows = height < 0 ? -static_cast<int64_t>(height) : height;
    if (pixelOffset + stride * rows > length) return false;
    info.headerSize = static_cast<int32_t>(headerSize);
    info.width = width;
    info.height = static_cast<int32_t>(rows);
    info.topDown = height < 0;
    info.bitCount = bitCount;
    info.compression = compression;
    info.colourCount = static_cast<int32_t>(colours);
    info.colourTableOffset = static_cast<int32_t>(tableOffset);
    info.pixelOffset = static_cast<int32_t>(pixelOffset);
    info.stride = static_cast<int32_t>(stride);
    return true;
}

bool TransparencyUsable(const PackedDibInfo& info, int32_t transparentIndex) {
    return info.bitCount >= 1 && info.bitCount <= 8 && transparentIndex >= 0 &&
           transparentIndex <= 255 && transparentIndex < info.colourCount;
}

int32_t MaskStride(int32_t width) { return (width + 31) / 32 * 4; }

String BuildTransparencyMask(const String& dib, const PackedDibInfo& info,
                             int32_t transparentIndex) {
    String mask;
    if (!TransparencyUsable(info, transparentIndex)) return mask;
    int32_t maskStride = MaskStride(info.width);
    char* out = mask.SetLength(maskStride * info.height);
    memset(out, 0, static_cast<size_t>(maskStride) * info.height);
    const unsigned char* pixels =
        reinterpret_cast<const unsigned char*>(dib.Data()) + info.pixelOffset;
    int32_t bits = info.bitCount;
    int32_t perByte = 8 / bits;
    unsigned valueMask = (1u << bits) - 1;
    for (int32_t y = 0; y < info.height; ++y) {
        const unsigned char* row = pixels + static_cast<int64_t>(y) * info.stride;
        unsigned char* maskRow = reinterpret_cast<unsigned char*>(out) + static_cast<int64_t>(y) * maskStride;
        for (int32_t x = 0; x < info.width; ++x) {
            // The leftmost pixel sits in the highest bits of its byte.
            int32_t shift = (perByte - 1 - x % perByte) * bits;
            unsigned value = (row[x / perByte] >> shift) & valueMask;
            if (static_cast<int32_t>(value) == transparentIndex) {
                maskRow[x / 8] |= static_cast<unsigned char>(0x80u >> (x % 8));
            }
        }
    }
    return mask;
}

String DibWithBlackEntry(const String& dib, const PackedDibInfo& info, int32_t index) {
    String copy(dib);
    if (index < 0 || index >= info.colourCount) return copy;
    int32_t offset = info.colourTableOffset + index * 4;
    copy.Fill(offset, 4, '\0');
    return copy;
}
