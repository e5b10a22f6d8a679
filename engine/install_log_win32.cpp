// The end-of-run report and the opening of "Install.LOG" (boxes, the
// summary page seam, the shell).
#include "engine/install_log.h"

#include <windows.h>

#include "core/nr_process.h"
#include "engine/engine_io_texts.h"
#include "ui/message_boxes.h"

namespace {

bool g_finishing = false;

}  // namespace

void FinishLog(bool reinstall, bool showCompletion, String failureText) {
    // The crash handler calls this too, possibly while a first call runs.
    if (g_finishing) return;
    g_finishing = true;
    InstallScript& script = TheInstallScript();
    InstallLog& log = TheInstallLog();
    String logPath = log.LogFilePath();
    bool hasFailures = !failureText.IsEmpty();
    bool offerToOpen = false;

    switch (ChooseEndReport(script, showCompletion, IsSilentRun(), hasFailures)) {
        case kEndReportAskOpenLog: {
            String question = FormatLanguageText(LanguageText(kLangOpenLogQuestion), logPath.Text());
            String caption = LanguageText(kLangOpenLogCaption);
            offerToOpen = AskYesNo(question.Text(), caption.Text());
            break;
        }
        case kEndReportSummaryPage:
            if (SummaryPageFunction page = CurrentSummaryPageFunction()) {
                page();
                break;
            }
            [[fallthrough]];
        case kEndReportCompletionBox: {
            String text = LanguageText(kLangCompletedMessage);
            String caption = LanguageText(kLangCompletedCaption);
            ShowMessage(text.Text(), caption.Text(), kBoxOk | kBoxIconInformation, nullptr);
            break;
        }
        case kEndReportNone:
            break;
    }

    if (LogBlockWanted(script, hasFailures)) {
        LogBlockHeader header = CurrentLogBlockHeader(log, reinstall);
        String completed = LanguageText(kLangCompletedCaption);
        if (!AppendLogBlock(logPath, header, log, failureText, completed)) offerToOpen = false;
    } else {
        offerToOpen = false;
    }
    if (offerToOpen) ShowLog();
    log.Discard();
    failureText.Clear();
    g_finishing = false;
}

void ShowLog() {
    String path = TheInstallLog().LogFilePath();
    if (path.IsEmpty()) return;
    if (ShellOpen(path.Text(), nullptr, nullptr, nullptr, SW_SHOWNORMAL)) return;
    String command;
    command.Format(kLogNotepadCommand, path.Text());
    RunProgram(command.Text(), 0);
}
