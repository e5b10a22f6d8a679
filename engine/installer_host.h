// The ArchiveHost the installer hands to the archive reader: the system's
// folders and volume files come from SystemArchiveHost; path variables,
// boxes, the progress page and the status minimum from the engine and UI.
#pragma once

#include "archive/installer_archive.h"

class InstallerArchiveHost : public SystemArchiveHost {
public:
    void ExpandPathVariables(InstallScript& script, String& text) override;
    bool AskOkCancel(const String& text, const String& caption) override;
    bool AskYesNo(const String& text, const String& caption) override;
    void CancelRun() override;
    void SetStatusText(const String& text) override;
    void SetProgress(int position) override;
    void MarkStepTime() override;
    void WaitMinimumStepTime() override;
    void PumpMessages() override;
    void CreateBackgroundWindow(const InstallScript& script) override;
};

InstallerArchiveHost& TheInstallerArchiveHost();
