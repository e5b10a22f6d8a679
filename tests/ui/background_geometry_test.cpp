// The background window's arithmetic, its settings from a script, and the
// reading of its picture (files and packed bitmaps, sound and damaged).
#include <gtest/gtest.h>

#include "archive/product_flags.h"
#include "core/nr_file.h"
#include "tests/ui/background_fixture.h"
#include "ui/background_geometry.h"
#include "ui/background_window.h"

// Rectangles in failure messages (found by argument lookup, so beside the type).
inline void PrintTo(const BackgroundRect& r, std::ostream* os) {
    *os << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

namespace {

BackgroundRect R(int32_t l, int32_t t, int32_t r, int32_t b) { return MakeBackgroundRect(l, t, r, b); }

struct FitCase {
    const char* name;
    BackgroundRect client;
    int32_t pictureWidth, pictureHeight, size, mode;
    BackgroundRect expected;
};

TEST(BackgroundGeometry, PictureFitsEachStretchMode) {
    const FitCase cases[] = {
        {"multiple: 2x of 100x100 in 350x250", R(0, 0, 350, 250), 100, 100, 100, 2, R(75, 25, 275, 225)},
        {"multiple at half size: 1x centred", R(0, 0, 350, 250), 100, 100, 50, 2, R(124, 74, 224, 174)},
        {"multiple: too large keeps aspect", R(0, 0, 350, 250), 500, 100, 100, 2, R(0, 90, 350, 160)},
        {"fill at 50% is the central half", R(0, 0, 400, 300), 10, 30, 50, 0, R(100, 75, 300, 225)},
        {"fill at 100% is the client", R(0, 0, 400, 300), 10, 30, 100, 0, R(0, 0, 400, 300)},
        {"unknown mode stretches", R(0, 0, 400, 300), 10, 30, 50, 7, R(100, 75, 300, 225)},
        {"aspect: wide picture uses full width", R(0, 0, 400, 300), 100, 50, 100, 1, R(0, 50, 400, 250)},
        {"aspect: tall picture uses full height", R(0, 0, 400, 300), 50, 100, 100, 1, R(125, 0, 275, 300)},
        {"aspect: same proportions fill", R(0, 0, 400, 300), 4, 3, 100, 1, R(0, 0, 400, 300)},
        {"size above 100 is 100", R(0, 0, 400, 300), 10, 30, 250, 0, R(0, 0, 400, 300)},
        {"size 0 is an empty area", R(0, 0, 400, 300), 10, 30, 0, 0, R(200, 150, 200, 150)},
    };
    for (const FitCase& c : cases) {
        EXPECT_EQ(FitPicture(c.client, c.pictureWidth, c.pictureHeight, c.size, c.mode), c.expected)
            << c.name;
    }
}

TEST(BackgroundGeometry, TileCountsRoundUp) {
    struct Case { int32_t w, h, pw, ph, columns, rows; } cases[] = {
        {350, 250, 100, 100, 4, 3}, {300, 200, 100, 100, 3, 2}, {301, 201, 100, 100, 4, 3},
        {50, 50, 100, 100, 1, 1},   {7, 5, 1, 1, 7, 5},         {0, 0, 10, 10, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t columns = -1, rows = -1;
        TileCounts(R(0, 0, c.w, c.h), c.pw, c.ph, columns, rows);
        EXPECT_EQ(columns, c.columns) << c.w << "x" << c.h;
        EXPECT_EQ(rows, c.rows) << c.w << "x" << c.h;
    }
}

TEST(BackgroundGeometry, BandsStepFromTopToBottomColour) {
    struct Case { int32_t height, band, count; } cases[] = {
        {0, 1, 0}, {100, 1, 100}, {447, 1, 447}, {448, 2, 224}, {449, 2, 225}, {768, 3, 256},
        {5000, 3, 1667},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BandHeight(c.height), c.band) << c.height;
        EXPECT_EQ(BandCount(c.height), c.count) << c.height;
    }
    // Red (the low byte) rises, blue falls, green stays; the ends are exact.
    const uint32_t top = 0xFF2000u, bottom = 0x0020FFu;
    EXPECT_EQ(BandColour(top, bottom, 0, 5), top);
    EXPECT_EQ(BandColour(top, bottom, 4, 5), bottom);
    EXPECT_EQ(BandColour(top, bottom, 2, 5), 0x80207Fu);
    EXPECT_EQ(BandColour(top, bottom, 1, 5), 0xC0203Fu);
    EXPECT_EQ(BandColour(top, bottom, 0, 1), top);
}

TEST(BackgroundGeometry, TitleBoxAndAlignmentByPosition) {
    // 800x600: horizontal margin 4, vertical margin 1; text 40 high, shadow 2.
    const BackgroundRect client = R(0, 0, 800, 600);
    struct Case { int32_t position, alignment; bool bottom; } cases[] = {
        {0, kAlignLeft, false},  {1, kAlignLeft, false},  {2, kAlignCentre, false},
        {3, kAlignRight, false}, {4, kAlignLeft, true},   {5, kAlignCentre, true},
        {6, kAlignRight, true},  {7, kAlignLeft, false},  {-1, kAlignLeft, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TitleAlignment(c.position), c.alignment) << c.position;
        EXPECT_EQ(TitleAtBottom(c.position), c.bottom) << c.position;
        int32_t top = c.bottom ? 600 - 40 - 1 - 2 : 1;
        EXPECT_EQ(TitleTextBox(client, c.position, 40, 2), R(4, top, 792, top + 40)) << c.position;
    }
    EXPECT_EQ(TitleHorizontalMargin(R(0, 0, 399, 10)), 1);
    EXPECT_EQ(TitleVerticalMargin(R(0, 0, 10, 1199)), 2);
    EXPECT_EQ(FontHeightForPoints(96, 26), 34);
    EXPECT_EQ(FontHeightForPoints(120, 26 * 1.5), 65);
    EXPECT_EQ(FontHeightForPoints(96, 6), 8);
}

struct Measurer {
    int32_t perPoint;
    int calls = 0;
    static int32_t Width(void* context, double points) {
        Measurer& m = *static_cast<Measurer*>(context);
        ++m.calls;
        return static_cast<int32_t>(points * m.perPoint);
    }
};

TEST(BackgroundGeometry, TitleShrinksOnePointAtATimeDownToSix) {
    // Client right edge 400, margin 2, shadow 1: a width below 397 fits.
    const BackgroundRect client = R(0, 0, 400, 300);
    Measurer fits{10};
    EXPECT_EQ(FitTitlePoints(26, client, 1, Measurer::Width, &fits), 26);
    EXPECT_EQ(fits.calls, 1);
    Measurer shrinks{10};
    EXPECT_EQ(FitTitlePoints(60, client, 1, Measurer::Width, &shrinks), 39);  // 393 < 397
    EXPECT_EQ(shrinks.calls, 60 - 39 + 1);
    Measurer tooWide{1000};
    EXPECT_EQ(FitTitlePoints(26, client, 1, Measurer::Width, &tooWide), 6);
    EXPECT_EQ(tooWide.calls, 26 - 7 + 1);  // 6 points is taken unmeasured
    Measurer small{1000};
    EXPECT_EQ(FitTitlePoints(5, client, 1, Measurer::Width, &small), 5);
    EXPECT_EQ(small.calls, 0);
    Measurer exact{10};  // 395 + 2 + 3 = 400: not less than the edge
    EXPECT_DOUBLE_EQ(FitTitlePoints(39.5, client, 3, Measurer::Width, &exact), 38.5);
}

TEST(BackgroundGeometry, FaceListIsTrimmedAndSkipsEmptyNames) {
    struct Case { const char* text; std::vector<const char*> names; } cases[] = {
        {"Cambria Bold Italic, Times New Roman Bold Italic", {"Cambria Bold Italic", "Times New Roman Bold Italic"}},
        {" Arial ", {"Arial"}},
        {"A,,\t B \r\n, ", {"A", "B"}},
        {"", {}},
        {" , ", {}},
    };
    for (const Case& c : cases) {
        Vector<String> names = ParseFaceList(String(c.text));
        ASSERT_EQ(names.Count(), static_cast<int32_t>(c.names.size())) << c.text;
        for (size_t i = 0; i < c.names.size(); ++i) EXPECT_STREQ(names[int32_t(i)].Text(), c.names[i]);
    }
}

TestDib EightBitPicture() {
    TestDib dib;
    dib.width = 3;
    dib.height = 2;
    dib.colours = {0xFF0000, 0x00FF00, 0x0000FF};
    dib.pixels = {0, 1, 2, 2, 1, 0};
    return dib;
}

TEST(BackgroundPicture, SoundBitmapsAreRead) {
    struct Case { const char* name; TestDib dib; int32_t colours, pixelOffset, stride; } cases[] = {
        {"8 bits, full table", EightBitPicture(), 256, 40 + 1024, 4},
        {"4 bits, 16 colours", [] { TestDib d; d.bitCount = 4; d.width = 9; return d; }(), 16, 40 + 64, 8},
        {"1 bit, 2 used", [] { TestDib d; d.bitCount = 1; d.coloursUsed = 2; d.width = 33; return d; }(), 2, 48, 8},
        {"24 bits top-down", [] { TestDib d; d.bitCount = 24; d.height = -3; return d; }(), 0, 40, 12},
        {"32 bit fields", [] { TestDib d; d.bitCount = 32; d.compression = 3; return d; }(), 0, 52, 16},
        {"16 bits, V5 header", [] { TestDib d; d.bitCount = 16; d.headerSize = 124; return d; }(), 0, 124, 8},
    };
    for (const Case& c : cases) {
        String bytes = BuildPackedDib(c.dib);
        PackedDibInfo info;
        ASSERT_TRUE(ReadPackedDib(bytes, info)) << c.name;
        EXPECT_EQ(info.width, c.dib.width) << c.name;
        EXPECT_EQ(info.height, c.dib.height < 0 ? -c.dib.height : c.dib.height) << c.name;
        EXPECT_EQ(info.topDown, c.dib.height < 0) << c.name;
        EXPECT_EQ(info.colourCount, c.colours) << c.name;
        EXPECT_EQ(info.pixelOffset, c.pixelOffset) << c.name;
        EXPECT_EQ(info.stride, c.stride) << c.name;
        // One byte short of the last row is refused.
        bytes.EraseLast(1);
        EXPECT_FALSE(ReadPackedDib(bytes, info)) << c.name << " truncated";
    }
}

TEST(BackgroundPicture, DamagedHeadersAreRefused) {
    struct Case { const char* name; TestDib dib; } cases[] = {
        {"width 0", [] { TestDib d; d.width = 0; return d; }()},
        {"negative width", [] { TestDib d; d.width = -4; return d; }()},
        {"height 0", [] { TestDib d; d.height = 0; return d; }()},
        {"huge width", [] { TestDib d; d.width = 0x7FFFFFFF; return d; }()},
        {"huge top-down height", [] { TestDib d; d.height = -0x7FFFFFFF; return d; }()},
        {"two planes", [] { TestDib d; d.planes = 2; return d; }()},
        {"7 bits", [] { TestDib d; d.bitCount = 7; return d; }()},
        {"run-length", [] { TestDib d; d.compression = 1; return d; }()},
        {"bit fields on 24 bits", [] { TestDib d; d.bitCount = 24; d.compression = 3; return d; }()},
        {"300 colours on 8 bits", [] { TestDib d; d.coloursUsed = 300; return d; }()},
        {"core header", [] { TestDib d; d.headerSize = 12; return d; }()},
    };
    for (const Case& c : cases) {
        PackedDibInfo info;
        EXPECT_FALSE(ReadPackedDib(BuildPackedDib(c.dib), info)) << c.name;
    }
    PackedDibInfo info;
    EXPECT_FALSE(ReadPackedDib(String(), info));
    EXPECT_FALSE(ReadPackedDib(BuildPackedDib(EightBitPicture()).Substring(0, 39), info));
    String headerTooLong = BuildPackedDib(EightBitPicture());
    headerTooLong.StrictCharAt(1)[0] = 0x40;  // header size 0x4028, beyond the buffer
    EXPECT_FALSE(ReadPackedDib(headerTooLong, info));
}

TEST(BackgroundPicture, TransparencyMaskMarksTheIndex) {
    PackedDibInfo info;
    String dib = BuildPackedDib(EightBitPicture());
    ASSERT_TRUE(ReadPackedDib(dib, info));
    EXPECT_TRUE(TransparencyUsable(info, 2));
    EXPECT_TRUE(TransparencyUsable(info, 255));
    EXPECT_FALSE(TransparencyUsable(info, 256));
    EXPECT_FALSE(TransparencyUsable(info, -1));

    // Stored bottom-up: row 0 of the mask is the picture's bottom row {2, 1, 0}.
    String mask = BuildTransparencyMask(dib, info, 2);
    ASSERT_EQ(mask.Length(), MaskStride(3) * 2);
    EXPECT_EQ(static_cast<unsigned char>(mask.CharAt(0)), 0x80u);
    EXPECT_EQ(static_cast<unsigned char>(mask.CharAt(4)), 0x20u);

    TestDib four;
    four.bitCount = 4;
    four.width = 3;
    four.height = -1;
    four.pixels = {5, 1, 5};
    String fourBits = BuildPackedDib(four);
    ASSERT_TRUE(ReadPackedDib(fourBits, info));
    EXPECT_EQ(static_cast<unsigned char>(BuildTransparencyMask(fourBits, info, 5).CharAt(0)), 0xA0u);

    TestDib few = EightBitPicture();
    few.coloursUsed = 3;
    String fewColours = BuildPackedDib(few);
    ASSERT_TRUE(ReadPackedDib(fewColours, info));
    EXPECT_FALSE(TransparencyUsable(info, 3));  // no table entry to blacken
    EXPECT_TRUE(BuildTransparencyMask(fewColours, info, 3).IsEmpty());

    TestDib deep;
    deep.bitCount = 24;
    String deepBits = BuildPackedDib(deep);
    ASSERT_TRUE(ReadPackedDib(deepBits, info));
    EXPECT_FALSE(TransparencyUsable(info, 0));
}

TEST(BackgroundPicture, BlackenedCopyChangesOnlyTheEntry) {
    String dib = BuildPackedDib(EightBitPicture());
    PackedDibInfo info;
    ASSERT_TRUE(ReadPackedDib(dib, info));
    String black = DibWithBlackEntry(dib, info, 1);
    ASSERT_EQ(black.Length(), dib.Length());
    for (int32_t i = 0; i < dib.Length(); ++i) {
        bool inEntry = i >= 44 && i < 48;
        if (inEntry) {
            EXPECT_EQ(black.CharAt(i), 0) << i;
        } else {
            EXPECT_EQ(black.CharAt(i), dib.CharAt(i)) << i;
        }
    }
    EXPECT_NE(dib.CharAt(45), 0);  // green of entry 1 was set
}

TEST(BackgroundSettingsFromScript, DefaultsAndScriptValues) {
    BackgroundSettings defaults;
    EXPECT_EQ(defaults.titleColour, 0xFFFEF7u);
    EXPECT_EQ(defaults.secondLineColour, 0xFEFCECu);
    EXPECT_EQ(defaults.stretchMode, 2);
    EXPECT_EQ(defaults.titleShadow, 1);
    EXPECT_EQ(defaults.titlePosition, 0);
    EXPECT_EQ(defaults.pictureSize, 0);
    EXPECT_EQ(defaults.transparentIndex, -1);
    EXPECT_TRUE(defaults.fullScreen);
    EXPECT_FALSE(defaults.hasTopColour);
    EXPECT_DOUBLE_EQ(defaults.titleSize, 1.0);
    EXPECT_STREQ(defaults.titleFont.Text(), "Cambria Bold Italic, Times New Roman Bold Italic");
    EXPECT_STREQ(defaults.secondLineFont.Text(),
                 "Calibri Bold Italic, Verdana Bold Italic, Arial Bold Italic");

    InstallScript script;
    script.titleColour = 0x123456;
    script.topColour = 0x800000;
    script.bottomColour = 0x000080;
    script.titleShadow = 3;
    script.titlePosition = 5;
    script.titleFont = "Verdana";
    script.taskbarText = "Taskbar";
    script.displayTitle = "Shown";
    script.titleSize = 1.5;
    script.pictureFrame = 0;
    script.pictureSize = 40;
    script.stretchMode = 3;
    script.backgroundPicture = BuildPackedDib(EightBitPicture());
    script.transparentColour = 7;
    BackgroundSettings s;
    ApplyScriptBackgroundSettings(script, s);
    EXPECT_EQ(s.titleColour, 0x123456u);
    EXPECT_TRUE(s.hasTopColour);
    EXPECT_EQ(s.topColour, 0x800000u);
    EXPECT_EQ(s.bottomColour, 0x000080u);
    EXPECT_FALSE(s.plainColour);
    EXPECT_EQ(s.titleShadow, 3);
    EXPECT_EQ(s.titlePosition, 5);
    EXPECT_STREQ(s.titleFont.Text(), "Verdana");
    EXPECT_STREQ(s.taskbarText.Text(), "Taskbar");
    EXPECT_STREQ(s.displayTitle.Text(), "Shown");
    EXPECT_DOUBLE_EQ(s.titleSize, 1.5);
    EXPECT_EQ(s.pictureFrame, 0);
    EXPECT_EQ(s.pictureSize, 40);
    EXPECT_EQ(s.stretchMode, 3);
    EXPECT_TRUE(s.picture == script.backgroundPicture);
    EXPECT_EQ(s.transparentIndex, 7);
    EXPECT_FALSE(s.fullScreen);
    EXPECT_FALSE(s.secondLinePresent);
    EXPECT_EQ(s.secondLineColour, 0xFEFCECu);  // untouched without a second line
    EXPECT_STREQ(s.secondLineFont.Text(), defaults.secondLineFont.Text());

    // Equal colours: one plain fill. No picture: no transparent index.
    script.bottomColour = script.topColour;
    script.backgroundPicture.Clear();
    script.SetProductFlag(kFlagFullScreenBackground, true);
    script.secondLine = 1;
    script.secondLineText = "Second";
    script.secondLineColour = 0x00FF00;
    script.secondLineSize = 0.5;
    script.secondLineFont = "Tahoma";
    ApplyScriptBackgroundSettings(script, s);
    EXPECT_TRUE(s.plainColour);
    EXPECT_TRUE(s.picture.IsEmpty());
    EXPECT_EQ(s.transparentIndex, -1);
    EXPECT_TRUE(s.fullScreen);
    EXPECT_TRUE(s.secondLinePresent);
    EXPECT_STREQ(s.secondLineText.Text(), "Second");
    EXPECT_EQ(s.secondLineColour, 0x00FF00u);
    EXPECT_DOUBLE_EQ(s.secondLineSize, 0.5);
    EXPECT_STREQ(s.secondLineFont.Text(), "Tahoma");
}

TEST(BackgroundPictureFile, LoadsSoundFilesOnly) {
    BackgroundScratchFolder folder;
    String dib = BuildPackedDib(EightBitPicture());
    String good = BuildBmpFile(dib);
    ASSERT_EQ(SaveFile(folder / "Installer Background.BMP", good), kFileOk);
    ASSERT_EQ(SaveFile(folder / "noext.bmp", good), kFileOk);
    String wrongMagic = good;
    wrongMagic.StrictCharAt(0)[0] = 'X';
    wrongMagic.StrictCharAt(1)[0] = 'X';
    ASSERT_EQ(SaveFile(folder / "magic.bmp", wrongMagic), kFileOk);
    ASSERT_EQ(SaveFile(folder / "truncated.bmp", good.Substring(0, good.Length() - 5)), kFileOk);
    ASSERT_EQ(SaveFile(folder / "short.bmp", String("BM\x10")), kFileOk);
    String sizeTooSmall = good;
    sizeTooSmall.StrictCharAt(2)[0] = 14;
    sizeTooSmall.StrictCharAt(3)[0] = 0;
    sizeTooSmall.StrictCharAt(4)[0] = 0;
    ASSERT_EQ(SaveFile(folder / "size14.bmp", sizeTooSmall), kFileOk);
    String damaged = good;
    damaged.StrictCharAt(14 + 5)[0] = 0x13;  // width 0x1303: rows far beyond the file
    ASSERT_EQ(SaveFile(folder / "damaged.bmp", damaged), kFileOk);
    String padded = good;
    padded.Append("trailing bytes after the bitmap");
    ASSERT_EQ(SaveFile(folder / "padded.bmp", padded), kFileOk);

    BackgroundSettings s;
    ASSERT_TRUE(LoadBackgroundPictureFile(folder / "Installer Background.BMP", s));
    EXPECT_TRUE(s.picture == dib);
    ASSERT_TRUE(LoadBackgroundPictureFile(folder / "noext", s));
    EXPECT_TRUE(s.picture == dib);
    ASSERT_TRUE(LoadBackgroundPictureFile(folder / "padded.bmp", s));
    EXPECT_TRUE(s.picture == dib);  // only the header's file size is taken

    const char* refused[] = {"magic.bmp", "truncated.bmp", "short.bmp", "size14.bmp",
                             "damaged.bmp", "missing.bmp", "missing"};
    for (const char* name : refused) {
        s.picture = dib;
        EXPECT_FALSE(LoadBackgroundPictureFile(folder / name, s)) << name;
        EXPECT_TRUE(s.picture.IsEmpty()) << name;
    }
}

}  // namespace
