// Entry point of the installer stub: everything happens in the engine's
// start-up, which never returns.
#include <windows.h>

#include "engine/startup.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    RunInstaller(instance, commandLine);
}
