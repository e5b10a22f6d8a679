#include "uninstall/self_delete.h"

#include "core/nr_path.h"
#include "uninstall/uninstall_run_lists.h"
#include "uninstall/uninstall_texts.h"

namespace {

const char kBatchDeleteLoop[] = ":Repeat\r\ndel \"%s\"\r\nif exist \"%s\" goto Repeat\r\n";
const char kBatchPause[] = "CHOICE /T 3 /D Y\r\n";
const char kBatchRemoveFolder[] = "rd \"%s\"\r\n";
const char kBatchDeleteFile[] = "del \"%s\"\r\n";
const int kDriveRootLength = 3;

// Inside a batch file "%" starts a variable; "%%" stands for one "%".
String BatchLiteral(const String& path) {
    String text(path);
    text.ReplaceAll("%", "%%");
    return text;
}

String WithoutBackslash(const String& path) {
    String text(path);
    if (text.LastCharIs('\\')) text.EraseLast(1);
    return text;
}

// One "rd" line for each parent the installation created, after the
// installation folder itself.
void AppendParentRemoval(String& batch, const Vector<String>& createdParents) {
    for (int32_t i = 0; i < createdParents.Count() && i < kSelfDeleteMaxFolderLines; ++i)
        batch.AppendFormat(kBatchRemoveFolder, BatchLiteral(createdParents[i]).Text());
}

}  // namespace

String BuildSelfDeleteBatch(const String& programPath, const String& installFolder,
                            const String& uninstallSubdir, const String& batchPath) {
    return BuildSelfDeleteBatch(programPath, installFolder, uninstallSubdir, batchPath, Vector<String>());
}

String BuildSelfDeleteBatch(const String& programPath, const String& installFolder,
                            const String& uninstallSubdir, const String& batchPath,
                            const Vector<String>& createdParents) {
    String program = BatchLiteral(programPath);
    String batch;
    if (!program.IsEmpty()) batch.Format(kBatchDeleteLoop, program.Text(), program.Text());
    batch.Append(kBatchPause);
    batch.AppendFormat(kBatchRemoveFolder,
                       BatchLiteral(JoinPath(installFolder, uninstallSubdir)).Text());
    String sub(uninstallSubdir);
    for (int lines = 1; lines < kSelfDeleteMaxFolderLines; ++lines) {
        sub = ParentPath(sub);
        if (sub.IsEmpty()) break;
        batch.AppendFormat(kBatchRemoveFolder, BatchLiteral(JoinPath(installFolder, sub)).Text());
    }
    batch.AppendFormat(kBatchRemoveFolder, BatchLiteral(installFolder).Text());
    AppendParentRemoval(batch, createdParents);
    batch.AppendFormat(kBatchDeleteFile, BatchLiteral(batchPath).Text());
    return batch;
}

Vector<String> ParentsOfInstallFolder(const Vector<String>& listedFolders, const String& installFolder) {
    Vector<String> parents;
    String below = WithoutBackslash(installFolder);
    below.AppendChar('\\');
    for (int32_t i = 0; i < listedFolders.Count(); ++i) {
        String folder = WithoutBackslash(listedFolders[i]);
        if (folder.Length() <= kDriveRootLength || folder.Length() + 1 >= below.Length()) continue;
        String prefix = below.Substring(0, folder.Length() + 1);
        String candidate = folder;
        candidate.AppendChar('\\');
        if (prefix.CompareNoCase(candidate) == 0) parents.Add(folder);
    }
    // Deepest first: a parent is removed only after the folders below it.
    for (int32_t i = 1; i < parents.Count(); ++i)
        for (int32_t j = i; j > 0 && parents[j].Length() > parents[j - 1].Length(); --j) {
            String swap = parents[j];
            parents[j] = parents[j - 1];
            parents[j - 1] = swap;
        }
    while (parents.Count() > kSelfDeleteMaxFolderLines) parents.RemoveLast();
    return parents;
}

String SelfDeleteTarget(const String& uninstallCommand, const String& uninstallFolder) {
    String command(uninstallCommand);
    command.Trim();
    String program;
    if (command.BeginsWith("\"")) {
        int32_t end = command.FindChar('"', 1);
        if (end < 0) return String();
        program = command.Substring(1, end - 1);
    } else {
        int32_t end = command.FindChar(' ');
        program = end < 0 ? command : command.Substring(0, end);
    }
    if (program.IsEmpty() || uninstallFolder.IsEmpty()) return String();
    String folder = PathFolderPart(program);
    String expected(uninstallFolder);
    if (expected.LastCharIs('\\')) expected.EraseLast(1);
    if (folder.LastCharIs('\\')) folder.EraseLast(1);
    if (folder.CompareNoCase(expected) != 0) return String();
    return program;
}

String SelfDeleteBatchPath(const String& tempFolder, uint32_t processId) {
    String name;
    name.Format(kSelfDeleteBatchFormat, processId);
    return JoinPath(tempFolder, name);
}
