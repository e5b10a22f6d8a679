// The network layer's start: Windows Sockets 2.2 once per process, its
// clean-up at exit, and the local host's canonical name.
#include <winsock2.h>
#include <windows.h>
#include <stdlib.h>

#include "net/http_client.h"

namespace {

const LONG kNotStarted = 0;
const LONG kStarting = 1;
const LONG kStarted = 2;
const LONG kStartFailed = 3;
const int kHostNameCapacity = 256;

volatile LONG gNetworkState = kNotStarted;
String gLocalHostName;

void CleanUpNetwork() { WSACleanup(); }

void LookUpLocalHostName() {
    char name[kHostNameCapacity] = {};
    if (gethostname(name, sizeof name - 1) != 0) return;
    const hostent* entry = gethostbyname(name);
    String canonical(entry != nullptr && entry->h_name != nullptr ? entry->h_name : name);
    canonical.Trim();
    canonical.ReplaceChar(' ', '.');
    gLocalHostName = canonical;
}

}  // namespace

bool StartNetwork() {
    LONG previous = InterlockedCompareExchange(&gNetworkState, kStarting, kNotStarted);
    if (previous == kNotStarted) {
        WSADATA data;
        bool started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
        if (started) {
            atexit(CleanUpNetwork);
            LookUpLocalHostName();
        }
        InterlockedExchange(&gNetworkState, started ? kStarted : kStartFailed);
        return started;
    }
    // Another thread is starting the layer: its outcome is ours.
    while (gNetworkState == kStarting) Sleep(1);
    return gNetworkState == kStarted;
}

const String& LocalHostName() { return gLocalHostName; }
