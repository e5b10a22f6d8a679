// Fixed texts and names of the uninstaller placement and the product's
// registration for uninstalling: log lines, failure paragraphs and the file
// name of the background picture kept for the uninstaller.
#pragma once

// --- The uninstaller copy ---
const char kTextUninstallerNoTemporaryFile[] =
    "Failed to register '%s' for replacement because no temporary file could be created.\r\n%s\r\n\r\n";
const char kTextUninstallerReplacementRegistered[] =
    "\"%s\" was successfully registered for replacement.\r\nTemporary file is \"%s\"\r\n"
    "Reboot will be required.\r\n\r\n";
const char kTextUninstallerReplacementFailed[] =
    "Failed to register '%s' for replacement with temporary file '%s'\r\n%s\r\n\r\n";

// --- The uninstaller icon ---
const char kTextIconReplaceFailed[] = "Failed to replace uninstaller icon.\r\n";
const char kTextIconOpenFailed[] = "Failed to open uninstaller for icon replacement.\r\n";

// --- The uninstall key ---
const char kTextExtraValueFailed[] = "Failed to save data in registry key \"%s\": %s\r\n";
const char kTextSystemErrorLead[] = "System error: ";
const char kTextSystemErrorEnd[] = "\r\n\r\n";
const char kTextRegistrationFailed[] =
    "Unable to save the uninstall information to the registry.  Uninstall will not work properly.\r\n\r\n";

// --- The background picture for the uninstaller ---
const char kUninstallerPictureName[] = "Installer Background.BMP";
