// The installation folder's PATH line in "autoexec.bat" at the root of the
// boot drive (the drive of the "BootDir" setting, else C:).
#include <windows.h>

#include "core/nr_file.h"
#include "core/nr_path.h"
#include "core/nr_registry.h"
#include "engine/registry_entries.h"
#include "engine/registry_texts.h"

namespace {

String AutoexecPath() {
    String bootDir = RegistryKey::ReadAt(HKEY_LOCAL_MACHINE, (String(kBootDirKey) + "\\" + kBootDirValue).Text(), "",
                                         kRegOpenOnly);
    String path;
    path.Format("%c:\\%s", BootDriveLetter(bootDir), kAutoexecFileName);
    return path;
}

}  // namespace

String UpdateAutoexecPath(const String& installFolder, bool add) {
    String path = AutoexecPath();
    DiskFile file;
    String text;
    if (file.Open(path, add ? kOpenOrCreate : kOpenExisting) != kFileOk || !file.ReadAll(text))
        return AutoexecFailureText(path, installFolder, add);
    String line = PathLineForFolder(ShortPath(installFolder));
    bool changed = add ? AddPathLine(text, line) : RemovePathLineFrom(text, line);
    if (!changed) return String();
    // Rewritten from its start and cut at the new end.
    bool written = file.Seek64(0) && file.Write(text.Data(), text.Length()) && file.SetEndOfFile();
    file.Close();
    return written ? String() : AutoexecFailureText(path, installFolder, add);
}
