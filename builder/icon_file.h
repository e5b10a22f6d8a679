// icon_file.h - a Windows icon file (.ico) taken apart into the resources
// an executable carries for it.
//
// Offers ParseIconFile: checks the file's directory and every image (each
// a PNG or a device-independent bitmap lying inside the file) and gives
// the images with the directory entries that describe them, and
// GroupIconData: the RT_GROUP_ICON bytes that name those images by their
// RT_ICON numbers.  Portable; the builder's identity writer uses it.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct IconImage {
    uint8_t width = 0;        // 0 stands for 256
    uint8_t height = 0;
    uint8_t colourCount = 0;
    uint16_t planes = 0;
    uint16_t bitCount = 0;
    std::string data;         // the image as stored (PNG or bitmap)
};

// False with a reason ("the file is too short for an icon directory", ...)
// when `bytes` is not an icon file this builder can store.
bool ParseIconFile(const std::string& bytes, std::vector<IconImage>& images, std::string& error);

// The group-icon resource for `images`, whose RT_ICON resources carry the
// numbers `ids` (one for each image).
std::string GroupIconData(const std::vector<IconImage>& images, const std::vector<int>& ids);
