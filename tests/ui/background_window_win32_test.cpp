// The background window in this process: its class and rectangle, and what
// it shows, read back from its own pixels (gradient, picture with a
// transparent colour, title and second line); the drawing pieces on a
// memory bitmap (colour bands, damaged and deep pictures, tiles, no title).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "png_writer.h"
#include "uidriver.h"
#include "tests/ui/background_fixture.h"
#include "ui/background_geometry.h"
#include "ui/background_paint_win32.h"
#include "ui/background_window.h"
#include "ui/ui_session.h"

namespace {

const COLORREF kTop = RGB(0, 0, 160);
const COLORREF kBottom = RGB(0, 160, 0);
const COLORREF kTitle = RGB(255, 255, 0);
const COLORREF kSecond = RGB(0, 255, 255);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kWhite = RGB(255, 255, 255);

// A 32-bit top-down bitmap selected into a memory context.
class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height) {
        dc_ = CreateCompatibleDC(nullptr);
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = width;
        bi.bmiHeader.biHeight = -height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        bitmap_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_),
                                   nullptr, 0);
        old_ = SelectObject(dc_, bitmap_);
    }
    ~Canvas() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    bool Ready() const { return bits_ != nullptr; }
    HDC Dc() const { return dc_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    RECT Rect() const { return RECT{0, 0, width_, height_}; }
    COLORREF At(int x, int y) const {
        GdiFlush();
        uint32_t v = bits_[static_cast<size_t>(y) * width_ + x];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    void Fill(COLORREF colour) {
        HBRUSH brush = CreateSolidBrush(colour);
        RECT r = Rect();
        FillRect(dc_, &r, brush);
        DeleteObject(brush);
    }
    bool SavePng(const std::string& path) const {
        std::vector<uint8_t> rgb;
        rgb.reserve(static_cast<size_t>(width_) * height_ * 3);
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                COLORREF c = At(x, y);
                rgb.push_back(GetRValue(c));
                rgb.push_back(GetGValue(c));
                rgb.push_back(GetBValue(c));
            }
        }
        return uidriver::WritePng(path, width_, height_, rgb);
    }

private:
    int width_;
    int height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    uint32_t* bits_ = nullptr;
};

bool Near(COLORREF a, COLORREF b, int tolerance) {
    return abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
           abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

std::string Hex(COLORREF c) {
    char text[16];
    snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

COLORREF GradientAt(int y, int height) {
    return BandColour(kTop, kBottom, y, height);
}

void PumpMessages(int milliseconds) {
    DWORD end = GetTickCount() + milliseconds;
    do {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        Sleep(10);
    } while (static_cast<int>(end - GetTickCount()) > 0);
}

std::string BuildTreeFile(const char* name) {
    std::string path = std::string("Z:") + OST_BINARY_DIR + "/" + name;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

// A 4 by 4 picture: top left red, top right the transparent index 2
// (magenta in the table), bottom half white.
String QuadrantPicture() {
    TestDib dib;
    dib.width = 4;
    dib.height = 4;
    dib.colours = {0xFF0000, 0xFFFFFF, 0xFF00FF};
    dib.pixels = {0, 0, 2, 2, 0, 0, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1};
    return BuildPackedDib(dib);
}

class BackgroundWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = TheBackgroundSettings();
        savedInstance_ = TheUiSession().instance;
        TheUiSession().instance = GetModuleHandleA(nullptr);
        BackgroundSettings& s = TheBackgroundSettings();
        s = BackgroundSettings();
        s.hasTopColour = true;
        s.topColour = kTop;
        s.bottomColour = kBottom;
        s.titleColour = kTitle;
        s.titleShadow = 2;
        s.titlePosition = 2;
        s.displayTitle = "WWWWWW";
        s.secondLinePresent = true;
        s.secondLineText = "Second line";
        s.secondLineColour = kSecond;
        s.picture = QuadrantPicture();
        s.transparentIndex = 2;
        s.pictureSize = 40;
        s.stretchMode = kStretchAspect;
        s.taskbarText = "Background test";
        s.fullScreen = false;
    }
    void TearDown() override {
        DestroyBackgroundWindow();
        TheBackgroundSettings() = saved_;
        TheUiSession().instance = savedInstance_;
    }

    BackgroundSettings saved_;
    void* savedInstance_ = nullptr;
};

TEST_F(BackgroundWindowTest, CoversTheWorkAreaAndShowsEverything) {
    HWND window = static_cast<HWND>(CreateBackgroundWindow(GetModuleHandleA(nullptr)));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(TheUiSession().backgroundWindow, window);
    EXPECT_EQ(CreateBackgroundWindow(GetModuleHandleA(nullptr)), window);  // only once
    PumpMessages(300);

    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    EXPECT_STREQ(className, L"OSEA Window Class");
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(GetWindowLongA(window, GWL_STYLE) & (WS_POPUP | WS_CAPTION), WS_POPUP);
    RECT work;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    RECT placed;
    GetWindowRect(window, &placed);
    EXPECT_TRUE(EqualRect(&placed, &work)) << placed.left << "," << placed.top << ","
                                           << placed.right << "," << placed.bottom;

    RECT client;
    GetClientRect(window, &client);
    Canvas shot(client.right, client.bottom);
    ASSERT_TRUE(shot.Ready());
    ASSERT_TRUE(PrintWindow(window, shot.Dc(), 0));
    std::string png = BuildTreeFile("background_window.png");
    EXPECT_TRUE(shot.SavePng(png)) << png;
    // What the display shows too (the window's own painting, not the print).
    UpdateWindow(window);
    std::string screen = BuildTreeFile("background_screen.png");
    EXPECT_TRUE(uidriver::SaveScreenshot(screen)) << screen;
    const int w = shot.Width();
    const int h = shot.Height();

    // The gradient at the right edge, clear of the titles and the picture.
    EXPECT_PRED3(Near, shot.At(w - 2, 1), GradientAt(1, h), 6) << Hex(shot.At(w - 2, 1));
    EXPECT_PRED3(Near, shot.At(w - 2, h - 2), GradientAt(h - 2, h), 6) << Hex(shot.At(w - 2, h - 2));
    EXPECT_PRED3(Near, shot.At(w - 2, h / 2), GradientAt(h / 2, h), 6) << Hex(shot.At(w - 2, h / 2));

    // The picture's quadrants; the transparent one shows the gradient.
    BackgroundRect fit = FitPicture(MakeBackgroundRect(0, 0, w, h), 4, 4, 40, kStretchAspect);
    int left = fit.left + fit.Width() / 4, right = fit.left + fit.Width() * 3 / 4;
    int upper = fit.top + fit.Height() / 4, lower = fit.top + fit.Height() * 3 / 4;
    EXPECT_PRED3(Near, shot.At(left, upper), kRed, 0) << Hex(shot.At(left, upper));
    EXPECT_PRED3(Near, shot.At(left, lower), kWhite, 0) << Hex(shot.At(left, lower));
    EXPECT_PRED3(Near, shot.At(right, lower), kWhite, 0) << Hex(shot.At(right, lower));
    EXPECT_PRED3(Near, shot.At(right, upper), GradientAt(upper, h), 6) << Hex(shot.At(right, upper));
    // Just outside the picture: the gradient again.
    EXPECT_PRED3(Near, shot.At(fit.left - 2, upper), GradientAt(upper, h), 6);

    // Title pixels (and their black shadow) in the top band, centred; the
    // second line at the top left in its own colour.
    int titleMin = w, titleMax = -1, titleCount = 0, shadowCount = 0, secondCount = 0;
    for (int y = 0; y < h / 8; ++y) {
        for (int x = 0; x < w; ++x) {
            COLORREF c = shot.At(x, y);
            if (Near(c, kTitle, 8)) {
                ++titleCount;
                titleMin = x < titleMin ? x : titleMin;
                titleMax = x > titleMax ? x : titleMax;
            } else if (Near(c, RGB(0, 0, 0), 8)) {
                ++shadowCount;
            } else if (Near(c, kSecond, 8) && x < w / 3) {
                ++secondCount;
            }
        }
    }
    EXPECT_GT(titleCount, 200);
    EXPECT_GT(shadowCount, 50);
    EXPECT_GT(secondCount, 50);
    EXPECT_GT(titleMin, w / 4);
    EXPECT_LT(titleMax, w * 3 / 4);
    EXPECT_NEAR((titleMin + titleMax) / 2, w / 2, 12);

    // A new default title shows when the display title is empty.
    TheBackgroundSettings().displayTitle.Clear();
    SetBackgroundDefaultTitle("A default title far wider than the first");
    EXPECT_STREQ(TheBackgroundSettings().defaultTitle.Text(), "A default title far wider than the first");
    PumpMessages(100);
    Canvas again(w, h);
    ASSERT_TRUE(PrintWindow(window, again.Dc(), 0));
    int newMin = w, newMax = -1;
    for (int y = 0; y < h / 8; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!Near(again.At(x, y), kTitle, 8)) continue;
            newMin = x < newMin ? x : newMin;
            newMax = x > newMax ? x : newMax;
        }
    }
    EXPECT_LT(newMin, titleMin);
    EXPECT_GT(newMax, titleMax);

    DestroyBackgroundWindow();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(TheUiSession().backgroundWindow, nullptr);
}

TEST_F(BackgroundWindowTest, FullScreenIsMaximised) {
    TheBackgroundSettings().fullScreen = true;
    HWND window = static_cast<HWND>(CreateBackgroundWindow(GetModuleHandleA(nullptr)));
    ASSERT_NE(window, nullptr);
    PumpMessages(200);
    EXPECT_TRUE(IsZoomed(window));
    RECT placed;
    GetWindowRect(window, &placed);
    EXPECT_LE(placed.left, 0);
    EXPECT_LE(placed.top, 0);
    EXPECT_GE(placed.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_GE(placed.bottom, GetSystemMetrics(SM_CYSCREEN));
    DestroyBackgroundWindow();
    EXPECT_FALSE(IsWindow(window));
}

TEST(BackgroundDrawing, BandsAndGradientRunFromTopToBottom) {
    Canvas canvas(20, 448);  // band height 2, 224 bands
    ASSERT_TRUE(canvas.Ready());
    FillColourBands(canvas.Dc(), canvas.Rect(), kTop, kBottom);
    EXPECT_EQ(canvas.At(5, 0), kTop);
    EXPECT_EQ(canvas.At(5, 1), kTop);
    EXPECT_EQ(canvas.At(5, 447), kBottom);
    EXPECT_EQ(canvas.At(19, 200), BandColour(kTop, kBottom, 100, 224));
    EXPECT_EQ(canvas.At(0, 201), canvas.At(0, 200));
    EXPECT_NE(canvas.At(0, 202), canvas.At(0, 200));

    canvas.Fill(kWhite);
    ASSERT_TRUE(FillGradient(canvas.Dc(), canvas.Rect(), kTop, kBottom));
    EXPECT_PRED3(Near, canvas.At(5, 0), kTop, 2);
    EXPECT_PRED3(Near, canvas.At(5, 447), kBottom, 2);
    EXPECT_PRED3(Near, canvas.At(5, 224), GradientAt(224, 448), 4);
}

TEST(BackgroundDrawing, PicturesThatCannotBeDrawnAsAskedDegrade) {
    Canvas canvas(10, 6);
    ASSERT_TRUE(canvas.Ready());
    BackgroundSettings s;
    s.pictureSize = 100;
    s.stretchMode = kStretchFill;

    // A header claiming more rows than the buffer holds: nothing is drawn.
    s.picture = QuadrantPicture();
    s.picture.StrictCharAt(8)[0] = 100;
    canvas.Fill(kTop);
    DrawBackgroundPicture(canvas.Dc(), canvas.Rect(), s);
    EXPECT_EQ(canvas.At(0, 0), kTop);
    EXPECT_EQ(canvas.At(9, 5), kTop);

    // 24 bits with a transparent index: drawn opaque.
    TestDib deep;
    deep.bitCount = 24;
    deep.width = 2;
    deep.height = 1;
    deep.pixels = {0xFF00FF, 0x00FF00};
    s.picture = BuildPackedDib(deep);
    s.transparentIndex = 0;
    DrawBackgroundPicture(canvas.Dc(), canvas.Rect(), s);
    EXPECT_EQ(canvas.At(1, 3), RGB(255, 0, 255));
    EXPECT_EQ(canvas.At(8, 3), RGB(0, 255, 0));

    // Size 0 hides the picture.
    canvas.Fill(kTop);
    s.pictureSize = 0;
    DrawBackgroundPicture(canvas.Dc(), canvas.Rect(), s);
    EXPECT_EQ(canvas.At(1, 3), kTop);

    // Tiles at the picture's own size from the top left, the last ones cut.
    TestDib tile;
    tile.width = 3;
    tile.height = 2;
    tile.colours = {0xFF0000, 0xFFFFFF};
    tile.pixels = {0, 1, 1, 1, 1, 1};
    s.picture = BuildPackedDib(tile);
    s.transparentIndex = -1;
    s.pictureSize = 10;
    s.stretchMode = kStretchTile;
    DrawBackgroundPicture(canvas.Dc(), canvas.Rect(), s);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 10; ++x) {
            COLORREF expected = (x % 3 == 0 && y % 2 == 0) ? kRed : kWhite;
            EXPECT_EQ(canvas.At(x, y), expected) << x << "," << y;
        }
    }
}

TEST(BackgroundDrawing, TransparentPixelsKeepTheBackgroundForEachNewPicture) {
    Canvas canvas(8, 4);
    ASSERT_TRUE(canvas.Ready());
    BackgroundSettings s;
    s.pictureSize = 100;
    s.stretchMode = kStretchFill;
    s.transparentIndex = 2;
    TestDib dib;
    dib.width = 2;
    dib.height = 1;
    dib.pixels = {0, 2};
    const uint32_t firstColours[] = {0xFF0000, 0xFFFFFF};  // 0x00RRGGBB: red, then white
    const COLORREF shown[] = {kRed, kWhite};
    for (int i = 0; i < 2; ++i) {
        dib.colours = {firstColours[i], 0x000000, 0xFF00FF};
        s.picture = BuildPackedDib(dib);  // same length each time
        canvas.Fill(kTop);
        DrawBackgroundPicture(canvas.Dc(), canvas.Rect(), s);
        EXPECT_EQ(canvas.At(1, 1), shown[i]) << i;
        EXPECT_EQ(canvas.At(6, 2), kTop) << i;
    }
}

TEST(BackgroundDrawing, TitlePositionZeroDrawsNothing) {
    Canvas canvas(200, 60);
    ASSERT_TRUE(canvas.Ready());
    canvas.Fill(kTop);
    BackgroundSettings s;
    s.titlePosition = 0;
    s.displayTitle = "Not drawn";
    s.titleColour = kTitle;
    PaintBackgroundTitles(canvas.Dc(), canvas.Rect(), s);
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 200; ++x) ASSERT_EQ(canvas.At(x, y), kTop) << x << "," << y;
    }
    // The default title stands in for an empty display title.
    s.titlePosition = 1;
    s.displayTitle.Clear();
    s.defaultTitle = "Default";
    PaintBackgroundTitles(canvas.Dc(), canvas.Rect(), s);
    int titlePixels = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 200; ++x) titlePixels += canvas.At(x, y) == kTitle ? 1 : 0;
    }
    EXPECT_GT(titlePixels, 20);
}

}  // namespace
