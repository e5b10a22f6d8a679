// The background's two title lines: face choice among the installed fonts,
// the heavy antialiased font shrunk until the line fits, its box, alignment
// and black shadow.
#include "ui/background_paint_win32.h"

#include <string.h>

#include "ui/background_geometry.h"
#include "ui/message_boxes.h"
#include "ui/ui_texts.h"

namespace {

const double kTitlePoints = 26.0;
const double kSecondLinePoints = 16.0;
const int kTitleWeight = 900;
const COLORREF kShadowColour = RGB(0, 0, 0);

int CALLBACK NoteFaceFound(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool FaceInstalled(HDC dc, const String& face) {
    LOGFONTA wanted = {};
    if (face.Length() >= LF_FACESIZE) return false;
    memcpy(wanted.lfFaceName, face.Text(), face.Length() + 1);
    wanted.lfCharSet = DEFAULT_CHARSET;
    bool found = false;
    EnumFontFamiliesExA(dc, &wanted, NoteFaceFound, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

// The first installed face of the list, else the fallback face.
String ChooseFace(HDC dc, const String& faces) {
    Vector<String> names = ParseFaceList(faces);
    for (int32_t i = 0; i < names.Count(); ++i) {
        if (FaceInstalled(dc, names[i])) return names[i];
    }
    return String(kBackgroundFallbackFace);
}

HFONT MakeTitleFont(HDC dc, const String& face, double points) {
    int height = FontHeightForPoints(GetDeviceCaps(dc, LOGPIXELSY), points);
    return CreateFontA(height, 0, 0, 0, kTitleWeight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH,
                       face.Text());
}

// One line's text as the drawing calls take it: UTF-16 in the language's
// code page, or the 8-bit text when the conversion fails.
struct LineText {
    const String* narrow = nullptr;
    String wide;
    bool useWide = false;
};

SIZE MeasureLine(HDC dc, const LineText& text) {
    SIZE size = {0, 0};
    BOOL ok = FALSE;
    if (text.useWide) {
        ok = GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(text.wide.Data()),
                                   text.wide.WideLength() - 1, &size);
    }
    if (!ok) GetTextExtentPoint32A(dc, text.narrow->Text(), text.narrow->Length(), &size);
    return size;
}

void DrawLineText(HDC dc, const LineText& text, RECT& box, UINT format) {
    if (text.useWide &&
        DrawTextW(dc, reinterpret_cast<const wchar_t*>(text.wide.Data()), text.wide.WideLength() - 1,
                  &box, format) != 0) {
        return;
    }
    DrawTextA(dc, text.narrow->Text(), text.narrow->Length(), &box, format);
}

struct MeasureContext {
    HDC dc;
    const String* face;
    const LineText* text;
};

int32_t MeasureAtPoints(void* context, double points) {
    MeasureContext& m = *static_cast<MeasureContext*>(context);
    HFONT font = MakeTitleFont(m.dc, *m.face, points);
    HGDIOBJ old = font ? SelectObject(m.dc, font) : nullptr;
    SIZE size = MeasureLine(m.dc, *m.text);
    if (font) {
        SelectObject(m.dc, old);
        DeleteObject(font);
    }
    return size.cx;
}

struct LineStyle {
    const String* text;
    const String* faces;
    double points;
    uint32_t colour;
    int32_t position;
    int32_t shadow;
};

void DrawTitleLine(HDC dc, const RECT& client, const LineStyle& style) {
    if (style.text->IsEmpty() || style.position == 0) return;
    BackgroundRect area = MakeBackgroundRect(client.left, client.top, client.right, client.bottom);
    String face = ChooseFace(dc, *style.faces);
    LineText text;
    text.narrow = style.text;
    text.useWide = LanguageTextToWide(style.text->Text(), text.wide) && text.wide.WideLength() > 0;

    MeasureContext measure = {dc, &face, &text};
    double points = FitTitlePoints(style.points, area, style.shadow, MeasureAtPoints, &measure);
    HFONT font = MakeTitleFont(dc, face, points);
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    SIZE size = MeasureLine(dc, text);

    BackgroundRect box = TitleTextBox(area, style.position, size.cy, style.shadow);
    UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP | DT_TOP;
    int32_t alignment = TitleAlignment(style.position);
    format |= alignment == kAlignCentre ? DT_CENTER : (alignment == kAlignRight ? DT_RIGHT : DT_LEFT);

    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldColour = GetTextColor(dc);
    if (style.shadow != 0) {
        RECT shadow = {box.left + style.shadow, box.top + style.shadow, box.right + style.shadow,
                       box.bottom + style.shadow};
        SetTextColor(dc, kShadowColour);
        DrawLineText(dc, text, shadow, format);
    }
    RECT place = {box.left, box.top, box.right, box.bottom};
    SetTextColor(dc, style.colour);
    DrawLineText(dc, text, place, format);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    if (font) {
        SelectObject(dc, oldFont);
        DeleteObject(font);
    }
}

}  // namespace

void PaintBackgroundTitles(HDC dc, const RECT& client, const BackgroundSettings& settings) {
    const String& title = settings.displayTitle.IsEmpty() ? settings.defaultTitle
                                                          : settings.displayTitle;
    LineStyle titleLine = {&title,
                           &settings.titleFont,
                           kTitlePoints * settings.titleSize,
                           settings.titleColour,
                           settings.titlePosition,
                           settings.titleShadow};
    DrawTitleLine(dc, client, titleLine);

    String none;
    LineStyle secondLine = {settings.secondLinePresent ? &settings.secondLineText : &none,
                            &settings.secondLineFont,
                            kSecondLinePoints * settings.secondLineSize,
                            settings.secondLineColour,
                            1,
                            0};
    DrawTitleLine(dc, client, secondLine);
}
