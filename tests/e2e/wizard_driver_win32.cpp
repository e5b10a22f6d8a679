#include "wizard_driver_win32.h"

namespace wizard {
namespace {

const UINT kMessageTimeoutMs = 2000;

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kMessageTimeoutMs, &result))
        return -1;
    return LRESULT(result);
}

bool HasControl(const uidriver::Box& box, int id) {
    for (const auto& c : box.controls)
        if (c.id == id) return true;
    return false;
}

// Pages are told apart by the controls only they have; anything else of
// class #32770 is a message box.
Kind KindOf(const uidriver::Box& box) {
    if (HasControl(box, 1017)) return Kind::Language;
    if (HasControl(box, 1007)) return Kind::Progress;
    if (HasControl(box, 1025) || HasControl(box, 1023)) return Kind::Summary;
    if (HasControl(box, 1036)) return Kind::InstallFolder;
    if (HasControl(box, 1015)) return Kind::StartMenu;
    if (HasControl(box, 1005)) return Kind::TextPage;
    if (HasControl(box, 1009) && HasControl(box, 1001)) return Kind::Greeting;
    return Kind::Box;
}

bool ProcessEnded(const uidriver::Process& process) {
    return !process.handle || WaitForSingleObject(process.handle, 0) == WAIT_OBJECT_0;
}

struct FindState {
    DWORD pid;
    HWND skip;
    const char* const* classes;
    HWND found;
};

BOOL CALLBACK FindVisible(HWND hwnd, LPARAM param) {
    auto* state = reinterpret_cast<FindState*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    if (owner != state->pid || hwnd == state->skip || !IsWindowVisible(hwnd)) return TRUE;
    char name[64] = {};
    GetClassNameA(hwnd, name, sizeof name);
    for (const char* const* c = state->classes; *c; ++c)
        if (lstrcmpA(name, *c) == 0) {
            state->found = hwnd;
            return FALSE;
        }
    return TRUE;
}

// The first visible top-level window of the process of one of `classes`.
// Only class names and visibility are read: asking every window for its
// title could wait on one that is busy.
HWND FindWindowOf(DWORD pid, const char* const* classes, HWND skip) {
    FindState state{pid, skip, classes, nullptr};
    EnumWindows(FindVisible, reinterpret_cast<LPARAM>(&state));
    return state.found;
}

const char* const kDialogClasses[] = {"#32770", nullptr};
const char* const kBackgroundClasses[] = {"OSEA Window Class", "SEA Window Class", nullptr};

HWND FindDialog(DWORD pid, HWND skip) { return FindWindowOf(pid, kDialogClasses, skip); }

bool WaitGone(HWND dialog, int timeoutMs) {
    return WaitUntil(timeoutMs, [&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); });
}

}  // namespace

const char* KindName(Kind kind) {
    switch (kind) {
    case Kind::Language: return "language page";
    case Kind::Greeting: return "greeting page";
    case Kind::TextPage: return "text page";
    case Kind::InstallFolder: return "installation folder page";
    case Kind::StartMenu: return "Start-menu page";
    case Kind::Progress: return "progress page";
    case Kind::Summary: return "summary page";
    case Kind::Box: return "message box";
    }
    return "?";
}

std::string Dialog::Text(int id) const {
    for (const auto& c : box.controls)
        if (c.id == id) return c.text;
    return "<missing>";
}

bool Dialog::Has(int id) const { return HasControl(box, id); }

std::string Dialog::Describe() const {
    std::string text = "\"" + box.caption + "\":";
    for (const auto& c : box.controls) text += " " + std::to_string(c.id) + " " + c.class_name + " \"" + c.text + "\";";
    return text;
}

bool IsEnabled(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    return control && IsWindowEnabled(control);
}

bool IsVisible(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    return control && IsWindowVisible(control);
}

bool IsChecked(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    return control && Send(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool SetChecked(HWND dialog, int id, bool checked) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) return false;
    Send(control, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    return IsChecked(dialog, id) == checked;
}

RECT ControlRect(HWND dialog, int id) {
    RECT rect = {};
    HWND control = GetDlgItem(dialog, id);
    if (control) GetWindowRect(control, &rect);
    return rect;
}

std::vector<std::string> ListEntries(HWND dialog, int id) {
    std::vector<std::string> entries;
    HWND list = GetDlgItem(dialog, id);
    if (!list) return entries;
    // Read as wide text: the pages fill their lists through the wide calls,
    // and the 8-bit message is not converted on its way between processes.
    LRESULT count = Send(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        DWORD_PTR length = 0;
        if (!SendMessageTimeoutW(list, LB_GETTEXTLEN, WPARAM(i), 0, SMTO_ABORTIFHUNG, kMessageTimeoutMs, &length) ||
            LRESULT(length) < 0)
            length = 0;
        std::wstring wide(size_t(length) + 1, L'\0');
        DWORD_PTR copied = 0;
        if (!SendMessageTimeoutW(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(&wide[0]), SMTO_ABORTIFHUNG,
                                 kMessageTimeoutMs, &copied) ||
            LRESULT(copied) < 0)
            copied = 0;
        wide.resize(size_t(copied));
        std::string text(wide.size() * 2 + 1, '\0');
        int n = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), int(wide.size()), &text[0], int(text.size()), nullptr,
                                    nullptr);
        text.resize(n > 0 ? size_t(n) : 0);
        entries.push_back(text);
    }
    return entries;
}

int ListSelection(HWND dialog, int id) {
    HWND list = GetDlgItem(dialog, id);
    return list ? int(Send(list, LB_GETCURSEL, 0, 0)) : -1;
}

Session::Session(const std::string& commandLine) { started_ = uidriver::Start(commandLine, &process_); }

Session::~Session() { uidriver::Kill(&process_); }

bool Session::Next(Dialog* dialog, int timeoutMs, HWND skip) {
    HWND found = nullptr;
    bool seen = WaitUntil(timeoutMs, [&] {
        found = FindDialog(process_.pid, skip);
        return found != nullptr || ProcessEnded(process_);
    });
    if (!seen || !found) return false;
    Sleep(150);  // let the dialog paint before it is read (and photographed)
    dialog->hwnd = found;
    if (!uidriver::ReadBox(found, &dialog->box)) return false;
    dialog->kind = KindOf(dialog->box);
    return true;
}

bool Session::Press(const Dialog& dialog, int id, int timeoutMs) {
    return uidriver::PressButton(dialog.hwnd, id) && WaitGone(dialog.hwnd, timeoutMs);
}

bool Session::Close(const Dialog& dialog, int timeoutMs) {
    return PostMessageA(dialog.hwnd, WM_SYSCOMMAND, SC_CLOSE, 0) && WaitGone(dialog.hwnd, timeoutMs);
}

bool Session::Finish(DWORD* exitCode, std::vector<uidriver::SeenBox>* unexpected, int timeoutMs,
                     bool allowProgress) {
    DWORD start = GetTickCount();
    HWND progress = nullptr;
    while (!ProcessEnded(process_)) {
        if (int(GetTickCount() - start) >= timeoutMs) {
            uidriver::Kill(&process_);
            return false;
        }
        HWND found = FindDialog(process_.pid, progress);
        if (found) {
            Sleep(100);
            uidriver::Box box;
            // A dialog that went while it was read (a page closing) is no
            // longer there to answer.
            if (uidriver::ReadBox(found, &box) && IsWindowVisible(found) && !box.controls.empty()) {
                if (allowProgress && KindOf(box) == Kind::Progress) {
                    progress = found;
                    continue;
                }
                if (unexpected) unexpected->push_back({box.caption, box.text});
                uidriver::PressButton(found, uidriver::FirstButton(box));
                WaitGone(found, 5000);
            }
        }
        Sleep(50);
    }
    return uidriver::WaitExit(&process_, 5000, exitCode);
}

HWND Session::BackgroundWindow(int timeoutMs) const {
    HWND found = nullptr;
    WaitUntil(timeoutMs, [&] { return (found = FindWindowOf(process_.pid, kBackgroundClasses, nullptr)) != nullptr; });
    return found;
}

uint32_t TopBandChecksum(HWND window, int height) {
    RECT rect = {};
    if (!GetWindowRect(window, &rect)) return 0;
    int width = rect.right - rect.left;
    if (width <= 0 || height <= 0) return 0;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    uint32_t hash = 2166136261u;
    if (bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
        GdiFlush();
        const uint8_t* p = static_cast<const uint8_t*>(bits);
        for (size_t i = 0; i < size_t(width) * height * 4; ++i) {
            if (i % 4 == 3) continue;  // the unused byte
            hash = (hash ^ p[i]) * 16777619u;
        }
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return hash;
}

bool Type(const Dialog& dialog, int id, const std::string& text) {
    return uidriver::TypeText(dialog.hwnd, id, text);
}

bool Select(const Dialog& dialog, int id, int index) { return uidriver::SelectListEntry(dialog.hwnd, id, index); }

}  // namespace wizard
