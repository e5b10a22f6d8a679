// The crash reporting settings of a build: the support form's endpoint
// (empty: reports are never sent), the support mailbox (empty: the dialog
// offers no "Inform Us") and the organisation named in the apology.
//
// They live in the installer's resources: the builder adds an RCDATA
// resource named "CRASHSETTINGS" to its copy of the stub, holding the
// 16-byte signature and then the three texts, each ended by a zero byte. A
// stub without the resource reports nothing and offers no "Inform Us". The
// layout is portable; reading the resource is in crash_settings_win32.cpp.
#pragma once

#include <stdint.h>

#include "core/nr_string.h"

struct CrashReportSettings {
    String endpoint;
    String mailbox;
    String organisation;

    bool IsEmpty() const { return endpoint.IsEmpty() && mailbox.IsEmpty() && organisation.IsEmpty(); }
};

const char kCrashSettingsResourceName[] = "CRASHSETTINGS";
const uint16_t kCrashSettingsResourceType = 10;  // RT_RCDATA
const char kCrashSettingsSignature[] = "OstrivaneCrashV1";
const int32_t kCrashSettingsSignatureSize = 16;

// The resource's bytes; false when a text holds a zero byte.
bool EncodeCrashSettings(const CrashReportSettings& settings, String& block);

// The settings from the resource's bytes. Bytes without the signature, or
// with a text that runs past their end, give empty settings and false.
bool DecodeCrashSettings(const void* bytes, int32_t size, CrashReportSettings& settings);
