// The description of the system restore point an installation makes: the
// product name and, when there is one, a space and the product version, cut
// to the 255 characters the restore-point record holds. Portable.
#pragma once

#include "core/nr_string.h"

const int kRestorePointDescriptionMax = 255;

String RestorePointDescription(const String& productName, const String& productVersion);
