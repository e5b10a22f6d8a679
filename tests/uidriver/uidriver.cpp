#include "uidriver.h"

#include <shellapi.h>

#include "png_writer.h"

namespace uidriver {
namespace {

constexpr UINT kMessageTimeoutMs = 2000;

std::string ClassOf(HWND hwnd) {
  char name[256] = {};
  GetClassNameA(hwnd, name, sizeof name);
  return name;
}

struct EnumState {
  DWORD pid;
  std::vector<WindowInfo>* out;
};

BOOL CALLBACK CollectTopLevel(HWND hwnd, LPARAM param) {
  auto* state = reinterpret_cast<EnumState*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  if (owner == state->pid) {
    WindowInfo info;
    info.hwnd = hwnd;
    info.class_name = ClassOf(hwnd);
    info.title = WindowText(hwnd);
    info.visible = IsWindowVisible(hwnd) != FALSE;
    state->out->push_back(info);
  }
  return TRUE;
}

BOOL CALLBACK CollectChildren(HWND hwnd, LPARAM param) {
  auto* out = reinterpret_cast<std::vector<Control>*>(param);
  Control c;
  c.id = GetDlgCtrlID(hwnd);
  c.class_name = ClassOf(hwnd);
  c.text = WindowText(hwnd);
  out->push_back(c);
  return TRUE;
}

bool IsStaticText(HWND hwnd) {
  if (lstrcmpiA(ClassOf(hwnd).c_str(), "Static") != 0) return false;
  LONG style = GetWindowLongA(hwnd, GWL_STYLE);
  LONG kind = style & SS_TYPEMASK;
  return kind != SS_ICON && kind != SS_BITMAP;
}

}  // namespace

bool Start(const std::string& command_line, Process* process, const char* working_folder, const char* application) {
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  std::vector<char> line(command_line.begin(), command_line.end());
  line.push_back('\0');
  if (!CreateProcessA(application, line.data(), nullptr, nullptr, FALSE, 0, nullptr, working_folder, &si, &pi))
    return false;
  CloseHandle(pi.hThread);
  process->handle = pi.hProcess;
  process->pid = pi.dwProcessId;
  return true;
}

bool WaitExit(Process* process, int timeout_ms, DWORD* exit_code) {
  if (!process->handle) return false;
  if (WaitForSingleObject(process->handle, DWORD(timeout_ms)) != WAIT_OBJECT_0) {
    Kill(process);
    return false;
  }
  DWORD code = 0;
  GetExitCodeProcess(process->handle, &code);
  if (exit_code) *exit_code = code;
  CloseHandle(process->handle);
  process->handle = nullptr;
  return true;
}

void Kill(Process* process) {
  if (!process->handle) return;
  TerminateProcess(process->handle, 0xDEAD);
  WaitForSingleObject(process->handle, 5000);
  CloseHandle(process->handle);
  process->handle = nullptr;
}

std::vector<WindowInfo> TopLevelWindows(DWORD pid) {
  std::vector<WindowInfo> out;
  EnumState state{pid, &out};
  EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&state));
  return out;
}

HWND WaitForWindow(DWORD pid, const char* class_name, int timeout_ms) {
  DWORD start = GetTickCount();
  for (;;) {
    for (const WindowInfo& w : TopLevelWindows(pid)) {
      if (w.visible && (!class_name || w.class_name == class_name)) return w.hwnd;
    }
    if (int(GetTickCount() - start) >= timeout_ms) return nullptr;
    Sleep(50);
  }
}

bool ReadBox(HWND dialog, Box* box) {
  if (!IsWindow(dialog)) return false;
  box->hwnd = dialog;
  box->caption = WindowText(dialog);
  box->controls.clear();
  EnumChildWindows(dialog, CollectChildren, reinterpret_cast<LPARAM>(&box->controls));
  // A message box's text is its one text-bearing static control; Windows
  // gives it id 0xFFFF, other implementations another id.
  box->text.clear();
  HWND text = GetDlgItem(dialog, 0xFFFF);
  if (!text || !IsStaticText(text)) {
    text = nullptr;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      if (IsStaticText(child) && !WindowText(child).empty()) {
        text = child;
        break;
      }
    }
  }
  if (text) box->text = WindowText(text);
  return true;
}

// The installer's progress page stays up while boxes come and go; it is no
// box to answer.
bool IsProgressPage(HWND dialog) {
  HWND bar = GetDlgItem(dialog, kProgressBarId);
  return bar && lstrcmpiA(ClassOf(bar).c_str(), "msctls_progress32") == 0;
}

bool WaitForBox(DWORD pid, int timeout_ms, Box* box) {
  HWND dialog = nullptr;
  DWORD start = GetTickCount();
  for (;;) {
    for (const WindowInfo& w : TopLevelWindows(pid)) {
      if (w.visible && w.class_name == "#32770" && !IsProgressPage(w.hwnd)) {
        dialog = w.hwnd;
        break;
      }
    }
    if (dialog || int(GetTickCount() - start) >= timeout_ms) break;
    Sleep(50);
  }
  if (!dialog) return false;
  Sleep(100);  // let the box finish laying out its controls
  return ReadBox(dialog, box);
}

std::string WindowText(HWND hwnd) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutA(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kMessageTimeoutMs, &length))
    return std::string();
  std::string text(length + 1, '\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutA(hwnd, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(&text[0]), SMTO_ABORTIFHUNG,
                           kMessageTimeoutMs, &copied))
    return std::string();
  text.resize(copied);
  return text;
}

std::string ControlText(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  return control ? WindowText(control) : std::string();
}

bool PressButton(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  if (button) return PostMessageA(button, BM_CLICK, 0, 0) != FALSE;
  // Message boxes also answer WM_COMMAND for their button ids.
  return PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0) != FALSE;
}

bool TypeText(HWND dialog, int id, const std::string& text) {
  HWND edit = GetDlgItem(dialog, id);
  if (!edit) return false;
  DWORD_PTR result = 0;
  return SendMessageTimeoutA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG,
                             kMessageTimeoutMs, &result) != 0;
}

bool SelectListEntry(HWND dialog, int id, int index) {
  HWND list = GetDlgItem(dialog, id);
  if (!list) return false;
  std::string cls = ClassOf(list);
  bool combo = lstrcmpiA(cls.c_str(), "ComboBox") == 0;
  DWORD_PTR result = 0;
  SendMessageTimeoutA(list, combo ? CB_SETCURSEL : LB_SETCURSEL, WPARAM(index), 0, SMTO_ABORTIFHUNG,
                      kMessageTimeoutMs, &result);
  if (result == DWORD_PTR(-1)) return false;
  // Tell the owner, as a user's click would.
  WORD code = combo ? CBN_SELCHANGE : LBN_SELCHANGE;
  return PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(list)) != FALSE;
}

bool SaveScreenshot(const std::string& path) {
  int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;  // top row first
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool ok = false;
  if (bitmap) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    GdiFlush();
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    const uint8_t* p = static_cast<const uint8_t*>(bits);
    for (size_t i = 0; i < size_t(width) * height; ++i) {
      rgb[i * 3] = p[i * 4 + 2];
      rgb[i * 3 + 1] = p[i * 4 + 1];
      rgb[i * 3 + 2] = p[i * 4];
    }
    ok = WritePng(path, width, height, rgb);
    SelectObject(memory, old);
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return ok;
}

}  // namespace uidriver

namespace uidriver {

bool IsWizardPage(const Box& box) {
  for (const auto& c : box.controls)
    if (c.id == kPageAcceptId) return true;
  return false;
}

int FirstButton(const Box& box) {
  for (const auto& c : box.controls)
    if (lstrcmpiA(c.class_name.c_str(), "Button") == 0) return c.id;
  return IDOK;
}

RunResult RunAnswering(const std::string& command_line, const RunOptions& options) {
  RunResult result;
  Process process;
  if (!Start(command_line, &process, nullptr, options.application)) return result;
  result.started = true;
  DWORD start = GetTickCount();
  for (;;) {
    if (WaitForSingleObject(process.handle, 50) == WAIT_OBJECT_0) break;
    Box box;
    if (WaitForBox(process.pid, 0, &box) && IsWizardPage(box)) {
      // Pages are accepted as they come; the run's boxes are what callers
      // compare, the pages are kept apart.
      result.pages.push_back({box.caption, ControlText(box.hwnd, kPageHeadingId)});
      PressButton(box.hwnd, kPageAcceptId);
      for (int i = 0; i < 100 && IsWindow(box.hwnd) && IsWindowVisible(box.hwnd); ++i) Sleep(20);
    } else if (box.hwnd) {
      result.boxes.push_back({box.caption, box.text});
      if (options.on_box) options.on_box(box, options.on_box_context);
      PressButton(box.hwnd, options.press ? options.press : FirstButton(box));
      for (int i = 0; i < 100 && IsWindow(box.hwnd) && IsWindowVisible(box.hwnd); ++i) Sleep(20);
    }
    if (int(GetTickCount() - start) > options.timeout_ms) {
      Kill(&process);
      result.timed_out = true;
      return result;
    }
  }
  DWORD code = 0;
  WaitExit(&process, 5000, &code);
  result.exit_code = code;
  return result;
}

ScratchFolder::ScratchFolder(const char* prefix) {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  static int counter = 0;
  char name[MAX_PATH];
  wsprintfA(name, "%s%s %lu-%d", temp, prefix, GetCurrentProcessId(), ++counter);
  path_ = name;
  CreateDirectoryA(path_.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() {
  // SHFileOperation wants a double-terminated list.
  std::string from = path_;
  from.push_back('\0');
  SHFILEOPSTRUCTA op = {};
  op.wFunc = FO_DELETE;
  op.pFrom = from.c_str();
  op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
  SHFileOperationA(&op);
}

}  // namespace uidriver
