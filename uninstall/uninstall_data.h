// "Uninstall.DAT": the text file in which the uninstall record travels from
// the installation to the uninstaller. Writing builds the whole text from a
// record and the script's language texts and saves it in the record's
// folder; reading parses a loaded text into the uninstaller's working lists,
// puts the close-window rules and the banner title back into a record (so a
// rewrite carries them again) and the [Strings] texts into language 0 of a
// script. A damaged file is read as far as it goes, never refused.
#pragma once

#include <stdint.h>

#include "archive/install_script.h"
#include "core/nr_string.h"
#include "core/nr_vector.h"
#include "uninstall/uninstall_record.h"

// The file's name inside the uninstall folder.
extern const char kUninstallDataName[];

// The language texts written to [Strings], in file order; the banner title
// follows under its own id.
const int kUninstallTextIdCount = 26;
extern const int kUninstallTextIds[kUninstallTextIdCount];
const int kUninstallBannerTitleId = 999;
// Ids outside 1 to this are ignored when reading.
const int kUninstallHighestTextId = 1000;

// The full path of "Uninstall.DAT" in a folder.
String UninstallDataPath(const String& folder);

// --- Writing ---

// The file's complete text: the file list, [Strings] with the script's texts
// of the current language and the record's banner title, then [AutoClose],
// [Associations], [Firewall], [INF] and [Registry] when they have content.
String BuildUninstallData(const UninstallRecord& record, const InstallScript& script);
// Writes that text to "Uninstall.DAT" in the record's folder, replacing any
// file there. False (the reason in the system's last error) when the write
// failed or the record has no folder.
bool SaveUninstallRecord(const UninstallRecord& record, const InstallScript& script);
// The same for the process-wide record and script.
bool SaveUninstallRecord();

// A close-window rule's field as written in [AutoClose]: quotes doubled,
// enclosed in quotes when the reader would otherwise misread it.
String QuoteAutoCloseField(const String& field);

// --- Reading ---

// The uninstaller's working lists from the file. The file list keeps every
// line of its part, trimmed, empty ones included (the uninstall run skips
// them); the firewall, INF and registry lists likewise keep their trimmed
// lines as they come.
struct UninstallData {
    Vector<String> fileLines;
    Vector<FileAssociation> associations;
    Vector<String> firewallLines;
    Vector<String> infLines;
    Vector<String> registryValueLines;
};

// Parses a loaded text. Adds to `data`; appends the [AutoClose] rules to the
// record's rules (phases 4 for action 2, else 2) and sets its banner title
// (and the script's) from id 999; every other [Strings] id of 1 to 1000 sets
// that text of language 0 in `script`, growing its text table as needed.
void ParseUninstallData(const String& text, UninstallData& data, UninstallRecord& record,
                        InstallScript& script);
// Reads the file whole and parses it. Returns the file error code of the read
// (kFileOk on success); nothing is parsed on failure.
int LoadUninstallData(const String& path, UninstallData& data, UninstallRecord& record,
                      InstallScript& script);

// Splits an [AutoClose] row at commas with the writer's quoting: leading
// spaces of a field are skipped, a quoted field may hold commas, a doubled
// quote inside it stands for one.
void SplitAutoCloseRow(const String& row, Vector<String>& fields);
