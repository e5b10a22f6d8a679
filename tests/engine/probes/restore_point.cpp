// Probe program for the restore point: begins one (twice, so that a caught
// fault is seen to leave the process able to go on) and commits it, and
// writes the outcomes to the file named on its command line, one line
// each: "begin <0|1> <error text>" twice, then "commit <0|1>".
#include <windows.h>
#include <objbase.h>

#include "core/nr_file.h"
#include "engine/restore_point.h"

int main(int argc, char** argv) {
    if (argc < 2) return 99;
    OleInitialize(nullptr);
    String report;
    for (int i = 0; i < 2; ++i) {
        String error;
        bool begun = BeginRestorePoint(String("Ostrivane Probe 1.0"), error);
        report.AppendFormat("begin %d %s\r\n", begun ? 1 : 0, error.Text());
    }
    report.AppendFormat("commit %d\r\n", CommitRestorePoint() ? 1 : 0);
    return SaveFile(String(argv[1]), report) == kFileOk ? 0 : 98;
}
