// script_fields.h - the field order of the install script and of file records.
//
// Offers VisitInstallScript and VisitFileRecordHead: one walk over every
// stored field, in stream order, that the script reader and the script
// writer both run with their own visitor.  A field added, moved or re-typed
// here changes both sides at once.
//
// A visitor provides:
//   U8/U16/U32/I32(v&), Flags64(v&) (low word first), Real(double&),
//   Text(String&) (zero-terminated), LongText(String&) (i32 length + bytes),
//   Bytes(String&, n), TextRows(list, n, normalise line ends),
//   Require(bool, code) (reader: fail with code when false; writer: ignore),
//   Failed(), Step(ScriptStep) (reader's side effects between fields),
//   CountedList(list, lo, hi, code, record) and
//   TerminatedList(list, key member, sentinel, max entries, code, rest).
#pragma once

#include "archive/install_script.h"
#include "archive/setup_format.h"

// Points in the stream where the reader applies defaults and side effects.
enum ScriptStep {
    kStepRunMode,          // after field 3: run mode sets or clears automatic mode
    kStepWindowFields,     // after field 7: background window, script checksum
    kStepProductNames,     // after field 13: command-line name, description default,
                           // file-system redirection
    kStepSharedFolders,    // after field 16: shared and Start-menu folder defaults
    kStepInstallFolder,    // after field 18: the default installation folder
    kStepUninstallKeyName, // after field 27: uninstall key name default
    kStepMasterProduct,    // after field 39: master product defaults
    kStepEnd               // after field 65: `BannerTitle` placeholders
};

// A stored file time: six i32, year, month, day, hour, minute, second.
template <class V>
void VisitFileStamp(V& v, FileStamp& t)
{
    v.I32(t.year);
    v.I32(t.month);
    v.I32(t.day);
    v.I32(t.hour);
    v.I32(t.minute);
    v.I32(t.second);
}

template <class V>
void VisitInstallScript(V& v, InstallScript& s)
{
    v.Flags64(s.productFlags);                 // 1
    v.U32(s.installOptions);                   // 2
    v.U8(s.runMode);                           // 3
    v.Step(kStepRunMode);
    v.Text(s.taskbarText);                     // 4
    v.Text(s.displayTitle);                    // 5
    v.Real(s.titleSize);                       // 6
    v.U32(s.pagePlacement);                    // 7
    v.Step(kStepWindowFields);
    if (v.Failed()) return;
    v.U16(s.minStepTime);                      // 8
    v.Require(s.minStepTime <= kMaxStepTimeMs, kCorruptStepTime);
    v.U8(s.shortcutMode);                      // 9
    VisitFileStamp(v, s.uninstallerTime);             // 10
    v.Text(s.publisher);                       // 11
    v.Text(s.productName);                     // 12
    v.Text(s.description);                     // 13
    v.Step(kStepProductNames);
    v.U8(s.sharedFolderBase);                  // 14
    v.Text(s.sharedFolder);                    // 15
    v.Text(s.startMenuFolder);                 // 16
    v.Step(kStepSharedFolders);
    v.Text(s.productVersion);                  // 17
    v.Text(s.installFolder);                   // 18
    v.Step(kStepInstallFolder);
    v.Text(s.productRegistryKey);              // 19
    v.I32(s.pictureSize);                      // 20
    v.Require(s.pictureSize >= 0 && s.pictureSize <= kMaxPictureSize, kCorruptPictureSize);
    v.U32(s.stretchMode);                      // 21
    if (v.Failed()) return;
    v.CountedList(s.licenceTexts, 0, kMaxLicenceTexts, kCorruptLicenceCount,   // 22
                  [&v](String& text) { v.LongText(text); });
    v.CountedList(s.readmeTexts, 0, kMaxReadmeTexts, kCorruptReadmeCount,      // 23
                  [&v](String& text) { v.LongText(text); });
    if (v.Failed()) return;
    v.Text(s.uninstallSubdir);                 // 24
    v.Text(s.volumeBaseName);                  // 25
    v.Require(!s.volumeBaseName.IsEmpty(), kCorruptVolumeBaseName);
    if (v.Failed()) return;
    v.Text(s.uninstallerFileName);             // 26
    v.Text(s.uninstallKeyName);                // 27
    v.Step(kStepUninstallKeyName);
    v.Text(s.earlierFolderLocation);           // 28
    v.Text(s.bannerTitle);                     // 29
    v.U8(s.pictureFrame);                      // 30
    v.U32(s.titleColour);                      // 31
    v.U8(s.titleShadow);                       // 32
    v.U8(s.titlePosition);                     // 33
    v.Text(s.titleFont);                       // 34
    v.U32(s.topColour);                        // 35
    v.U32(s.bottomColour);                     // 36
    int32_t pictureLength = s.backgroundPicture.Length();                       // 37
    v.I32(pictureLength);
    if (pictureLength > 0) {
        v.Bytes(s.backgroundPicture, pictureLength);
        v.I32(s.transparentColour);
    } else {
        s.backgroundPicture.Clear();
    }
    v.U8(s.secondLine);                        // 38
    if (s.secondLine != 0) {
        v.U32(s.secondLineColour);             // 38a
        v.Real(s.secondLineSize);              // 38b
        v.Text(s.secondLineText);              // 38c
        v.Text(s.secondLineFont);              // 38d
    }
    if (s.ProductFlag(kFlagMasterProduct)) {   // 39
        v.Text(s.masterProductKey);
        v.Text(s.masterMissingMessage);
        v.Step(kStepMasterProduct);
    }
    v.Text(s.desktopFolderName);               // 40
    v.LongText(s.desktopFolderIcon);           // 41
    for (int i = 0; i < kScriptBatches; ++i)   // 42
        v.Text(s.batches[i]);
    v.Bytes(s.unusedBytes, kScriptUnusedBytes);  // 43
    v.U32(s.excludedSystems);                  // 44
    v.U8(s.dataInFile);                        // 45
    v.U8(s.adminRequirement);                  // 46
    for (int i = 0; i < kScriptEndTexts; ++i)  // 47
        v.Text(s.endTexts[i]);
    v.U32(s.firstVolumeNumber);                // 48
    v.Text(s.lowestUpgradableVersion);         // 49
    v.Text(s.unusedText);                      // 50
    v.Text(s.mustUninstallVersion);            // 51
    v.Text(s.firewallText);                    // 52
    for (int i = 0; i < kScriptPageStyles; ++i)  // 53
        v.I32(s.pageStyles[i]);
    if (s.ProductFlag(kFlagCanUninstall))      // 54
        v.LongText(s.uninstallerIcon);
    v.TerminatedList(s.deletions, &DeletionEntry::fileSpec, kDeletionListEnd,      // 55
                     kMaxDeletionEntries, kCorruptDeletionCount,
                     [&v](DeletionEntry& e) {
                         v.U8(e.conditionKind);
                         v.Text(e.conditionValue);
                         v.U32(e.options);
                     });
    if (v.Failed()) return;
    v.CountedList(s.associations, 0, kMaxScriptListCount, kCorruptAssociationCount,  // 56
                  [&v](AssociationEntry& e) {
                      v.U32(e.options);
                      v.Text(e.extension);
                      v.Text(e.className);
                      v.Text(e.description);
                      v.Text(e.verb);
                      v.Text(e.verbCaption);
                      v.Text(e.command);
                      v.Text(e.language);
                      v.Text(e.icon);
                  });
    if (v.Failed()) return;
    v.CountedList(s.shortcuts, 0, kMaxScriptListCount, kCorruptShortcutCount,     // 57
                  [&v](ShortcutEntry& e) {
                      v.Text(e.target);
                      v.Text(e.caption);
                      v.Text(e.icon);
                      v.Text(e.arguments);
                      v.Text(e.workingFolder);
                      v.U8(e.desktop);
                      v.U8(e.startMenu);
                      v.U8(e.startup);
                      v.Text(e.extraFolder);
                      v.U8(e.showCommand);
                      v.U8(e.permanent);
                      e.expandTarget = true;
                  });
    if (v.Failed()) return;
    v.Text(s.rootShortcutTarget);              // 58
    v.Text(s.rootShortcutCaption);
    v.CountedList(s.uninstallValues, 0, kMaxScriptListCount, kCorruptUninstallValueCount,  // 59
                  [&v](UninstallValue& e) {
                      v.Text(e.name);
                      v.U8(e.kind);
                      v.Text(e.data);
                  });
    if (v.Failed()) return;
    v.TerminatedList(s.autoCloseRules, &AutoCloseRule::windowClass, kAutoCloseListEnd,  // 60
                     kMaxAutoCloseRules, kCorruptAutoCloseCount,
                     [&v](AutoCloseRule& e) {
                         v.Text(e.windowTitle);
                         v.Text(e.programName);
                         uint8_t action = static_cast<uint8_t>(e.action);
                         v.U8(action);
                         e.action = action;
                         v.U8(e.phases);
                     });
    if (v.Failed()) return;
    uint8_t languageCount = static_cast<uint8_t>(s.languages.Count());             // 61
    v.U8(languageCount);
    v.Require(languageCount >= 1 && languageCount <= kMaxLanguages, kCorruptLanguageCount);
    if (v.Failed()) return;
    v.I32(s.textCount);                        // 62
    v.Require(s.textCount >= 1 && s.textCount <= kMaxTextCount, kCorruptTextCount);
    if (v.Failed()) return;
    v.TextRows(s.languages, languageCount, false);                                  // 63
    v.TextRows(s.texts, s.textCount * languageCount, true);                         // 64
    uint32_t endMarker = kScriptEndMarker;     // 65
    v.U32(endMarker);
    v.Require(endMarker == kScriptEndMarker, kCorruptEndMarker);
    if (v.Failed()) return;
    v.Step(kStepEnd);
}

// One file record of the file-data area up to its contents; the contents
// (their size comes from the archive header's size table) and their
// checksum follow.
struct FileRecord {
    String name;
    uint32_t kind = 0;
    uint32_t options = 0;
    uint32_t attributes = 0xFFFFFFFFu;   // -1: leave the attributes alone
    FileStamp time = kNoFileStamp;
    String version;                       // version, font name or caption text
    String icon;                          // only with options bit 0 or 1
    String arguments;
    String destination;
    String workingFolder;
    uint32_t packageOption = 0;           // only for kind 11
};

template <class V>
void VisitFileRecordHead(V& v, FileRecord& r)
{
    v.Text(r.name);
    v.Require(!r.name.IsEmpty(), kCorruptEmptyFileName);
    v.U32(r.kind);
    v.U32(r.options);
    v.U32(r.attributes);
    VisitFileStamp(v, r.time);
    v.Text(r.version);
    if ((r.options & kFileOptionShortcutMask) != 0)
        v.Text(r.icon);
    v.Text(r.arguments);
    v.Text(r.destination);
    v.Text(r.workingFolder);
    if (r.kind == kFileKindPackage)
        v.U32(r.packageOption);
}
