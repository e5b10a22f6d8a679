// The process-wide install script, `LanguageText` and the placeholder
// replacements of script texts.
#include "archive/install_script.h"

namespace {

// Holds one shared script, looks up its texts by id and current language, and fills placeholders
// from its fields. Lookups use the 8-bit replacement; texts marked as UTF-16 take a path that
// widens names and values first. Until the script has languages, lookups return empty texts.
const char kProductPlaceholder[] = "<product>";
const char kDescriptionPlaceholder[] = "<description>";
const char kOsPlaceholder[] = "<os>";

// An ASCII text as a zero-terminated UTF-16 String.
String WideFrom(const String& text)
{
    String wide(text);
    wide.Widen();
    return wide;
}

void ReplaceWide(const InstallScript& script, String& text)
{
    const char* names[3] = {kProductPlaceholder, kDescriptionPlaceholder, kOsPlaceholder};
    const String* values[3] = {&script.productName, &script.description, &script.windowsFolder};
    for (int i = 0; i < 3; ++i) {
        String name = WideFrom(String(names[i]));
        String value = WideFrom(*values[i]);
        text.ReplaceAllWide(name.WideText(), value.WideText(), kFindNoCase);
    }
}

}  // namespace

// The order matters: an "<os>" inside the product name or description is itself replaced by the
// last pass.
void ReplaceScriptPlaceholders(const InstallScript& script, String& text)
{
    text.ReplaceAll(kProductPlaceholder, script.productName.Text(), kFindNoCase);
    text.ReplaceAll(kDescriptionPlaceholder, script.description.Text(), kFindNoCase);
    text.ReplaceAll(kOsPlaceholder, script.windowsFolder.Text(), kFindNoCase);
}

void InstallScript::SetProductFlag(int bit, bool on)
{
    // The 1 is widened before the shift because flags reach beyond bit 31, such as bit 48.
    uint64_t mask = static_cast<uint64_t>(1) << bit;
    if (on)
        productFlags |= mask;
    else
        productFlags &= ~mask;
}

InstallScript& TheInstallScript()
{
    static InstallScript script;
    return script;
}

String LanguageText(const InstallScript& script, int id)
{
    int32_t languages = script.languages.Count();
    if (id < 0 || id >= script.textCount || languages <= 0)
        return String();
    // One row per id, one column per language: with 3 languages, id 2 and language 1 give 7. The
    // 64-bit product cannot overflow.
    int64_t index = static_cast<int64_t>(id) * languages + script.currentLanguage;
    const String* text = script.texts.TryAt(static_cast<int32_t>(index));
    if (text == nullptr || index > 0x7FFFFFFF)
        return String();
    // Works on a copy, so the table keeps its placeholders and later lookups pick up changed
    // fields.
    String result(*text);
    ReplaceScriptPlaceholders(script, result);
    return result;
}

String LanguageText(int id)
{
    return LanguageText(TheInstallScript(), id);
}

String ReplaceTextPlaceholders(const InstallScript& script, const String& text)
{
    String result(text);
    // Under two bytes there is no room for a byte-order mark.
    int order = result.Length() >= 2 ? result.DetectByteOrder() : kByteOrder8Bit;
    if (order == kByteOrderUtf16LE || order == kByteOrderUtf16BE)
        ReplaceWide(script, result);
    else
        ReplaceScriptPlaceholders(script, result);
    return result;
}
