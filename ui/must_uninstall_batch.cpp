#include "ui/must_uninstall_batch.h"

#include "core/nr_path.h"
#include "ui/ui_texts.h"

namespace {

// One batch line: "%" stands for itself only when doubled, and a CR or LF
// would end the line early.
void AppendBatchLine(String& batch, const String& command) {
    String line(command);
    line.ReplaceAll("%", "%%");
    line.ReplaceChar('\r', ' ');
    line.ReplaceChar('\n', ' ');
    batch.AppendLine(line.Text());
}

}  // namespace

String MustUninstallBatchPath(const String& tempFolder) {
    return JoinPath(tempFolder, String(kMustUninstallBatchName));
}

String BuildMustUninstallBatch(const String& uninstallCommand, const String& ownCommandLine,
                               const String& batchPath) {
    String batch;
    AppendBatchLine(batch, uninstallCommand);
    AppendBatchLine(batch, ownCommandLine);
    String deletion;
    deletion.Format(kMustUninstallDeleteLine, batchPath.Text());
    AppendBatchLine(batch, deletion);
    return batch;
}
