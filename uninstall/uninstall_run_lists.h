// The portable decisions of the uninstall run: the backup value name of the
// associations, the "ProductFonts" pairs, the folder order (longest first),
// the parent chain of a path, the registry value lines, the firewall lines,
// the whole-folder refusal and the PATH line of "autoexec.bat".
#pragma once

#include <stdint.h>

#include "core/nr_string.h"
#include "core/nr_vector.h"

// The display name followed by " Backup", without backslashes, CR, LF and
// tabs (the name of the value that holds an association's old default).
String BackupValueName(const String& displayName);

// One pair of "ProductFonts".
struct FontPair {
    String name;
    String file;
};
// The pairs of double-quoted texts (font name, font file name); blanks
// before each text are skipped, a doubled quote stands for one. Ends at the
// first pair with an empty part or at anything that is not a quoted text.
void ParseFontPairs(const String& value, Vector<FontPair>& pairs);

// Longest first; equal lengths in no particular order.
void SortFoldersLongestFirst(Vector<String>& folders);

// The path without its trailing backslash and its last part; empty when no
// backslash is left.
String ParentPath(const String& path);

// Splits a registry value line ("\HKLM\key\path\Value") at its last
// backslash into the key's path text and the value name. False when the line
// has no backslash after the root.
bool SplitRegistryValueLine(const String& line, String& keyPath, String& valueName);

// What one firewall line of "Uninstall.DAT" asks to take back.
struct FirewallRemoval {
    bool isPort = false;
    int32_t port = 0;
    bool tcp = false;       // protocol 6
    bool udp = false;       // protocol 17
    String program;         // as stored: path variables not yet expanded
};
// False for a line without exactly four ";"-separated fields.
bool ParseFirewallRemoval(const String& line, FirewallRemoval& removal);

// True when the folder may be deleted whole: it is neither of the protected
// folders (compared with a trailing backslash, ASCII case ignored) and not
// blank.
bool MayDeleteWholeFolder(const String& folder, const String& programFiles,
                          const String& windowsFolder);

// "PATH=%PATH%;<folder>\r\n".
String AutoexecPathLine(const String& shortFolder);
// Removes every occurrence of the line (ASCII case ignored), or when there
// is none every occurrence of the line without its CR LF. True when
// something was removed.
bool RemovePathLine(String& text, const String& line);
