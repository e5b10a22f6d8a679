#include "net/removal_notice.h"

#include <windows.h>

#include "net/http_client.h"

namespace {

// How long the exit waits beyond the inactivity limit.
const DWORD kExitGraceMs = 5000;

HANDLE gNoticeThread = nullptr;

DWORD WINAPI FetchNotice(void* parameter) {
    String* address = static_cast<String*>(parameter);
    HttpClient client;
    client.Request(address->Text(), nullptr, 0, nullptr);
    delete address;
    return 0;
}

}  // namespace

void StartRemovalNotice(const String& address, const String& version) {
    if (address.IsEmpty()) return;
    WaitForRemovalNotice();
    // The worker owns its copy; it shares nothing else with this thread.
    String* copy = new String(NoticeAddress(address, version));
    DWORD id = 0;
    gNoticeThread = CreateThread(nullptr, 0, FetchNotice, copy, 0, &id);
    if (gNoticeThread == nullptr) delete copy;
}

void WaitForRemovalNotice() {
    if (gNoticeThread == nullptr) return;
    WaitForSingleObject(gNoticeThread, kHttpInactivityLimitMs + kExitGraceMs);
    CloseHandle(gNoticeThread);
    gNoticeThread = nullptr;
}
