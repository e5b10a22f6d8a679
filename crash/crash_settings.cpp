// The layout of the crash settings block.
#include "crash/crash_settings.h"

#include <string.h>

static_assert(sizeof kCrashSettingsSignature == kCrashSettingsSignatureSize + 1, "16-byte signature");

namespace {

// The settings' texts in block order.
void Fields(CrashReportSettings& settings, String* fields[3]) {
    fields[0] = &settings.endpoint;
    fields[1] = &settings.mailbox;
    fields[2] = &settings.organisation;
}

}  // namespace

bool EncodeCrashSettings(const CrashReportSettings& settings, String& block) {
    CrashReportSettings copy = settings;
    String* fields[3];
    Fields(copy, fields);
    String texts;
    for (String* field : fields) {
        if (field->Length() > 0 && memchr(field->Data(), 0, static_cast<size_t>(field->Length()))) return false;
        texts.Append(*field);
        texts.AppendChar('\0');
    }
    block.Clear();
    block.Append(kCrashSettingsSignature, kCrashSettingsSignatureSize);
    block.Append(texts);
    return true;
}

bool DecodeCrashSettings(const void* bytes, int32_t size, CrashReportSettings& settings) {
    settings = CrashReportSettings();
    const char* data = static_cast<const char*>(bytes);
    if (!data || size < kCrashSettingsSignatureSize ||
        memcmp(data, kCrashSettingsSignature, kCrashSettingsSignatureSize) != 0)
        return false;
    CrashReportSettings read;
    String* fields[3];
    Fields(read, fields);
    int32_t at = kCrashSettingsSignatureSize;
    for (String* field : fields) {
        const void* end = at < size ? memchr(data + at, 0, static_cast<size_t>(size - at)) : nullptr;
        if (!end) return false;
        int32_t length = static_cast<int32_t>(static_cast<const char*>(end) - (data + at));
        field->Assign(data + at, length);
        at += length + 1;
    }
    settings = read;
    return true;
}
