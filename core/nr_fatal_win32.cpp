// Windows platform part of the fatal-error road: the default display is a
// task-modal, topmost error box without owner; start-up looks up the wide
// case functions of user32, which old systems may lack.
#include <windows.h>

#include "core/nr_fatal.h"

// Fixed texts of this module.
static const char kUserLibrary[] = "user32.dll";
static const char kIsCharLowerW[] = "IsCharLowerW";
static const char kIsCharUpperW[] = "IsCharUpperW";
static const char kIsCharAlphaW[] = "IsCharAlphaW";
static const char kCharLowerW[] = "CharLowerW";
static const char kCharUpperW[] = "CharUpperW";
static const char kFatalCaptionFormat[] = "FATAL ERROR - %s";
static const int kCaptionCapacity = 512;

void LookUpWideCaseFunctions(WideCaseFunctions& functions) {
    HMODULE user = LoadLibraryA(kUserLibrary);
    if (user == nullptr) {
        functions = WideCaseFunctions{nullptr, nullptr, nullptr, nullptr, nullptr};
        return;
    }
    functions.isCharLowerW = reinterpret_cast<void*>(GetProcAddress(user, kIsCharLowerW));
    functions.isCharUpperW = reinterpret_cast<void*>(GetProcAddress(user, kIsCharUpperW));
    functions.isCharAlphaW = reinterpret_cast<void*>(GetProcAddress(user, kIsCharAlphaW));
    functions.charLowerW = reinterpret_cast<void*>(GetProcAddress(user, kCharLowerW));
    functions.charUpperW = reinterpret_cast<void*>(GetProcAddress(user, kCharUpperW));
}

static void FormatCaption(char* caption, const char* fmt, ...) NR_PRINTF_FORMAT(2, 3);

static void FormatCaption(char* caption, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    FormatText(caption, kCaptionCapacity, fmt, args);
    va_end(args);
}

void DefaultFatalDisplay(const char* text) {
    char caption[kCaptionCapacity];
    FormatCaption(caption, kFatalCaptionFormat, ApplicationName());
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    MessageBoxA(nullptr, text != nullptr ? text : "", caption,
                MB_OK | MB_ICONERROR | MB_TOPMOST | MB_TASKMODAL);
}
