// The background's fill and picture.
#include "ui/background_paint_win32.h"

#include "ui/background_geometry.h"
#include "ui/ui_texts.h"

namespace {

typedef BOOL(WINAPI* GradientFillFunction)(HDC, PTRIVERTEX, ULONG, PVOID, ULONG, ULONG);

GradientFillFunction GradientFunction() {
    static bool looked = false;
    static GradientFillFunction function = nullptr;
    if (!looked) {
        looked = true;
        HMODULE library = LoadLibraryA(kGradientLibrary);
        if (library) {
            function = reinterpret_cast<GradientFillFunction>(
                reinterpret_cast<void*>(GetProcAddress(library, kGradientFunction)));
        }
    }
    return function;
}

void SetVertex(TRIVERTEX& vertex, LONG x, LONG y, uint32_t colour) {
    vertex.x = x;
    vertex.y = y;
    vertex.Red = static_cast<COLOR16>((colour & 0xFF) << 8);
    vertex.Green = static_cast<COLOR16>(((colour >> 8) & 0xFF) << 8);
    vertex.Blue = static_cast<COLOR16>(((colour >> 16) & 0xFF) << 8);
    vertex.Alpha = 0;
}

void FillPlain(HDC dc, const RECT& area, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    if (!brush) return;
    FillRect(dc, &area, brush);
    DeleteObject(brush);
}

BackgroundRect ToBackgroundRect(const RECT& r) {
    return MakeBackgroundRect(r.left, r.top, r.right, r.bottom);
}

// The transparency pieces of one picture, made at its first drawing: the
// one-bit mask and the copy whose transparent entry is black. They belong
// to the picture (its buffer, length and sum) and the index they were made
// for, so a picture set anew gets pieces of its own.
struct TransparencyCache {
    const char* picture = nullptr;
    int32_t length = 0;
    uint32_t sum = 0;
    int32_t index = -1;
    String mask;
    String blackened;
};

TransparencyCache& TheTransparencyCache() {
    static TransparencyCache cache;
    return cache;
}

const TransparencyCache& TransparencyFor(const BackgroundSettings& settings,
                                         const PackedDibInfo& info) {
    TransparencyCache& cache = TheTransparencyCache();
    uint32_t sum = settings.picture.Sum();
    if (cache.picture != settings.picture.Data() || cache.length != settings.picture.Length() ||
        cache.sum != sum || cache.index != settings.transparentIndex) {
        cache.picture = settings.picture.Data();
        cache.length = settings.picture.Length();
        cache.sum = sum;
        cache.index = settings.transparentIndex;
        cache.mask = BuildTransparencyMask(settings.picture, info, settings.transparentIndex);
        cache.blackened = DibWithBlackEntry(settings.picture, info, settings.transparentIndex);
    }
    return cache;
}

struct MaskHeader {
    BITMAPINFOHEADER header;
    RGBQUAD colours[2];
};

// Draws a checked bitmap into one destination rectangle, the transparent
// pixels (when usable) letting the destination show through.
void DrawPictureInto(HDC dc, const RECT& target, const BackgroundSettings& settings,
                     const PackedDibInfo& info, bool transparent) {
    int x = target.left;
    int y = target.top;
    int w = target.right - target.left;
    int h = target.bottom - target.top;
    if (w <= 0 || h <= 0) return;
    if (!transparent) {
        const String& dib = settings.picture;
        StretchDIBits(dc, x, y, w, h, 0, 0, info.width, info.height, dib.Data() + info.pixelOffset,
                      reinterpret_cast<const BITMAPINFO*>(dib.Data()), DIB_RGB_COLORS, SRCCOPY);
        return;
    }
    const TransparencyCache& cache = TransparencyFor(settings, info);
    MaskHeader mask = {};
    mask.header.biSize = sizeof mask.header;
    mask.header.biWidth = info.width;
    mask.header.biHeight = info.topDown ? -info.height : info.height;
    mask.header.biPlanes = 1;
    mask.header.biBitCount = 1;
    mask.header.biCompression = BI_RGB;
    mask.colours[1].rgbBlue = mask.colours[1].rgbGreen = mask.colours[1].rgbRed = 0xFF;
    // AND with the mask keeps the destination under transparent pixels and
    // clears it elsewhere; OR with the picture (its transparent entry black)
    // then puts the picture's own pixels into the cleared places.
    StretchDIBits(dc, x, y, w, h, 0, 0, info.width, info.height, cache.mask.Data(),
                  reinterpret_cast<const BITMAPINFO*>(&mask), DIB_RGB_COLORS, SRCAND);
    StretchDIBits(dc, x, y, w, h, 0, 0, info.width, info.height,
                  cache.blackened.Data() + info.pixelOffset,
                  reinterpret_cast<const BITMAPINFO*>(cache.blackened.Data()), DIB_RGB_COLORS,
                  SRCPAINT);
}

}  // namespace

bool FillGradient(HDC dc, const RECT& client, uint32_t top, uint32_t bottom) {
    GradientFillFunction gradientFill = GradientFunction();
    if (!gradientFill) return false;
    TRIVERTEX vertices[2];
    SetVertex(vertices[0], client.left, client.top, top);
    SetVertex(vertices[1], client.right, client.bottom, bottom);
    GRADIENT_RECT rect = {0, 1};
    return gradientFill(dc, vertices, 2, &rect, 1, GRADIENT_FILL_RECT_V) != FALSE;
}

void FillColourBands(HDC dc, const RECT& client, uint32_t top, uint32_t bottom) {
    int32_t height = client.bottom - client.top;
    int32_t band = BandHeight(height);
    int32_t count = BandCount(height);
    for (int32_t i = 0; i < count; ++i) {
        RECT area = client;
        area.top = client.top + i * band;
        area.bottom = area.top + band < client.bottom ? area.top + band : client.bottom;
        FillPlain(dc, area, BandColour(top, bottom, i, count));
    }
}

void DrawBackgroundPicture(HDC dc, const RECT& client, const BackgroundSettings& settings) {
    if (settings.picture.IsEmpty() || settings.pictureSize <= 0) return;
    PackedDibInfo info;
    if (!ReadPackedDib(settings.picture, info)) return;
    bool transparent = TransparencyUsable(info, settings.transparentIndex);
    int oldMode = SetStretchBltMode(dc, COLORONCOLOR);
    BackgroundRect area = ToBackgroundRect(client);
    if (settings.stretchMode == kStretchTile) {
        int32_t columns = 0;
        int32_t rows = 0;
        TileCounts(area, info.width, info.height, columns, rows);
        for (int32_t row = 0; row < rows; ++row) {
            for (int32_t column = 0; column < columns; ++column) {
                RECT tile;
                tile.left = client.left + column * info.width;
                tile.top = client.top + row * info.height;
                tile.right = tile.left + info.width;
                tile.bottom = tile.top + info.height;
                DrawPictureInto(dc, tile, settings, info, transparent);
            }
        }
    } else {
        BackgroundRect fit = FitPicture(area, info.width, info.height, settings.pictureSize,
                                        settings.stretchMode);
        RECT target = {fit.left, fit.top, fit.right, fit.bottom};
        DrawPictureInto(dc, target, settings, info, transparent);
    }
    if (oldMode) SetStretchBltMode(dc, oldMode);
}

void EraseBackground(HDC dc, const RECT& client, const BackgroundSettings& settings) {
    // Without a top colour (nothing has set one) the system's window colour
    // fills the area.
    uint32_t top = settings.hasTopColour ? settings.topColour : GetSysColor(COLOR_WINDOW);
    if (!settings.hasTopColour || settings.plainColour) {
        FillPlain(dc, client, top);
    } else if (!FillGradient(dc, client, top, settings.bottomColour)) {
        FillColourBands(dc, client, top, settings.bottomColour);
    }
    DrawBackgroundPicture(dc, client, settings);
}
