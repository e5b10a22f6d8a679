#include "ui/page_frame_win32.h"

#include "archive/install_script.h"
#include "archive/product_flags.h"
#include "ui/background_window.h"
#include "ui/message_boxes.h"
#include "ui/page_ids.h"
#include "ui/ui_session.h"
#include "ui/wizard_pages.h"

namespace {

const wchar_t kPageProperty[] = L"OstrivanePage";
const wchar_t kOldProcProperty[] = L"OstrivaneOldProc";
const int kFrameSunken = 1;
const int kFrameBorder = 2;

bool g_wideCallsMissing = false;

HINSTANCE Instance() { return static_cast<HINSTANCE>(TheUiSession().instance); }
HWND Owner() { return static_cast<HWND>(TheUiSession().backgroundWindow); }

HBITMAP PageBitmap(int id) {
    UiSession& session = TheUiSession();
    void*& slot = id == kBitmapBanner ? session.bannerBitmap : session.pictureBitmap;
    if (!slot) slot = LoadImageW(Instance(), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    return static_cast<HBITMAP>(slot);
}

void StretchBitmap(HDC dc, HBITMAP bitmap, const RECT& target, const RECT& part) {
    BITMAP info = {};
    if (!bitmap || !GetObjectW(bitmap, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0) return;
    int width = target.right - target.left, height = target.bottom - target.top;
    if (width <= 0 || height <= 0) return;
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, bitmap);
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    // `part` is the piece of the target that is painted now: the bitmap is
    // laid over the whole target and only that piece is copied.
    double sx = double(info.bmWidth) / width, sy = double(info.bmHeight) / height;
    int srcLeft = int((part.left - target.left) * sx), srcTop = int((part.top - target.top) * sy);
    int srcWidth = int((part.right - part.left) * sx + 0.5), srcHeight = int((part.bottom - part.top) * sy + 0.5);
    if (srcWidth < 1) srcWidth = 1;
    if (srcHeight < 1) srcHeight = 1;
    StretchBlt(dc, 0, 0, part.right - part.left, part.bottom - part.top, source, srcLeft, srcTop, srcWidth,
               srcHeight, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
}

// The rectangle of a control in its page's client coordinates.
RECT ControlRect(HWND control) {
    RECT rect = {};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

LRESULT CallOldProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC old = reinterpret_cast<WNDPROC>(GetPropW(window, kOldProcProperty));
    return old ? CallWindowProcW(old, window, message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

// The left picture and the banner: the whole bitmap stretched over the
// control. The banner lines over the banner paint the banner's piece behind
// them and their text in black, so they look transparent whatever order the
// controls repaint in.
LRESULT CALLBACK PictureProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    int id = GetDlgCtrlID(window);
    if (message == WM_ERASEBKGND) return 1;
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        if (id == kIdPicture || id == kIdBanner) {
            StretchBitmap(dc, PageBitmap(id == kIdPicture ? kBitmapPicture : kBitmapBanner), client, client);
        } else {
            HWND banner = GetDlgItem(GetParent(window), kIdBanner);
            RECT bannerRect = ControlRect(banner);
            RECT own = ControlRect(window);
            RECT target = {bannerRect.left - own.left, bannerRect.top - own.top, bannerRect.right - own.left,
                           bannerRect.bottom - own.top};
            FillRect(dc, &client, static_cast<HBRUSH>(GetSysColorBrush(COLOR_BTNFACE)));
            if (banner) StretchBitmap(dc, PageBitmap(kBitmapBanner), target, client);
            wchar_t text[512] = {};
            GetWindowTextW(window, text, 511);
            HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, RGB(0, 0, 0));
            DrawTextW(dc, text, -1, &client, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
            SelectObject(dc, oldFont);
        }
        EndPaint(window, &paint);
        return 0;
    }
    if (message == WM_SETTEXT) {
        LRESULT result = CallOldProc(window, message, wParam, lParam);
        InvalidateRect(window, nullptr, TRUE);
        return result;
    }
    if (message == WM_NCDESTROY) {
        WNDPROC old = reinterpret_cast<WNDPROC>(GetPropW(window, kOldProcProperty));
        RemovePropW(window, kOldProcProperty);
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
        return old ? CallWindowProcW(old, window, message, wParam, lParam) : 0;
    }
    return CallOldProc(window, message, wParam, lParam);
}

void PaintItself(HWND control) {
    if (!control || GetPropW(control, kOldProcProperty)) return;
    LONG_PTR old = SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PictureProc));
    SetPropW(control, kOldProcProperty, reinterpret_cast<HANDLE>(old));
    InvalidateRect(control, nullptr, TRUE);
}

void ApplyPictureFrame(HWND picture) {
    int frame = TheBackgroundSettings().pictureFrame;
    if (frame == kFrameSunken) {
        SetWindowLongPtrW(picture, GWL_EXSTYLE, GetWindowLongPtrW(picture, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
    } else if (frame == kFrameBorder) {
        SetWindowLongPtrW(picture, GWL_STYLE, GetWindowLongPtrW(picture, GWL_STYLE) | WS_BORDER);
    } else {
        return;
    }
    SetWindowPos(picture, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

bool WideTemplateName(const char* name, wchar_t* wide, int capacity) {
    return MultiByteToWideChar(CP_ACP, 0, name, -1, wide, capacity) > 0;
}

// Marks a static text that the template styled to sit centred on one line.
const LONG_PTR kCentredLineMark = 0x4F43454E;

// Whether a static's text fits on one line of its client area (no line
// breaks, not wider).
bool TextFitsOneLine(HWND control) {
    RECT client;
    GetClientRect(control, &client);
    RECT needed = {0, 0, 0, 0};
    const UINT format = DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS;
    HDC dc = GetDC(control);
    HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    bool breaks = false;
    if (!g_wideCallsMissing) {
        int length = GetWindowTextLengthW(control);
        wchar_t* text = new wchar_t[length + 1];
        int got = GetWindowTextW(control, text, length + 1);
        for (int i = 0; i < got && !breaks; ++i) breaks = text[i] == L'\r' || text[i] == L'\n';
        DrawTextW(dc, text, got, &needed, format);
        delete[] text;
    } else {
        int length = GetWindowTextLengthA(control);
        char* text = new char[length + 1];
        int got = GetWindowTextA(control, text, length + 1);
        for (int i = 0; i < got && !breaks; ++i) breaks = text[i] == '\r' || text[i] == '\n';
        DrawTextA(dc, text, got, &needed, format);
        delete[] text;
    }
    SelectObject(dc, oldFont);
    ReleaseDC(control, dc);
    return !breaks && needed.right - needed.left <= client.right - client.left;
}

// A static text styled to sit centred on one line (SS_CENTERIMAGE) shows one
// line only: a text wider than the control, or one with line breaks, would
// be cut off. Such a text wraps instead, from the top of the control; a
// text that fits again gets the one-line style back.
void FitCentredLine(HWND control) {
    char className[16] = {};
    GetClassNameA(control, className, sizeof className);
    if (lstrcmpiA(className, "Static") != 0) return;
    LONG_PTR style = GetWindowLongPtrW(control, GWL_STYLE);
    LONG_PTR type = style & SS_TYPEMASK;
    if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT) return;
    if (style & SS_CENTERIMAGE) SetWindowLongPtrW(control, GWLP_USERDATA, kCentredLineMark);
    else if (GetWindowLongPtrW(control, GWLP_USERDATA) != kCentredLineMark) return;
    LONG_PTR wanted = TextFitsOneLine(control) ? (style | SS_CENTERIMAGE) : (style & ~LONG_PTR(SS_CENTERIMAGE));
    if (wanted == style) return;
    SetWindowLongPtrW(control, GWL_STYLE, wanted);
    InvalidateRect(control, nullptr, TRUE);
}

}  // namespace

bool PagesUseWideCalls() { return !g_wideCallsMissing; }

bool PageIsAvailable(PageKind kind) {
    int style = kind < kPageKindMustUninstall ? TheInstallScript().pageStyles[kind] : 1;
    const char* name = PageTemplateName(kind, style);
    return name && FindResourceA(Instance(), name, reinterpret_cast<LPCSTR>(RT_DIALOG)) != nullptr;
}

void CentreOnScreen(HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    if (width > screenWidth || height > screenHeight) {
        SetWindowPos(window, nullptr, 0, 0, width > screenWidth ? screenWidth : width,
                     height > screenHeight ? screenHeight : height, SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    SetWindowPos(window, nullptr, (screenWidth - width) / 2, (screenHeight - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT PlacementArea() {
    RECT area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (TheInstallScript().ProductFlag(kFlagFullScreenBackground)) return area;
    RECT work;
    if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) area = work;
    return area;
}

WizardPage::WizardPage(PageKind kind) : kind_(kind) {
    if (kind < kPageKindMustUninstall) SetStyle(TheInstallScript().pageStyles[kind]);
    else SetStyle(1);
}

WizardPage::~WizardPage() { Destroy(); }

void WizardPage::SetStyle(int style) {
    style_ = style;
    look_ = PageTemplateLook(kind_, style);
    texts_ = PageTexts(kind_, look_, uninstalling_, startMenuFollows_);
}

void WizardPage::SetTextOptions(bool uninstalling, bool startMenuFollows) {
    uninstalling_ = uninstalling;
    startMenuFollows_ = startMenuFollows;
    texts_ = PageTexts(kind_, look_, uninstalling_, startMenuFollows_);
}

int WizardPage::RunModal() {
    const char* name = PageTemplateName(kind_, style_);
    if (!name) return kPageNotCreated;
    modal_ = true;
    INT_PTR result = -1;
    wchar_t wide[64];
    if (!g_wideCallsMissing && WideTemplateName(name, wide, 64)) {
        result = DialogBoxParamW(Instance(), wide, Owner(), DialogProc, reinterpret_cast<LPARAM>(this));
        if (result == -1 && GetLastError() == ERROR_CALL_NOT_IMPLEMENTED) g_wideCallsMissing = true;
    }
    if (g_wideCallsMissing)
        result = DialogBoxParamA(Instance(), name, Owner(), DialogProc, reinterpret_cast<LPARAM>(this));
    window_ = nullptr;
    if (result == kPageAccepted || result == kPageCancelled) return int(result);
    return result == -1 || result == 0 ? kPageNotCreated : int(result);
}

bool WizardPage::CreateModeless() {
    const char* name = PageTemplateName(kind_, style_);
    if (!name) return false;
    modal_ = false;
    HWND window = nullptr;
    wchar_t wide[64];
    if (!g_wideCallsMissing && WideTemplateName(name, wide, 64)) {
        window = CreateDialogParamW(Instance(), wide, Owner(), DialogProc, reinterpret_cast<LPARAM>(this));
        if (!window && GetLastError() == ERROR_CALL_NOT_IMPLEMENTED) g_wideCallsMissing = true;
    }
    if (!window && g_wideCallsMissing)
        window = CreateDialogParamA(Instance(), name, Owner(), DialogProc, reinterpret_cast<LPARAM>(this));
    return window != nullptr;
}

void WizardPage::Destroy() {
    if (!window_) return;
    HWND window = window_;
    window_ = nullptr;
    RemovePropW(window, kPageProperty);
    if (modal_) EndDialog(window, kPageCancelled);
    else DestroyWindow(window);
}

void WizardPage::End(int result) {
    if (modal_ && window_) EndDialog(window_, result);
}

void WizardPage::SetText(int id, const String& text) {
    HWND control = GetDlgItem(window_, id);
    if (!control) return;
    String wide;
    if (!(PagesUseWideCalls() && LanguageTextToWide(text.Text(), wide) &&
          (SetWindowTextW(control, reinterpret_cast<const wchar_t*>(wide.Data())) ||
           GetLastError() != ERROR_CALL_NOT_IMPLEMENTED)))
        SetWindowTextA(control, text.Text());
    FitCentredLine(control);
}

void WizardPage::SetLanguageText(int id, int languageId) {
    if (languageId >= 0) SetText(id, LanguageText(languageId));
}

String WizardPage::Text(int id) const {
    HWND control = GetDlgItem(window_, id);
    if (!control) return String();
    if (PagesUseWideCalls()) {
        int length = GetWindowTextLengthW(control);
        wchar_t* buffer = new wchar_t[length + 1];
        int got = GetWindowTextW(control, buffer, length + 1);
        String text;
        if (got >= 0) {
            UINT codePage = LanguageCodePage();
            int bytes = WideCharToMultiByte(codePage, 0, buffer, got, nullptr, 0, nullptr, nullptr);
            text.SetLength(bytes > 0 ? bytes : 0);
            if (bytes > 0) WideCharToMultiByte(codePage, 0, buffer, got, text.Data(), bytes, nullptr, nullptr);
        }
        delete[] buffer;
        return text;
    }
    int length = GetWindowTextLengthA(control);
    String text;
    text.SetLength(length);
    int got = GetWindowTextA(control, text.Data(), length + 1);
    text.SetLength(got > 0 ? got : 0);
    return text;
}

void WizardPage::ApplyTitle() {
    String title = texts_.title >= 0 ? LanguageText(texts_.title) : String();
    if (!title.IsEmpty()) {
        String caption = look_ == kLookBanner && texts_.bannerCaption >= 0 ? LanguageText(texts_.bannerCaption) : title;
        String wide;
        if (!(PagesUseWideCalls() && LanguageTextToWide(caption.Text(), wide) &&
              SetWindowTextW(window_, reinterpret_cast<const wchar_t*>(wide.Data()))))
            SetWindowTextA(window_, caption.Text());
        if (look_ == kLookBanner) {
            SetText(kIdBannerLine1, TheUiSession().bannerTitle);
            SetText(kIdBannerLine2, title);
        }
    }
    RedrawWindow(window_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void WizardPage::FillTableTexts() {
    SetLanguageText(kIdHeading, texts_.heading);
    SetLanguageText(kIdOk, texts_.ok);
    SetLanguageText(kIdCancel, texts_.cancel);
}

void WizardPage::AttachPictures() {
    if (look_ == kLookPicture) {
        HWND picture = GetDlgItem(window_, kIdPicture);
        if (picture) {
            ApplyPictureFrame(picture);
            PaintItself(picture);
        }
    } else if (look_ == kLookBanner) {
        PaintItself(GetDlgItem(window_, kIdBanner));
        PaintItself(GetDlgItem(window_, kIdBannerLine1));
        PaintItself(GetDlgItem(window_, kIdBannerLine2));
    }
}

void WizardPage::SetUp() {
    if (HasCloseCommand()) EnableMenuItem(GetSystemMenu(window_, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
    void* icon = TheUiSession().smallIcon;
    if (TheInstallScript().ProductFlag(kFlagSmallIcon) && icon)
        SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    if (IsCentred()) CentreOnScreen(window_);
    FillTableTexts();
    AttachPictures();
    ApplyTitle();
}

INT_PTR CALLBACK WizardPage::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WizardPage* page = nullptr;
    if (message == WM_INITDIALOG) {
        page = reinterpret_cast<WizardPage*>(lParam);
        page->window_ = window;
        SetPropW(window, kPageProperty, page);
    } else {
        page = static_cast<WizardPage*>(GetPropW(window, kPageProperty));
    }
    if (!page) return FALSE;
    return page->Handle(message, wParam, lParam);
}

INT_PTR WizardPage::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        if (modal_) TheUiSession().currentPage = window_;
        SetUp();
        OnInit();
        return TRUE;
    }
    bool handled = false;
    INT_PTR answer = OnMessage(message, wParam, lParam, handled);
    if (handled) return answer;
    switch (message) {
        case WM_COMMAND: {
            // Escape and the dialog manager's own cancel come as IDCANCEL.
            int id = LOWORD(wParam) == IDCANCEL ? kIdCancel : LOWORD(wParam);
            if (OnCommand(id, HIWORD(wParam))) return TRUE;
            if (id == kIdOk) End(kPageAccepted);
            else if (id == kIdCancel) End(kPageCancelled);
            return TRUE;
        }
        case WM_CLOSE:
            if (OnCommand(kIdCancel, 0)) return TRUE;
            End(kPageCancelled);
            return TRUE;
        case WM_DESTROY:
            if (TheUiSession().currentPage == window_) TheUiSession().currentPage = nullptr;
            return FALSE;
        case WM_NCDESTROY:
            RemovePropW(window_, kPageProperty);
            if (!modal_) window_ = nullptr;
            return FALSE;
    }
    return FALSE;
}
