#include "engine/install_log.h"

#include "core/nr_datetime.h"
#include "core/nr_path.h"
#include "core/nr_sysinfo.h"
#include "engine/engine_io_texts.h"

namespace {

// The working file is written with the plain handle; the block copies it
// back in pieces of this size.
const int32_t kCopyPiece = 65536;

// Read-write with read sharing, created when missing, at the end.
const uint32_t kLogFileMode = kOpenOrCreate | kOpenShareRead | kOpenAppend;

}  // namespace

InstallLog::~InstallLog() { Discard(); }

bool InstallLog::Open() {
    Discard();
    if (file_.Open(String(), kOpenTempInTempFolder | kOpenCreateAlways) != kFileOk) {
        // A name may have been made before the open failed.
        if (!file_.Path().IsEmpty()) DeleteDiskFile(file_.Path());
        return false;
    }
    path_ = file_.Path();
    return true;
}

bool InstallLog::Write(const void* bytes, int32_t n) {
    if (!file_.IsOpen()) return false;
    return file_.Write(bytes, n);
}

void InstallLog::Action(const char* what, const String& object) {
    WriteFormat(kLogActionFormat, what, object.Text());
}

void InstallLog::Ok() { WriteText(kLogOk); }

void InstallLog::Failed(uint32_t systemError) {
    String text = SystemErrorText(systemError);
    WriteFormat(kLogFailedCode, int(systemError), text.Text());
}

void InstallLog::Crashed() { WriteText(kLogCrashed); }

bool InstallLog::CopyBodyTo(OutputStream& out) {
    if (!file_.IsOpen()) return true;
    int64_t end = file_.Size();
    if (end < 0 || !file_.Seek64(0)) return false;
    String piece;
    piece.SetLength(kCopyPiece);
    bool ok = true;
    for (int64_t done = 0; done < end && ok;) {
        int32_t n = int32_t(end - done < kCopyPiece ? end - done : kCopyPiece);
        ok = file_.Read(piece.Data(), n) && out.Write(piece.Data(), n);
        done += n;
    }
    file_.Seek64(end);
    return ok;
}

void InstallLog::Discard() {
    file_.Close();
    if (!path_.IsEmpty()) {
        DeleteDiskFile(path_);
        path_.Clear();
    }
}

void InstallLog::SetRunFolders(const String& installFolder, const String& uninstallFolder) {
    installFolder_ = installFolder;
    uninstallFolder_ = uninstallFolder;
}

String InstallLog::LogFilePath() const {
    if (uninstallFolder_.IsBlank()) return String();
    return JoinPath(uninstallFolder_, kInstallLogFileName);
}

InstallLog& TheInstallLog() {
    static InstallLog log;
    return log;
}

String& FailureText() {
    static String text;
    return text;
}

String FormatLogBlockHeader(const LogBlockHeader& header, bool fileHadContent) {
    String text;
    if (fileHadContent) text.Append(kLogSeparator);
    text.AppendFormat(kLogProductLine, header.displayName.Text());
    text.AppendFormat(kLogDateLine, header.dateText.Text());
    if (header.showInstallType) {
        text.AppendFormat(kLogTypeLine, header.reinstall ? kLogTypeReinstall : kLogTypeNew);
    }
    text.AppendFormat(kLogLocationLine, header.installFolder.Text());
    text.Append(kLogInstallerVersionLine);
    if (!header.productVersion.IsEmpty()) {
        text.AppendFormat(kLogProductVersionLine, header.productVersion.Text());
    }
    if (!header.replacedVersion.IsEmpty()) {
        text.AppendFormat(kLogOverwritingLine, header.replacedVersion.Text());
    }
    text.AppendFormat(kLogSystemLine, header.systemName.Text());
    return text;
}

String FormatLogBlockClosing(const String& failureText, const String& completedText) {
    String text("\r\n");
    if (!failureText.IsEmpty()) {
        text.Append(kLogFailureSummary);
        text.Append(failureText);
    } else {
        text.Append(completedText);
        text.Append("\r\n");
    }
    return text;
}

bool AppendLogBlock(const String& logPath, const LogBlockHeader& header, InstallLog& body,
                    const String& failureText, const String& completedText) {
    if (logPath.IsBlank()) return false;
    DiskFile file;
    if (file.Open(logPath, kLogFileMode) != kFileOk) return false;
    int64_t size = file.Size();
    if (size < 0 || !file.SeekFromEnd(0)) return false;
    bool ok = file.WriteString(FormatLogBlockHeader(header, size > 0));
    ok = ok && body.CopyBodyTo(file);
    ok = ok && file.WriteString(FormatLogBlockClosing(failureText, completedText));
    file.Close();
    return ok;
}

LogBlockHeader CurrentLogBlockHeader(const InstallLog& log, bool reinstall) {
    const InstallScript& script = TheInstallScript();
    LogBlockHeader header;
    header.displayName = script.productName;  // the command line's name already in it
    header.dateText = DateTime::FormatNow(kLogDatePattern);
    header.showInstallType = script.ProductFlag(kFlagCanUninstall);
    header.reinstall = reinstall;
    header.installFolder = log.InstallFolder();
    header.productVersion = script.productVersion;
    header.replacedVersion = log.ReplacedVersion();
    header.systemName = OsName(0);
    return header;
}

bool LogBlockWanted(const InstallScript& script, bool hasFailures) {
    return hasFailures || script.ProductFlag(kFlagAlwaysWriteLog);
}

EndReport ChooseEndReport(InstallScript& script, bool showCompletion, bool silent,
                          bool hasFailures) {
    if (!showCompletion || silent) return kEndReportNone;
    if (hasFailures) return kEndReportAskOpenLog;
    if (script.ProductFlag(kFlagNoCompletionReport)) return kEndReportNone;
    if (!script.ProductFlag(kFlagAlwaysWriteLog)) script.SetProductFlag(kFlagSummaryOffersLog, false);
    bool offers = !script.endTexts[kEndFirstDocument].IsEmpty() ||
                  !script.endTexts[kEndProgram].IsEmpty() ||
                  !script.endTexts[kEndSecondDocument].IsEmpty() ||
                  script.ProductFlag(kFlagSummaryOffersLog);
    if (offers && !script.ProductFlag(kFlagRestartNeeded)) return kEndReportSummaryPage;
    return kEndReportCompletionBox;
}

namespace {
SummaryPageFunction g_summaryPage = nullptr;
}  // namespace

void SetSummaryPageFunction(SummaryPageFunction function) { g_summaryPage = function; }
SummaryPageFunction CurrentSummaryPageFunction() { return g_summaryPage; }
