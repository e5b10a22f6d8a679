#include "uninstall/uninstall_progress.h"

namespace {

UninstallProgress g_quietProgress;
UninstallProgress* g_progress = &g_quietProgress;

}  // namespace

int FileProgressPosition(int32_t index, int32_t count) {
    if (count <= 0 || index < 0) return kProgressFirstFile;
    if (index > count) index = count;
    int64_t step = static_cast<int64_t>(kProgressFileSpan) * index / count;
    return kProgressFirstFile + static_cast<int>(step);
}

uint32_t StatusWaitLeft(uint32_t elapsed) {
    return elapsed >= kStatusMinimumMs ? 0 : kStatusMinimumMs - elapsed;
}

UninstallProgress* SetUninstallProgress(UninstallProgress* progress) {
    UninstallProgress* before = g_progress;
    g_progress = progress ? progress : &g_quietProgress;
    return before;
}

UninstallProgress& TheUninstallProgress() { return *g_progress; }
