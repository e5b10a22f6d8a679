// The portable parts of system information: error texts, the temporary
// folder rules, the bit width and the error-box seam.
#include "core/nr_sysinfo.h"

namespace {

const char kUnknownErrorText[] = "Unknown";
const char kFallbackTempFolder[] = "c:\\temp";
const char kBits64[] = "64";
const char kBits32[] = "32";

// Null stands for the default box, so nothing has to be installed before the first error is shown.
ErrorBoxFunction g_errorBox = nullptr;

}  // namespace

String SystemErrorText(uint32_t error) {
    if (error == 0) {
        return String();
    }
    if (error == kUnknownErrorCode) {
        return String(kUnknownErrorText);
    }
    String text = SysInfoErrorMessage(error);
    // The platform layer delivers the message untrimmed, so trailing blanks and line breaks are
    // removed here.
    text.TrimRight();
    return text;
}

String TempFolder() {
    String folder = SysInfoTempPath();
    if (folder.IsEmpty()) {
        folder = kFallbackTempFolder;
    }
    folder.EnsureTrailingChar('\\');
    return folder;
}

bool Is64BitSystem() { return SystemVersion().is64Bit; }

const char* BitWidthText() { return Is64BitSystem() ? kBits64 : kBits32; }

ErrorBoxFunction SetErrorBoxFunction(ErrorBoxFunction function) {
    // Reports the default function instead of null, so the caller gets something it can call
    // directly or pass back later to restore the earlier state.
    ErrorBoxFunction previous = g_errorBox != nullptr ? g_errorBox : &SysInfoDefaultErrorBox;
    g_errorBox = function;
    return previous;
}

void ShowErrorBox(const char* text, const char* caption) {
    if (g_errorBox != nullptr) {
        g_errorBox(text, caption);
    } else {
        SysInfoDefaultErrorBox(text, caption);
    }
}
