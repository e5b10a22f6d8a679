// Probe program for the reboot-time operations on the older Windows family:
// started with Wine reporting Windows 98, it schedules a move and then a
// deletion, so that the test can read wininit.ini. The exit code is the
// platform id times ten plus the number of operations that succeeded.
#include "core/nr_sysinfo.h"
#include "engine/reboot_operations.h"

int main(int argc, char** argv) {
    if (argc < 4) return 99;
    int done = 0;
    if (ScheduleMoveAtRestart(String(argv[1]), String(argv[2]))) done++;
    if (ScheduleDeletionAtRestart(String(argv[3]))) done++;
    return int(SystemVersion().platform) * 10 + done;
}
