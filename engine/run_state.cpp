#include "archive/install_script.h"
#include "engine/installer_pages.h"
#include "engine/run_state.h"

RunState& TheRunState() {
    static RunState state;
    return state;
}

namespace {
InstallerPages g_defaultPages;
InstallerPages* g_pages = &g_defaultPages;
}  // namespace

InstallerPages& ThePages() { return *g_pages; }

void SetInstallerPages(InstallerPages* pages) { g_pages = pages ? pages : &g_defaultPages; }

void InstallerPages::SetStatusText(int id) { SetStatusLine(LanguageText(id)); }
