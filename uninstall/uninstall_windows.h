// The uninstall run's windows: the background window and the progress page
// of the UI library behind the run's `UninstallProgress` interface.
#pragma once

// Registers the windows for the uninstall run.
void UseUninstallWindows();
