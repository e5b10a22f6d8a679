// The removal notice: one GET of an address on a worker thread, its answer
// discarded, sent after a successful uninstall ("NotifyURL") and at the end
// of an installation whose script names a notice address. The process exit
// waits for it.
#pragma once

#include "core/nr_string.h"

// The address with every "%version%" (ASCII case ignored) replaced by the
// version.
String NoticeAddress(const String& address, const String& version);

// Does nothing for an empty address. Otherwise starts the worker thread
// that fetches NoticeAddress(address, version); an earlier notice is
// waited for first.
void StartRemovalNotice(const String& address, const String& version);

// Waits for the notice's worker, when one was started, and releases it.
// The wait ends after the inactivity limit and a short grace even when a
// server keeps the fetch alive by trickling data.
void WaitForRemovalNotice();
