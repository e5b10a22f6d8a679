// Minimal PNG encoder (stored deflate blocks) for the driver's screenshots.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace uidriver {
// `rgb` holds height rows of width*3 bytes, top row first.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);
}
