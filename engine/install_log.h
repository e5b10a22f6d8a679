// The installation log: `InstallLog`, the one output stream every installing
// operation appends its action lines to (kept in a working file in the
// temporary folder, never in memory), the `FailureText` of failures the user
// must hear about, the block that `FinishLog` appends to "Install.LOG" in
// the uninstall folder at the end of the run with the end-of-run report
// (completion box, summary page or the offer to open the log), and
// `ShowLog`. The block layout and the report decision are portable; the
// boxes and the shell are in install_log_win32.cpp.
#pragma once

#include <stdint.h>

#include "archive/install_script.h"
#include "core/nr_file.h"
#include "core/nr_stream.h"
#include "core/nr_string.h"

class InstallLog : public OutputStream {
public:
    InstallLog() = default;
    ~InstallLog() override;
    InstallLog(const InstallLog&) = delete;
    InstallLog& operator=(const InstallLog&) = delete;

    // Creates the working file with a unique name in the temporary folder
    // (an open log is closed and deleted first). False when none could be
    // made; the log then swallows what is written.
    bool Open();
    bool IsOpen() const { return file_.IsOpen(); }
    const String& WorkingPath() const { return path_; }

    // Appends at the end of the working file; false when it is not open.
    bool Write(const void* bytes, int32_t n) override;

    // Action-line pieces: `what "object"...` without a line end, then one
    // outcome on the same line.
    void Action(const char* what, const String& object);
    void Ok();
    // "FAILED code N: <system text>" and an empty line.
    void Failed(uint32_t systemError);
    void Crashed();

    // Copies the whole body to `out` (the working file stays positioned at
    // its end for further writes).
    bool CopyBodyTo(OutputStream& out);

    // Closes the working file and deletes it (at the end of FinishLog and
    // at process exit). Doing it twice does nothing.
    void Discard();

    // What the run sequence settles for the block's header and the log's
    // place: the installation folder, the uninstall folder (where
    // "Install.LOG" lives) and the version being replaced (empty for a new
    // installation).
    void SetRunFolders(const String& installFolder, const String& uninstallFolder);
    void SetReplacedVersion(const String& version) { replacedVersion_ = version; }
    const String& InstallFolder() const { return installFolder_; }
    const String& UninstallFolder() const { return uninstallFolder_; }
    const String& ReplacedVersion() const { return replacedVersion_; }
    // The uninstall folder joined with "Install.LOG"; empty while the
    // uninstall folder is unknown.
    String LogFilePath() const;

private:
    DiskFile file_;
    String path_;
    String installFolder_;
    String uninstallFolder_;
    String replacedVersion_;
};

// The process-wide log and failure text (live until the process ends).
InstallLog& TheInstallLog();
String& FailureText();

// --- The block appended to "Install.LOG" ---
struct LogBlockHeader {
    String displayName;
    String dateText;          // "d-M-yy h:ii:ssap" of the local time
    bool showInstallType = false;  // ProductFlags bit 2
    bool reinstall = false;
    String installFolder;
    String productVersion;
    String replacedVersion;
    String systemName;
};

// The header lines, led by the separator when the file already held text.
String FormatLogBlockHeader(const LogBlockHeader& header, bool fileHadContent);
// After the body: CR LF, then the failure summary and the failure text, or
// the completion text (LanguageText 43) and CR LF.
String FormatLogBlockClosing(const String& failureText, const String& completedText);

// Appends header, body and closing to the log file (opened for reading and
// writing with read sharing, created when missing). False when the file
// can't be opened or written.
bool AppendLogBlock(const String& logPath, const LogBlockHeader& header, InstallLog& body,
                    const String& failureText, const String& completedText);

// The header facts of the running installation (the script and what the
// run sequence gave the log).
LogBlockHeader CurrentLogBlockHeader(const InstallLog& log, bool reinstall);

// How the end of a run is reported to the user.
enum EndReport {
    kEndReportNone,
    kEndReportAskOpenLog,     // failures: the question whether to open the log
    kEndReportSummaryPage,
    kEndReportCompletionBox,
};

// The decision of the end of the run; clears ProductFlags bit 57 when no
// block will be written, so that the summary page offers no log to view.
EndReport ChooseEndReport(InstallScript& script, bool showCompletion, bool silent,
                          bool hasFailures);
// True when the block goes to "Install.LOG" (bit 6, or failures).
bool LogBlockWanted(const InstallScript& script, bool hasFailures);

// Writes the block and reports the end of the run (see the report above);
// then closes and deletes the working file. Safe to call from the crash
// handler: a call while another is running returns at once.
void FinishLog(bool reinstall, bool showCompletion, String failureText);
// Opens "Install.LOG" through the shell, else with notepad; failures ignored.
void ShowLog();

// The summary page of the wizard, shown through this seam by FinishLog
// (the pages register it; without one the completion box is shown).
typedef void (*SummaryPageFunction)();
void SetSummaryPageFunction(SummaryPageFunction function);
SummaryPageFunction CurrentSummaryPageFunction();
