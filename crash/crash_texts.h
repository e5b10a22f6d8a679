// Fixed texts of crash reporting: the exception names, the labels of the
// report, the dialog's texts and the pieces of the submission.
#pragma once

#include <stdint.h>

// --- Exception names (searched in this order) ---
struct ExceptionNameEntry {
    uint32_t code;
    const char* text;
};

const ExceptionNameEntry kExceptionNames[] = {
    {0xC0000005u, "Illegal memory access."},
    {0xC000008Cu, "Array element is out of bounds."},
    {0x80000003u, "Breakpoint encountered."},
    {0x80000002u, "Misaligned memory access."},
    {0xC000008Du, "One of the operands in a floating-point operation is denormal (too small to represent)."},
    {0xC000008Eu, "Floating-point division by zero."},
    {0xC000008Fu, "Floating-point operation cannot be represented exactly as a decimal fraction."},
    {0xC0000090u, "Invalid floating point operation."},
    {0xC0000091u, "The exponent of a floating-point operation is greater than the magnitude allowed by the "
                  "corresponding type."},
    {0xC0000092u, "The stack overflowed or underflowed as the result of a floating-point operation."},
    {0xC0000093u, "The exponent of a floating-point operation is less than the magnitude allowed by the "
                  "corresponding type."},
    {0xC000001Du, "Invalid instruction executed."},
    {0xC0000006u, "Failed to load page into physical memory."},
    {0xC0000094u, "Integer divide by zero."},
    {0xC0000095u, "Integer overflow."},
    {0xC0000026u, "An exception handler returned an invalid disposition."},
    {0xC0000025u, "Cannot continue after a noncontinuable exception occurred."},
    {0xC0000096u, "Attempt to execute a privileged instruction."},
    {0x80000004u, "Single step."},
    {0xC00000FDu, "Stack overflow."},
    {0xC000013Au, "Ctrl+C pressed."},
    {0x80000001u, "Memory Allocated as PAGE_GUARD by VirtualAlloc() was accessed."},
    {0xC0000017u, "Called by HeapAlloc() if you specify HEAP_GENERATE_EXCEPTIONS and there is no memory or heap "
                  "corruption."},
    {0xC015000Fu, "The activation context being deactivated is not the most recently activated one."},
    {0xE06D7363u, "A C++ exception was thrown and not caught."},
};

// --- The report ---
const char kReportException[] = "Exception: ";
const char kReportProduct[] = "\r\nProduct: ";
const char kReportCodeAndAddress[] = "Exception code: %08X\r\nAddress: %08X\r\n";
const char kReportModule[] = "Module: ";
const char kReportReadWrite[] = "Read/write: %s\r\nMemory address: %08X\r\n";
const char kReportWrite[] = "write";
const char kReportRead[] = "read";
const char kReportThreads[] = "Thread ID: %u  Main Thread: %u\r\n";
const char kReportTimes[] = "Process/kernel/user time: ";
const char kReportTimesSeparator[] = " / ";
const char kReportOs[] = "OS: ";
const char kReportBrowser[] = "IE: ";
const char kReportLanguage[] = "Language: ";
const char kReportLocale[] = "Locale: 0x%X  Codepage: %u\r\n";
const char kReportOutOfMemory[] = "A previous out-of-memory condition occurred.\r\n";
const char kReportRegisters[] = "\r\nCPU Registers:\r\nFlags: %08X";
const char kReportRegister[] = "\r\n%s: %08X";
const char kReportModules[] = "\r\n\r\nModules:\r\n";
const char kReportModuleLine[] = "%08X %08X %s\r\n";
const char kReportCallStack[] = "\r\nCall Stack:\r\n";
const char kReportFrameLine[] = "%08X %08X %s";
const char kLineEnd[] = "\r\n";

// Register labels, each already padded to the column of the values.
const char* const kReportRegisterLabels[] = {
    "  EAX", "  EBX", "  ECX", "  EDX", "  EDI", "  ESI", "  EIP", "  EBP", "  ESP",
    "   CS", "   DS", "   ES", "   FS", "   GS", "   SS",
};

// A symbol that the program's own module reports for many of its addresses
// when the debug-help library knows only its imports: it is left out there.
const char kMisleadingOwnSymbol[] = "CoInitializeEx";

// Where the browser's version is read (HKEY_LOCAL_MACHINE).
const char kBrowserVersionKey[] = "SOFTWARE\\Microsoft\\Internet Explorer\\Version";

// --- The dialog ---
const char kCrashDialogTemplate[] = "ExceptionDlg";
const char kCrashDialogCaption[] = "Illegal Operation";
const char kCrashApology[] =
    "We apologize for the inconvenience, but the program has performed an illegal operation and must "
    "close.  Please report this problem to %s by clicking the \"Inform Us\" button below.";

// --- The submission ---
const double kInstallerVersionNumber = 25.1;
const char kSubmissionSubject[] = "Exception - Installer %.1f: %s";
const char kInternalHeaderLine[] = "X-Quillmoor-Internal: 2";
const char kSubmissionEmailHeader[] = "X-Exception-Email: ";
const char kSubmissionReplyToHeader[] = "Reply-To: ";
const char kSubmissionEmailLine[] = "\r\nEmail: ";
const char kSubmissionComments[] = "\r\nComments:\r\n";
const char kFormFieldFrom[] = "from";
const char kFormFieldBody[] = "body";
const char kFormFieldSubject[] = "subject";
const char kFormFieldHeaders[] = "headers";

// --- The log ---
const char kLogCrashed[] = "\r\n\r\nINSTALLER CRASHED!\r\n";
