// Registration of an installed product for uninstalling: the uninstaller
// placed in the uninstall data folder (the executable without its payload,
// written by the file rules, with the script's icon; or a copy of the own
// file, replaced at the next restart when the old one is in use), the
// background picture kept for it, and the product's subkey of the system's
// list of installed programs with the values the uninstaller reads back.
// The run sequence calls SaveUninstallerPicture at progress 97 and
// RegisterUninstaller at progress 99; both do nothing unless the product can
// be uninstalled (and, for the picture, keeps its background picture).
#pragma once

#include <stdint.h>

#include "archive/install_script.h"
#include "core/nr_stream.h"
#include "core/nr_string.h"
#include "engine/run_state.h"
#include "engine/uninstall_key_values.h"

// What the component registration leaves for the uninstall key.
struct UninstallComponentTexts {
    String fonts;        // "ProductFonts"
    String sharedFiles;  // "SharedFiles"
};

// --- Entry points of the run sequence ---
// Progress 97: "Installer Background.BMP" in the uninstall folder, recorded
// for removal. A failed save is silent.
void SaveUninstallerPicture(const InstallScript& script, const RunState& state);
// Progress 99: places the uninstaller and writes the uninstall key; every
// failure goes to the install log and the failure text.
void RegisterUninstaller(InstallScript& script, RunState& state, const UninstallComponentTexts& texts);

// --- Pieces ---
// The uninstall folder joined with the script's uninstaller file name.
String UninstallerPath(const InstallScript& script, const RunState& state);
// The product's subkey below HKEY_LOCAL_MACHINE.
String UninstallKeyPath(const String& keyName);

// A BMP file of a packed device-independent bitmap: the 14-byte file header
// ("BM", file size, the offset of the pixels) and the bitmap as it is.
String BitmapFileBytes(const String& packedBitmap);

// Where the uninstaller comes from: the image without the payload when
// there is one, else the installer's own file.
struct UninstallerSource {
    const String* image = nullptr;
    String ownPath;
};

// Writes the uninstaller to `path`. The image goes through the file rules
// (three attempts, replacement at the next restart) and then gets the
// script's icon; the own file is copied, or, when that fails, copied to a
// temporary file that replaces the uninstaller at the next restart.
void PlaceUninstaller(InstallScript& script, const String& path, const UninstallerSource& source,
                      OutputStream& log, String& failureText);

// Creates or opens the product's subkey, writes every value, checks
// "UninstallString" by reading it back and keeps the installation folder at
// the script's earlier-folder location. False when the registration failed
// (the two closing paragraphs are then in `failureText`).
bool WriteUninstallKey(const InstallScript& script, const UninstallKeyFacts& facts, String& failureText);
