#include "engine/restore_point_text.h"

String RestorePointDescription(const String& productName, const String& productVersion) {
    String description = productName;
    if (!productVersion.IsEmpty()) description.AppendTexts(" ", productVersion.Text(), nullptr);
    // Cut rather than lost: a text that does not fit the record would be
    // refused by the conversion and the point made without a description.
    if (description.Length() > kRestorePointDescriptionMax) description.EraseFrom(kRestorePointDescriptionMax);
    return description;
}
