// install_script.h - the install script: the run's settings record and lists.
//
// Offers `InstallScript` (every field of the stored script, in stream order,
// plus the command-line settings that later stages read and overwrite), its
// list records (`DeletionEntry`, `AssociationEntry`, `ShortcutEntry`,
// `UninstallValue`, `AutoCloseRule`), the process-wide instance and
// `LanguageText`.  Reading is in script_reader.h, writing in script_writer.h.
#pragma once

#include <stdint.h>

#include "core/nr_filestamp.h"
#include "core/nr_string.h"
#include "core/nr_vector.h"

// A stored date and time is a `FileStamp` (24 bytes: six i32).  Month 0
// means no date, a negative hour means no time.
const FileStamp kNoFileStamp = {0, 0, 0, -1, 0, 0};

// One entry of the deletion list (interpreted by the file rules).
struct DeletionEntry {
    String fileSpec;
    uint8_t conditionKind = 0;
    String conditionValue;
    uint32_t options = 0;
};

// One file association.  The options are stored as a 32-bit word; only bit 0
// (make the verb the default action) has a meaning.
struct AssociationEntry {
    uint32_t options = 0;
    String extension;
    String className;
    String description;
    String verb;
    String verbCaption;
    String command;
    String language;
    String icon;
};

// One shortcut wish.  Entries read from the script have expandTarget set.
struct ShortcutEntry {
    String target;
    String caption;
    String icon;
    String arguments;
    String workingFolder;
    uint8_t desktop = 0;
    uint8_t startMenu = 0;
    uint8_t startup = 0;
    String extraFolder;
    uint8_t showCommand = 0;
    uint8_t permanent = 0;
    bool expandTarget = false;
};

// One extra value of the product's uninstall key.
struct UninstallValue {
    String name;
    uint8_t kind = 0;
    String data;
};

// One window that must not be running.  The action is stored as one byte
// and held as a 32-bit integer.
struct AutoCloseRule {
    String windowClass;
    String windowTitle;
    String programName;
    int32_t action = 0;
    uint8_t phases = 0;
};

// Batches of the script, in stream order.
enum ScriptBatch {
    kBatchPreInstallation,
    kBatchPostInstallation,
    kBatchInstallationExit,
    kBatchUninstall1,
    kBatchUninstall2,
    kBatchUpgrade,
    kBatchReinstall,
    kScriptBatches
};

// Documents, programs and notice addresses of the end of a run, in stream order.
enum ScriptEndText {
    kEndFirstDocument,
    kEndProgram,
    kEndSecondDocument,
    kEndNoticeNewInstall,
    kEndNoticeUpgrade,
    kEndNoticeReinstall,
    kEndNotifyUrl,
    kScriptEndTexts
};

// Page styles, in stream order.
enum ScriptPageStyle {
    kStyleGreeting,
    kStyleLanguage,
    kStyleLicence,
    kStyleReadme,
    kStyleInstallFolder,
    kStyleStartMenuFolder,
    kStyleProgress,
    kStyleSummary,
    kScriptPageStyles
};

struct InstallScript {
    // --- Settings from the command line, read and overwritten by later stages.
    bool automatic = false;
    bool uninstall = false;
    String installDirOverride;
    String productNameOverride;

    // --- Stored fields, in stream order (see script_fields.h).
    uint64_t productFlags = 0;        // `ProductFlags`
    uint32_t installOptions = 0;      // `InstallOptions`
    uint8_t runMode = 0;
    String taskbarText;
    String displayTitle;
    double titleSize = 0;
    uint32_t pagePlacement = 0;
    uint16_t minStepTime = 0;
    uint8_t shortcutMode = 0;
    FileStamp uninstallerTime = kNoFileStamp;
    String publisher;
    String productName;
    String description;
    uint8_t sharedFolderBase = 0;
    String sharedFolder;
    String startMenuFolder;
    String productVersion;
    String installFolder;             // the default installation folder once read
    String productRegistryKey;
    int32_t pictureSize = 0;
    uint32_t stretchMode = 0;
    Vector<String> licenceTexts;
    Vector<String> readmeTexts;
    String uninstallSubdir;
    String volumeBaseName;
    String uninstallerFileName;
    String uninstallKeyName;
    String earlierFolderLocation;
    String bannerTitle;               // `BannerTitle`
    uint8_t pictureFrame = 0;
    uint32_t titleColour = 0;
    uint8_t titleShadow = 0;
    uint8_t titlePosition = 0;
    String titleFont;
    uint32_t topColour = 0;
    uint32_t bottomColour = 0;
    String backgroundPicture;         // packed DIB; empty: no picture
    int32_t transparentColour = 0;
    uint8_t secondLine = 0;
    uint32_t secondLineColour = 0;
    double secondLineSize = 0;
    String secondLineText;
    String secondLineFont;
    String masterProductKey;          // only with ProductFlags bit 16
    String masterMissingMessage;
    String desktopFolderName;
    String desktopFolderIcon;
    String batches[kScriptBatches];
    String unusedBytes;               // 20 bytes, carried but not used
    uint32_t excludedSystems = 0;
    uint8_t dataInFile = 0;
    uint8_t adminRequirement = 0;
    String endTexts[kScriptEndTexts];
    uint32_t firstVolumeNumber = 0;
    String lowestUpgradableVersion;
    String unusedText;
    String mustUninstallVersion;
    String firewallText;
    int32_t pageStyles[kScriptPageStyles] = {};
    String uninstallerIcon;           // only with ProductFlags bit 2
    Vector<DeletionEntry> deletions;
    Vector<AssociationEntry> associations;
    Vector<ShortcutEntry> shortcuts;
    String rootShortcutTarget;
    String rootShortcutCaption;
    Vector<UninstallValue> uninstallValues;
    Vector<AutoCloseRule> autoCloseRules;
    Vector<String> languages;
    int32_t textCount = 0;
    Vector<String> texts;             // textCount rows of languages.Count() texts

    // --- Values settled while reading.
    int currentLanguage = 0;
    String windowsFolder;             // replaces "<os>"
    bool redirectionDisabled = false;
    // Bit 48 as stored: the reader clears the bit where there is no
    // redirection to turn off, but the run must still refuse a 64-bit
    // product on a 32-bit system.
    bool product64BitRequested = false;

    bool ProductFlag(int bit) const { return ((productFlags >> bit) & 1u) != 0; }
    void SetProductFlag(int bit, bool on);
    bool InstallOption(int bit) const { return ((installOptions >> bit) & 1u) != 0; }
    bool PlainBackground() const { return topColour == bottomColour; }
    int LanguageCount() const { return languages.Count(); }
};

// The process-wide script, filled once at start-up.
InstallScript& TheInstallScript();

// Text `id` of the current language of `script` with "<product>",
// "<description>" and "<os>" replaced (ASCII case ignored); an id outside
// the table gives the empty text.
String LanguageText(const InstallScript& script, int id);
// The same for the process-wide script.
String LanguageText(int id);

// Replaces "<product>", "<description>" and "<os>" (ASCII case ignored) in
// an 8-bit text.
void ReplaceScriptPlaceholders(const InstallScript& script, String& text);

// The three replacements for a licence or read-me text: a text that starts
// with a UTF-16 byte-order mark gets them in UTF-16LE form, any other text as
// 8-bit text.
String ReplaceTextPlaceholders(const InstallScript& script, const String& text);
