// Fixed texts of the installation engine's start-up and exit.
#pragma once

// The application display name, set before anything else runs.
#define OST_APPLICATION_NAME "Ostrivane Setup"

const char kTextUsage[] =
    "%s\r\n\r\nUsage:\r\n%s [/a] [/b1:\"commands\"] [/b2:\"commands\"] [/b3:\"commands\"] [/d:\"dir\"] "
    "[/n:\"name\"] [/u:\"name\"] [/r:\"program\"]\r\n\r\n"
    "/a                  \tAutomatic mode.\r\n"
    "/d:\"dir\"        \tOverride installation directory.\r\n"
    "/b1:\"commands\"\tAdd commands to the end of the Pre-Installation Batch.\r\n"
    "/b2:\"commands\"\tAdd commands to the end of the Post-Installation Batch.\r\n"
    "/b3:\"commands\"\tAdd commands to the end of the Installation-Exit Batch.\r\n"
    "/n:\"name\"\tOverride product name.\r\n"
    "/u:\"name\"\tUninstall product by name.\r\n"
    "/r:\"program\"\tRun the specified program after a successful installation.";

const char kTextUnexpectedParameter[] = "Unexpected command line parameter:\n";
const char kTextIllegalAtom[] = "Illegal command line atom:\n";
const char kTextProductNameRequired[] = "Product name required";

const char kTextCannotOpenSelf[] =
    "Error code 1: The installer could not open itself.\r\nFilename: %s\r\nError #%d: %s";

const char kTextNoInstallationData[] =
    "This program performs installations and uninstallations.\r\n"
    "There is no installation data present.\r\n"
    "No uninstallation parameters were specified.\r\n\r\n"
    "You should not delete this program or execute it directly.";

const char kTakeOwnershipPrivilege[] = "SeTakeOwnershipPrivilege";
