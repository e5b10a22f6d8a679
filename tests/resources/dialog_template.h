// Reads a dialog template resource (the classic DLGTEMPLATE layout or the
// extended DLGTEMPLATEEX one) into plain values: the dialog's style, size,
// font, caption, and every control's id, class, style, rectangle and text.
// Predefined classes stored as ordinals are given by name ("Button",
// "Edit", "Static", "ListBox", "ScrollBar", "ComboBox"). Portable.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace dialog_template {

struct Control {
    uint32_t helpId = 0;
    uint32_t exStyle = 0;
    uint32_t style = 0;
    int x = 0, y = 0, width = 0, height = 0;
    uint32_t id = 0;
    std::string className;  // name, or "#n" for an unknown ordinal
    std::string text;       // text, or "#n" for an ordinal (an image id)
    size_t creationDataSize = 0;
};

struct Dialog {
    bool extended = false;
    uint32_t helpId = 0;
    uint32_t exStyle = 0;
    uint32_t style = 0;
    int x = 0, y = 0, width = 0, height = 0;
    std::string menu;       // empty: none
    std::string className;  // empty: the system's dialog class
    std::string caption;
    bool hasFont = false;
    int pointSize = 0;
    int weight = 0;
    bool italic = false;
    int charset = 0;
    std::string typeface;
    std::vector<Control> controls;
};

// False when the bytes are not a complete template (every field and string
// must lie within `size`); `error` then says where reading stopped.
bool Parse(const void* data, size_t size, Dialog& out, std::string& error);

}  // namespace dialog_template
