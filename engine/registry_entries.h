// Making an installed product known to the system, the run sequence's step at
// progress 98: the product's own keys below "Software\" (current user and
// machine), the script's file associations (extension and class keys under
// HKEY_CLASSES_ROOT, earlier defaults kept in backup values), Windows Firewall
// exceptions for programs and ports, and the installation folder's PATH line
// in the boot drive's "autoexec.bat". Each part reports to the install log or
// the failure text and leaves in the uninstall record what the uninstaller
// takes back.
//
// Portable here: the backup value's name, the association's choices, the
// firewall lines (splitting, the four fields, the check that stops a damaged
// script with code 90), the firewall step over any `FirewallService`, and the
// PATH line's text with its adding and removing on a file's text. The system
// calls are in registry_entries_win32.cpp, associations_win32.cpp,
// firewall_win32.cpp and path_line_win32.cpp.
#pragma once

#include <stdint.h>

#include "archive/install_script.h"
#include "core/nr_stream.h"
#include "core/nr_string.h"
#include "core/nr_vector.h"
#include "engine/run_state.h"

class UninstallRecord;

// --- The step of the run sequence (registry_entries_win32.cpp) ---
// Product keys, associations, firewall exceptions and the PATH line, in
// this order. Also records for the uninstaller the extra uninstall-key
// values written elsewhere than the uninstall key that do not exist yet,
// and, when reinstalling, carries over the class keys and registry values
// the earlier installation recorded.
void InstallRegistryEntries(InstallScript& script, RunState& state);

// Stops the program with corruption code 90 when a line of the script's
// firewall text lacks exactly four fields. Called before anything is
// changed, so that a damaged script never leaves a half-done installation.
void CheckFirewallText(const InstallScript& script);

// --- Product keys ---
// Opens or creates "Software\<name>" below HKEY_CURRENT_USER, then below
// HKEY_LOCAL_MACHINE. When either fails the failure text gets the paragraph
// with the last failure's code and system text. Nothing for an empty name.
void CreateProductKeys(const String& productRegistryKey, String& failureText);

// --- Associations (associations_win32.cpp) ---
// The product name followed by " Backup", without backslashes, CR, LF and
// tabs: the value that keeps a default an association replaced.
String AssociationBackupName(const String& productName);
// The extension with a leading dot.
String DottedExtension(const String& extension);
// False for an entry without an extension, and for one whose language is
// set and differs (exactly) from the installation's language name.
bool AssociationApplies(const AssociationEntry& entry, const String& languageName);
// Existing-class mode: an empty class name (use the extension's class) or
// one that begins with "!" (use the extension's class, else this name).
bool UsesExistingClass(const String& className);

// Makes every association of the script, then tells the shell. Failures go
// to `failureText`; every entry that got as far as its class is recorded
// ("%s~!~%s~!~%s"), and every key the installation created is recorded as a
// class key, so that the uninstaller leaves the registry as it found it.
void InstallAssociations(const InstallScript& script, UninstallRecord& record, String& failureText);

// --- Firewall ---
// Result codes of the firewall operations (printed as "code %d").
enum FirewallCode {
    kFirewallOk = 0,                 // success, or already present
    kFirewallNotConnected = 1,
    kFirewallNoManager = 2,
    kFirewallNoPolicy = 3,
    kFirewallNoProfile = 4,
    kFirewallMissingArgument = 7,
    kFirewallNoApplications = 8,
    kFirewallApplicationState = 9,
    kFirewallNoApplicationObject = 10,
    kFirewallSetImageFailed = 11,
    kFirewallSetNameFailed = 12,
    kFirewallAddFailed = 13,
    kFirewallRemoveFailed = 14,
    kFirewallNoPorts = 15,
    kFirewallPortState = 16,
    kFirewallNoPortObject = 18,
    kFirewallSetPortFailed = 19,
    kFirewallSetProtocolFailed = 20,
    kFirewallCrashed = 27,
};

// The firewall's operations; the system's is in firewall_win32.cpp.
class FirewallService {
public:
    virtual ~FirewallService() {}
    virtual int Connect() = 0;
    virtual int AddProgram(const String& path, const String& name) = 0;
    virtual int RemoveProgram(const String& path) = 0;
    virtual int OpenPort(int32_t port, int protocol, const String& name) = 0;
    virtual int ClosePort(int32_t port, int protocol) = 0;
    virtual void Disconnect() = 0;
};
// The system's firewall (Windows only); it lives until the process ends.
FirewallService& SystemFirewall();

// Splits a text into lines, each keeping its own line end (CR, LF, CR LF or
// LF CR); the last line may have none. Empty lines are dropped.
void SplitScriptLines(const String& text, Vector<String>& lines);

// One firewall line: "port or program;name;protocols;options".
struct FirewallLine {
    bool isPort = false;
    int32_t port = 0;          // saturated at 2147483647
    bool tcp = false;          // field 3 bit 0
    bool udp = false;          // field 3 bit 1
    String program;            // field 1 of a program line, as written
    String name;               // field 2
    bool keep = false;         // field 4 holds "1": stays at uninstall
};
// False when the line (its line end ignored) lacks exactly four fields.
bool ParseFirewallLine(const String& line, FirewallLine& out);
// True when every line of the firewall text has four fields.
bool FirewallTextIsSound(const String& firewallText);

// What the firewall step needs of the installation.
struct FirewallStepContext {
    String installFolder;
    bool (*expandPathVariables)(String& text) = nullptr;
    bool (*fileExists)(const String& path) = nullptr;
};

// Adds every exception of the firewall text and logs each outcome; a line
// whose last operation succeeded is recorded unless it stays at uninstall.
// A port outside 1 to 65535 fails with code 19 without asking the firewall.
// Returns false at a line without four fields (the lines before it are
// done); the caller stops the run then.
bool AddFirewallExceptions(const String& firewallText, FirewallService& firewall,
                           const FirewallStepContext& context, OutputStream& log,
                           UninstallRecord& record);

// --- The PATH line ---
// "PATH=%PATH%;<folder>\r\n" for the installation folder's short path.
String PathLineForFolder(const String& shortFolder);
// Appends the line unless the text holds it already (ASCII case ignored),
// after a CR LF when a non-empty text does not end with a line feed. True
// when the text changed.
bool AddPathLine(String& text, const String& line);
// Removes every occurrence of the line (ASCII case ignored), or when there is
// none every occurrence of the line without its CR LF. True when something
// was removed.
bool RemovePathLineFrom(String& text, const String& line);
// The drive of a "BootDir" value when it begins with a letter and a colon,
// else 'C'.
char BootDriveLetter(const String& bootDir);
// The paragraph for the failure text when the file can't be changed.
String AutoexecFailureText(const String& autoexecPath, const String& installFolder, bool add);

// Adds (or removes) the installation folder's line in the boot drive's
// "autoexec.bat" (path_line_win32.cpp). Empty on success, else the paragraph
// for the failure text.
String UpdateAutoexecPath(const String& installFolder, bool add);
