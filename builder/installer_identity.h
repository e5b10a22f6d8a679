// installer_identity.h - what an installer says it is: its icon, its
// version block and the execution level its manifest asks for.
//
// Offers InstallerIdentity and ApplyInstallerIdentity, which writes an
// identity into the resources of a stub (the icon's images as RT_ICON
// resources with the group icon 1, the seven version texts and the version
// numbers, the manifest's requestedExecutionLevel; every other resource of
// the stub stays as it is), and ReadInstallerIdentity, which reads one back
// from any executable.  The uninstaller is made from the same executable,
// so it carries the same identity.  Portable.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "builder/icon_file.h"

// The manifest's execution levels, by the project's administrator
// requirement (none, required, recommended).
enum ExecutionLevel { kAsInvoker, kRequireAdministrator, kHighestAvailable };
ExecutionLevel ExecutionLevelFor(uint8_t adminRequirement);
const char* ExecutionLevelName(ExecutionLevel level);

// The version block's texts this identity sets, in the order they are
// written; an empty text leaves its entry out.
enum IdentityText {
    kIdentityProductName,
    kIdentityCompanyName,
    kIdentityFileDescription,
    kIdentityFileVersion,
    kIdentityProductVersion,
    kIdentityLegalCopyright,
    kIdentityOriginalFilename,
    kIdentityTextCount
};
// The version-block names ("ProductName", ...) of the texts.
const char* IdentityTextName(IdentityText text);

struct InstallerIdentity {
    std::vector<IconImage> icon;            // empty: the stub's icon stays
    std::string texts[kIdentityTextCount];  // UTF-8
    ExecutionLevel level = kAsInvoker;
};

// Rewrites the resources of `image` (a stub) with `identity`.  False with a
// reason when the image's resources can't be rewritten or its version texts
// give no version numbers.
bool ApplyInstallerIdentity(const InstallerIdentity& identity, std::string& image, std::string& error);

// The identity `image` carries; `hasManifestLevel` tells whether its
// manifest names a level at all.  False with a reason when its resources
// can't be read.
bool ReadInstallerIdentity(const std::string& image, InstallerIdentity& out, bool& hasManifestLevel,
                           std::string& error);
