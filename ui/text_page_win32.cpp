// The licence and read-me pages: one text in a read-only view painted black
// on white. A UTF-8 or UTF-16 text (by its byte-order mark) is shown as wide
// text, any other text through the language's code page; without the wide
// window calls wide text is converted to that code page with "?" for what
// it cannot hold.
#include <windows.h>

#include "ui/message_boxes.h"
#include "ui/page_frame_win32.h"
#include "ui/page_ids.h"
#include "ui/text_page_encoding.h"
#include "ui/wizard_pages.h"

namespace {

// The view takes texts of any length (the default limit is 32K characters).
const WPARAM kViewTextLimit = 0x7FFFFFFE;
const COLORREF kViewText = RGB(0, 0, 0);
const COLORREF kViewBackground = RGB(255, 255, 255);

// UTF-8 bytes as UTF-16 units with a terminator; false when they do not convert.
bool Utf8ToWide(const String& utf8, String& wide) {
    wide.Clear();
    if (utf8.IsEmpty()) return wide.AppendWideChar(0);
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.Text(), utf8.Length(), nullptr, 0);
    if (n <= 0) return false;
    wide.SetLength((n + 1) * 2);
    wchar_t* units = reinterpret_cast<wchar_t*>(wide.Data());
    if (MultiByteToWideChar(CP_UTF8, 0, utf8.Text(), utf8.Length(), units, n) != n) return false;
    units[n] = 0;
    return true;
}

// Wide text on a control; when the system lacks the wide call, converted to
// the language's code page with "?" for characters it has no equivalent for.
void SetWideControlText(HWND control, const wchar_t* text) {
    if (PagesUseWideCalls() && (SetWindowTextW(control, text) || GetLastError() != ERROR_CALL_NOT_IMPLEMENTED))
        return;
    UINT codePage = LanguageCodePage();
    int n = WideCharToMultiByte(codePage, 0, text, -1, nullptr, 0, "?", nullptr);
    String narrow;
    if (n > 0 && narrow.SetLength(n) && WideCharToMultiByte(codePage, 0, text, -1, narrow.Data(), n, "?", nullptr) == n)
        narrow.SetLength(n - 1);
    else
        narrow.Clear();
    SetWindowTextA(control, narrow.Text());
}

class TextPage : public WizardPage {
public:
    TextPage(bool licence, const String& text)
        : WizardPage(licence ? kPageKindLicence : kPageKindReadme), text_(text) {}
    ~TextPage() override { DeleteBrush(); }

protected:
    void OnInit() override {
        HWND view = GetDlgItem(Window(), kIdTextView);
        if (!view) return;
        brush_ = CreateSolidBrush(kViewBackground);
        SendMessageW(view, EM_SETLIMITTEXT, kViewTextLimit, 0);
        LoadText(view);
        // The dialog selects the whole text when the view takes the focus;
        // the reader starts at the top with nothing selected.
        PostMessageW(view, EM_SETSEL, 0, 0);
    }

    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override {
        if ((message == WM_CTLCOLORSTATIC || message == WM_CTLCOLOREDIT) && brush_ &&
            GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == kIdTextView) {
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, kViewText);
            SetBkColor(dc, kViewBackground);
            handled = true;
            return reinterpret_cast<INT_PTR>(brush_);
        }
        if (message == WM_DESTROY) DeleteBrush();
        return 0;
    }

private:
    void LoadText(HWND view) {
        TextViewEncoding encoding = DetectTextViewEncoding(text_);
        String content = TextViewContent(text_, encoding);
        if (encoding == kTextViewCodePage) {
            SetText(kIdTextView, content);
            return;
        }
        String wide;
        if (encoding == kTextViewUtf8) {
            if (!Utf8ToWide(content, wide)) {
                SetText(kIdTextView, content);
                return;
            }
        } else {
            wide.TakeOver(content);
        }
        SetWideControlText(view, reinterpret_cast<const wchar_t*>(wide.WideText()));
    }

    void DeleteBrush() {
        if (brush_) DeleteObject(brush_);
        brush_ = nullptr;
    }

    String text_;
    HBRUSH brush_ = nullptr;
};

}  // namespace

int ShowTextPage(bool licence, const String& text) {
    TextPage page(licence, text);
    return page.RunModal();
}
