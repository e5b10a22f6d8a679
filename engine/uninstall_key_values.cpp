#include "engine/uninstall_key_values.h"

#include "archive/product_flags.h"
#include "core/nr_format.h"

namespace {

// --- Value names, in writing order ---
const char kNameUninstallString[] = "UninstallString";
const char kNameQuietUninstallString[] = "QuietUninstallString";
const char kNameDisplayName[] = "DisplayName";
const char kNameInstallSource[] = "InstallSource";
const char kNameDisplayVersion[] = "DisplayVersion";
const char kNamePublisher[] = "Publisher";
const char kNameVersionMajor[] = "VersionMajor";
const char kNameVersionMinor[] = "VersionMinor";
const char kNameProductRegistry[] = "ProductRegistry";
const char kNameProductStartMenu[] = "ProductStartMenu";
const char kNameSharedPath[] = "SharedPath";
const char kNameProductFonts[] = "ProductFonts";
const char kNameProductFlags[] = "ProductFlags";
const char kNameUninstallBatch1[] = "UninstallBatch1";
const char kNameUninstallBatch2[] = "UninstallBatch2";
const char kNameSharedFiles[] = "SharedFiles";
const char kNameUninstallSubdir[] = "UninstallSubdir";
const char kNameShortcutMode[] = "ShortcutMode";
const char kNameNotifyUrl[] = "NotifyURL";
const char kNameEstimatedSize[] = "EstimatedSize";
const char kNameDisplayTitle[] = "DisplayTitle";
const char kNameTitleColor[] = "TitleColor";
const char kNameTitleSize[] = "TitleSize";
const char kNameTopColor[] = "TopColor";
const char kNameBottomColor[] = "BottomColor";
const char kNameMonoColor[] = "MonoColor";
const char kNameTitleShadow[] = "TitleShadow";
const char kNameTitlePosition[] = "TitlePosition";
const char kNameTitleFont[] = "TitleFont";
const char kNameTaskbarText[] = "TaskbarText";
const char kNameBitmapSize[] = "BitmapSize";
const char kNameBitmapTpi[] = "BitmapTPI";
const char kNameStretchMode[] = "StretchMode";
const char kNameInstallLocation[] = "InstallLocation";
const char kNameInstallDate[] = "InstallDate";

// --- Command lines ---
const char kUninstallOption[] = "/u:\"";
const char kQuietOption[] = "/a ";

// Extra value kinds of the script.
const uint8_t kExtraKindExpandText = 2;
const uint8_t kExtraKindNumber = 4;

// "No transparent colour" in the script.
const int32_t kNoTransparentIndex = -1;

const int64_t kEstimatedSizeUnit = 1024;
const int64_t kLargestDword = 0xFFFFFFFFll;

UninstallKeyValue TextValue(const char* name, const String& text, bool dropWhenEmpty) {
    UninstallKeyValue v;
    v.name = name;
    v.text = text;
    v.dropWhenEmpty = dropWhenEmpty;
    return v;
}

UninstallKeyValue NumberValue(const char* name, uint32_t number, bool dropWhenEmpty) {
    UninstallKeyValue v;
    v.name = name;
    v.kind = kUninstallValueNumber;
    v.number = number;
    v.dropWhenEmpty = dropWhenEmpty;
    return v;
}

UninstallKeyValue Removal(const char* name) {
    UninstallKeyValue v = NumberValue(name, 0, false);
    v.remove = true;
    return v;
}

// The leading decimal digits of a text (after white space); 0 without any.
uint32_t LeadingNumber(const String& text) {
    const char* p = text.Text();
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    uint32_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) value = value * 10u + static_cast<uint32_t>(*p - '0');
    return value;
}

void AddVersionValues(const InstallScript& script, Vector<UninstallKeyValue>& values) {
    uint32_t major = 0;
    uint32_t minor = 0;
    // A version without a dot leaves the values of an earlier installation.
    if (!SplitMajorMinorVersion(script.productVersion, major, minor)) return;
    values.Add(NumberValue(kNameVersionMajor, major, false));
    values.Add(NumberValue(kNameVersionMinor, minor, false));
}

void AddSizeValue(const UninstallKeyFacts& facts, Vector<UninstallKeyValue>& values) {
    int64_t kilobytes = facts.requiredSize / kEstimatedSizeUnit;
    if (kilobytes <= 0 || kilobytes > kLargestDword) {
        values.Add(Removal(kNameEstimatedSize));
    } else {
        values.Add(NumberValue(kNameEstimatedSize, static_cast<uint32_t>(kilobytes), false));
    }
}

void AddAppearanceValues(const InstallScript& script, const UninstallKeyFacts& facts,
                         Vector<UninstallKeyValue>& values) {
    bool plain = script.PlainBackground();
    bool picture = !script.backgroundPicture.IsEmpty();
    String title = script.displayTitle.IsEmpty() ? facts.defaultTitle : script.displayTitle;
    values.Add(TextValue(kNameDisplayTitle, title, false));
    values.Add(NumberValue(kNameTitleColor, script.titleColour, false));
    values.Add(TextValue(kNameTitleSize, FormatRealNumber(script.titleSize), false));
    values.Add(NumberValue(kNameTopColor, script.topColour, false));
    values.Add(plain ? Removal(kNameBottomColor) : NumberValue(kNameBottomColor, script.bottomColour, false));
    values.Add(NumberValue(kNameMonoColor, plain ? 1u : 0u, false));
    values.Add(NumberValue(kNameTitleShadow, script.titleShadow, false));
    values.Add(NumberValue(kNameTitlePosition, script.titlePosition, false));
    values.Add(TextValue(kNameTitleFont, script.titleFont, false));
    values.Add(TextValue(kNameTaskbarText, script.taskbarText, false));
    if (picture && script.ProductFlag(kFlagKeepBackgroundPicture)) {
        values.Add(NumberValue(kNameBitmapSize, static_cast<uint32_t>(script.pictureSize), false));
    } else {
        values.Add(Removal(kNameBitmapSize));
    }
    if (picture && script.transparentColour != kNoTransparentIndex) {
        values.Add(NumberValue(kNameBitmapTpi, static_cast<uint32_t>(script.transparentColour), false));
    } else {
        values.Add(Removal(kNameBitmapTpi));
    }
    values.Add(picture ? NumberValue(kNameStretchMode, script.stretchMode, false) : Removal(kNameStretchMode));
}

}  // namespace

bool UninstallKeyValue::Deletes() const {
    if (remove) return true;
    if (!dropWhenEmpty) return false;
    return kind == kUninstallValueNumber ? number == 0 : text.IsEmpty();
}

String UninstallCommand(const String& uninstallerPath, const String& keyName) {
    String command("\"");
    command.AppendTexts(uninstallerPath.Text(), "\" ", kUninstallOption, keyName.Text(), "\"", nullptr);
    return command;
}

String QuietUninstallCommand(const String& uninstallerPath, const String& keyName) {
    String command("\"");
    command.AppendTexts(uninstallerPath.Text(), "\" ", kQuietOption, kUninstallOption, keyName.Text(), "\"",
                        nullptr);
    return command;
}

bool SplitMajorMinorVersion(const String& version, uint32_t& major, uint32_t& minor) {
    major = 0;
    minor = 0;
    String left, right;
    if (!version.SplitAtChar('.', left, right)) return false;
    major = LeadingNumber(left);
    minor = LeadingNumber(right);
    return true;
}

UninstallKeyValue ExtraUninstallValue(const UninstallValue& extra, const UninstallKeyFacts& facts) {
    UninstallKeyValue v;
    v.group = kUninstallGroupExtra;
    v.scriptName = extra.name;
    v.dropWhenEmpty = true;
    int32_t slash = extra.name.FindLastChar('\\');
    if (slash < 0) {
        v.name = extra.name;
    } else {
        // The key keeps its trailing backslash so that a value right below
        // a root ("\\HKCU\\Name") still names a key path text.
        v.keyPath = extra.name.Substring(0, slash + 1);
        v.name = extra.name.Substring(slash + 1);
    }
    String data = extra.data;
    if (facts.expandPathVariables) facts.expandPathVariables(data);
    if (extra.kind == kExtraKindNumber) {
        v.kind = kUninstallValueNumber;
        v.number = static_cast<uint32_t>(data.ToInt32());
    } else {
        v.kind = extra.kind == kExtraKindExpandText ? kUninstallValueExpandText : kUninstallValueText;
        v.text = data;
    }
    return v;
}

void BuildUninstallKeyValues(const InstallScript& script, const UninstallKeyFacts& facts,
                             Vector<UninstallKeyValue>& values) {
    const String& key = script.uninstallKeyName;
    UninstallKeyValue command = TextValue(kNameUninstallString, UninstallCommand(facts.uninstallerPath, key), false);
    command.readBack = true;
    values.Add(command);
    values.Add(TextValue(kNameQuietUninstallString, QuietUninstallCommand(facts.uninstallerPath, key), false));
    values.Add(TextValue(kNameDisplayName, script.productName, false));
    values.Add(TextValue(kNameInstallSource, facts.installSource, false));
    values.Add(TextValue(kNameDisplayVersion, script.productVersion, true));
    values.Add(TextValue(kNamePublisher, script.publisher, true));
    AddVersionValues(script, values);
    values.Add(TextValue(kNameProductRegistry, script.productRegistryKey, true));
    values.Add(TextValue(kNameProductStartMenu, script.startMenuFolder, true));
    values.Add(TextValue(kNameSharedPath, script.sharedFolder, true));
    values.Add(TextValue(kNameProductFonts, facts.fontsText, true));
    values.Add(TextValue(kNameProductFlags, String::FromInt64(static_cast<int64_t>(script.productFlags)), false));
    values.Add(TextValue(kNameUninstallBatch1, script.batches[kBatchUninstall1], true));
    values.Add(TextValue(kNameUninstallBatch2, script.batches[kBatchUninstall2], true));
    values.Add(TextValue(kNameSharedFiles, facts.sharedFilesText, true));
    values.Add(TextValue(kNameUninstallSubdir, script.uninstallSubdir, true));
    values.Add(NumberValue(kNameShortcutMode, script.shortcutMode, true));
    values.Add(TextValue(kNameNotifyUrl, script.endTexts[kEndNotifyUrl], true));
    AddSizeValue(facts, values);
    AddAppearanceValues(script, facts, values);

    for (int32_t i = 0; i < script.uninstallValues.Count(); ++i)
        values.Add(ExtraUninstallValue(script.uninstallValues[i], facts));

    UninstallKeyValue location = TextValue(kNameInstallLocation, facts.installFolder, false);
    location.group = kUninstallGroupClosing;
    values.Add(location);
    UninstallKeyValue date = TextValue(kNameInstallDate, facts.installDate, false);
    date.group = kUninstallGroupClosing;
    values.Add(date);
}
