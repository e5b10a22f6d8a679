// The uninstaller's icon: an icon file (".ico" contents) taken apart into
// the resources of an executable's icon (each image an RT_ICON numbered
// from 1, the directory an RT_GROUP_ICON whose entries name those numbers),
// and the replacement of the icon in the written uninstaller through the
// system's resource-update functions.
#pragma once

#include <stdint.h>

#include "core/nr_string.h"
#include "core/nr_vector.h"

struct IconResources {
    String groupDirectory;   // the RT_GROUP_ICON data
    Vector<String> images;   // RT_ICON data, image i numbered i + 1
};

// False for anything but an icon file whose images all lie inside it.
bool ParseIconFile(const String& iconFile, IconResources& resources);

enum IconReplacement {
    kIconReplaced,
    kIconOpenFailed,     // the file could not be opened for updating
    kIconUpdateFailed,   // an update or the commit failed; nothing was changed
};

// Replaces the icon of the executable at `path` (language 1033, group 1).
// The resource-update functions are looked up at run time; without them
// the open fails with last error 1154.
IconReplacement ReplaceExecutableIcon(const String& path, const IconResources& resources);
