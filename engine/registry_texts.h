// Fixed texts, names and numbers of the step that makes an installed product
// known to the system: the product's own keys, file associations, Windows
// Firewall exceptions and the PATH line of "autoexec.bat" (failure
// paragraphs, log lines, registry locations, the firewall's class and
// interface identifiers).
#pragma once

#include <stdint.h>

// --- The product's own keys (below HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE) ---
const char kProductKeyBase[] = "Software\\";
const char kTextProductKeysFailed[] = "Error creating registry keys at \\Software\\%s\r\nCode %d: %s\r\n\r\n";

// --- Associations ---
const char kBackupValueSuffix[] = " Backup";
// Removed from the product name to form the backup value's name.
const char kBackupNameDroppedChars[] = "\\\r\n\t";
const char kDefaultIconKey[] = "DefaultIcon";
const char kShellKey[] = "shell";
const char kCommandKey[] = "command";
const char kExistingClassMark = '!';
const char kTextAssociationNoLabel[] = "Association failed/no label:  \"%s\".\r\n\r\n";
const char kTextAssociationInaccessible[] = "Association failed/key inaccessible:  \"%s\".\r\n\r\n";
const char kTextAssociationFailed[] = "Failed to associate file type:  \"%s\".\r\n\r\n";
const char kTextAssociationsCrashed[] = "Crashed while installing associations.\r\n";
const char kShellLibrary[] = "shell32.dll";
const char kShChangeNotify[] = "SHChangeNotify";

// --- Firewall ---
const int kFirewallFieldCount = 4;
const char kFirewallFieldSeparator = ';';
// Field 4 holding this character keeps the exception at uninstall.
const char kFirewallKeepMark = '1';
const int kFirewallProtocolTcp = 6;
const int kFirewallProtocolUdp = 17;
const int32_t kFirewallLowestPort = 1;
const int32_t kFirewallHighestPort = 65535;
const char kTextFirewallConnectFailed[] = "Failed to connect to the firewall service: code %d\r\n";
const char kTextFirewallTcpAdded[] = "Added firewall exception: TCP port %d\r\n";
const char kTextFirewallUdpAdded[] = "Added firewall exception: UDP port %d\r\n";
const char kTextFirewallPortFailed[] = "Failed to open firewall port %d, code %d\r\n";
const char kTextFirewallProgramMissing[] = "Failed to add firewall exception for \"%s\": file does not exist\r\n";
const char kTextFirewallProgramAdded[] = "Added firewall exception: ";
const char kTextFirewallProgramFailed[] = "Failed to add firewall exception for \"%s\", code %d\r\n";

// The firewall's objects: {304CE942-6E39-40D8-943A-B913C40C9CD4} as INetFwMgr
// {F7898AF5-CAC4-4632-A2EC-DA06E5111AF2}; {EC9846B3-2762-4A6B-A214-6ACB603462D2}
// as INetFwAuthorizedApplication {B5E64FFA-C2C5-444E-A301-FB5E00018050};
// {0CA545C6-37AD-4A6C-BF92-9F7610067EF5} as INetFwOpenPort
// {E0483BA0-47FF-4D9C-A6D6-7741D0B195F7}. Kept as plain numbers so that this
// table needs no Windows header.
struct FirewallGuid {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};
const FirewallGuid kFirewallManagerClass = {
    0x304CE942, 0x6E39, 0x40D8, {0x94, 0x3A, 0xB9, 0x13, 0xC4, 0x0C, 0x9C, 0xD4}};
const FirewallGuid kFirewallManagerInterface = {
    0xF7898AF5, 0xCAC4, 0x4632, {0xA2, 0xEC, 0xDA, 0x06, 0xE5, 0x11, 0x1A, 0xF2}};
const FirewallGuid kFirewallApplicationClass = {
    0xEC9846B3, 0x2762, 0x4A6B, {0xA2, 0x14, 0x6A, 0xCB, 0x60, 0x34, 0x62, 0xD2}};
const FirewallGuid kFirewallApplicationInterface = {
    0xB5E64FFA, 0xC2C5, 0x444E, {0xA3, 0x01, 0xFB, 0x5E, 0x00, 0x01, 0x80, 0x50}};
const FirewallGuid kFirewallPortClass = {
    0x0CA545C6, 0x37AD, 0x4A6C, {0xBF, 0x92, 0x9F, 0x76, 0x10, 0x06, 0x7E, 0xF5}};
const FirewallGuid kFirewallPortInterface = {
    0xE0483BA0, 0x47FF, 0x4D9C, {0xA6, 0xD6, 0x77, 0x41, 0xD0, 0xB1, 0x95, 0xF7}};

// --- The PATH line ---
const char kAutoexecFileName[] = "autoexec.bat";
// Below HKEY_LOCAL_MACHINE: the boot folder, whose drive holds the file.
const char kBootDirKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Setup";
const char kBootDirValue[] = "BootDir";
const char kDefaultBootDrive = 'C';
const char kAutoexecPathFormat[] = "PATH=%%PATH%%;%s\r\n";
const char kTextAutoexecFailed[] =
    "Unable to modify %s.  You will need to manually %s %s %s the PATH environment variable.\r\n\r\n";
const char kAutoexecAddWord[] = "add";
const char kAutoexecRemoveWord[] = "remove";
const char kAutoexecToWord[] = "to";
const char kAutoexecFromWord[] = "from";
