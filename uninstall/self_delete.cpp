#include "uninstall/self_delete.h"

#include "core/nr_path.h"
#include "uninstall/uninstall_run_lists.h"
#include "uninstall/uninstall_texts.h"

namespace {

const char kBatchDeleteLoop[] = ":Repeat\r\ndel \"%s\"\r\nif exist \"%s\" goto Repeat\r\n";
const char kBatchPause[] = "CHOICE /T 3 /D Y\r\n";
const char kBatchRemoveFolder[] = "rd \"%s\"\r\n";
const char kBatchDeleteFile[] = "del \"%s\"\r\n";

// Inside a batch file "%" starts a variable; "%%" stands for one "%".
String BatchLiteral(const String& path) {
    String text(path);
    text.ReplaceAll("%", "%%");
    return text;
}

}  // namespace

String BuildSelfDeleteBatch(const String& programPath, const String& installFolder,
                            const String& uninstallSubdir, const String& batchPath) {
    String program = BatchLiteral(programPath);
    String batch;
    batch.Format(kBatchDeleteLoop, program.Text(), program.Text());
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
    batch.AppendFormat(kBatchDeleteFile, BatchLiteral(batchPath).Text());
    return batch;
}

String SelfDeleteBatchPath(const String& tempFolder, uint32_t processId) {
    String name;
    name.Format(kSelfDeleteBatchFormat, processId);
    return JoinPath(tempFolder, name);
}
