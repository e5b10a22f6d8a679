// Operations the system performs at the next restart (see nr_file.h): the
// NT family's pending-operations list through MoveFileExA, and the
// "[rename]" section of wininit.ini that the older family works through at
// start (also the NT fallback where wininit.exe exists).
#include "core/nr_file.h"
#include "core/nr_file_sys.h"
#include "core/nr_path.h"
#include "core/nr_sysinfo.h"

namespace {

const char kWininitIni[] = "wininit.ini";
const char kWininitExe[] = "wininit.exe";
const char kRenameSection[] = "[rename]";
const char kDeleteTarget[] = "NUL";
const char kEntryAfterSection[] = "\r\n%s=%s";
const char kNewSection[] = "[rename]\r\n%s=%s";

String WindowsFolderPath() {
    char buffer[1024];
    return SysWindowsFolder(buffer, sizeof(buffer)) > 0 ? String(buffer) : String();
}

}  // namespace

void InsertWininitEntry(String& text, const String& name, const String& value) {
    int32_t section = text.Find(kRenameSection, 0, kFindNoCase);
    String entry;
    if (section >= 0) {
        // The newest entry becomes the first of the section.
        entry.Format(kEntryAfterSection, name.Text(), value.Text());
        text.Insert(section + int32_t(sizeof(kRenameSection) - 1), entry);
        return;
    }
    if (!text.LastCharIs('\r') && !text.LastCharIs('\n')) text.Append("\r\n");
    entry.Format(kNewSection, name.Text(), value.Text());
    text.Append(entry);
}

bool AddWininitEntry(const String& name, const String& value) {
    String folder = WindowsFolderPath();
    if (folder.IsEmpty()) {
        SysSetLastError(kErrPathNotFound);
        return false;
    }
    DiskFile file;
    if (file.Open(JoinPath(folder, kWininitIni), kOpenOrCreate) != kFileOk) return false;
    String text;
    if (!file.ReadAll(text)) return false;
    InsertWininitEntry(text, name, value);
    return file.Seek64(0) && file.Write(text.Data(), text.Length()) && file.SetEndOfFile();
}

bool ScheduleRestartOperation(const String& source, const String* destination) {
    if (source.IsBlank() || (destination && destination->IsBlank())) {
        SysSetLastError(kErrInvalidParameter);
        return false;
    }
    if (SystemVersion().platform == kPlatformNt) {
        if (SysMoveFileAtRestart(source.Text(), destination ? destination->Text() : nullptr)) {
            return true;
        }
        uint32_t error = SysLastError();
        String folder = WindowsFolderPath();
        if (folder.IsEmpty() || !FileExists(JoinPath(folder, kWininitExe))) {
            SysSetLastError(error);
            return false;
        }
    }
    String name = destination ? ShortPath(*destination) : String(kDeleteTarget);
    return AddWininitEntry(name, ShortPath(source));
}
