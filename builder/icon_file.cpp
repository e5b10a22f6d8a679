// Taking a .ico file apart and writing its group-icon resource.
#include "builder/icon_file.h"

#include <string.h>

namespace {

// Messages of this file.
const char kErrShort[] = "the file is too short for an icon directory";
const char kErrNotIcon[] = "the file does not start with an icon directory (reserved 0, type 1)";
const char kErrCursor[] = "the file is a cursor, not an icon";
const char kErrNoImages[] = "the icon directory lists no images";
const char kErrTooMany[] = "the icon directory lists more images than an icon can hold";
const char kErrEntries[] = "the icon directory's entries run past the end of the file";
const char kErrImageOutside[] = "image {} lies outside the file";
const char kErrImageEmpty[] = "image {} is empty";
const char kErrImageFormat[] = "image {} is neither a PNG nor a bitmap";

const uint32_t kDirectorySize = 6;
const uint32_t kEntrySize = 16;
const uint16_t kTypeIcon = 1;
const uint16_t kTypeCursor = 2;
// A group-icon resource numbers its images with 16 bits; far fewer are
// ever useful, and the bound keeps a damaged count from asking for much.
const uint16_t kMaxImages = 256;
const char kPngSignature[] = "\x89PNG\r\n\x1a\n";
const uint32_t kBitmapHeaderSizes[] = {12, 40, 52, 56, 108, 124};

uint16_t Get16(const std::string& b, size_t at)
{
    return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

uint32_t Get32(const std::string& b, size_t at) { return Get16(b, at) | static_cast<uint32_t>(Get16(b, at + 2)) << 16; }

void Put16(std::string& b, uint16_t v)
{
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>(v >> 8));
}

void Put32(std::string& b, uint32_t v)
{
    Put16(b, static_cast<uint16_t>(v));
    Put16(b, static_cast<uint16_t>(v >> 16));
}

std::string Numbered(const char* pattern, size_t number)
{
    std::string text(pattern);
    size_t at = text.find("{}");
    if (at != std::string::npos)
        text.replace(at, 2, std::to_string(number));
    return text;
}

bool IsImage(const std::string& data)
{
    if (data.size() >= 8 && data.compare(0, 8, kPngSignature, 8) == 0)
        return true;
    if (data.size() < 4)
        return false;
    uint32_t headerSize = Get32(data, 0);
    for (uint32_t size : kBitmapHeaderSizes)
        if (headerSize == size && data.size() >= size)
            return true;
    return false;
}

}  // namespace

bool ParseIconFile(const std::string& bytes, std::vector<IconImage>& images, std::string& error)
{
    images.clear();
    if (bytes.size() < kDirectorySize) {
        error = kErrShort;
        return false;
    }
    uint16_t type = Get16(bytes, 2);
    if (Get16(bytes, 0) != 0 || (type != kTypeIcon && type != kTypeCursor)) {
        error = kErrNotIcon;
        return false;
    }
    if (type == kTypeCursor) {
        error = kErrCursor;
        return false;
    }
    uint16_t count = Get16(bytes, 4);
    if (count == 0) {
        error = kErrNoImages;
        return false;
    }
    if (count > kMaxImages) {
        error = kErrTooMany;
        return false;
    }
    if (kDirectorySize + static_cast<size_t>(count) * kEntrySize > bytes.size()) {
        error = kErrEntries;
        return false;
    }
    for (uint16_t i = 0; i < count; ++i) {
        size_t e = kDirectorySize + static_cast<size_t>(i) * kEntrySize;
        uint32_t size = Get32(bytes, e + 8);
        uint32_t offset = Get32(bytes, e + 12);
        size_t number = static_cast<size_t>(i) + 1;
        if (size == 0) {
            error = Numbered(kErrImageEmpty, number);
            return false;
        }
        if (offset > bytes.size() || size > bytes.size() - offset) {
            error = Numbered(kErrImageOutside, number);
            return false;
        }
        IconImage image;
        image.width = static_cast<uint8_t>(bytes[e]);
        image.height = static_cast<uint8_t>(bytes[e + 1]);
        image.colourCount = static_cast<uint8_t>(bytes[e + 2]);
        image.planes = Get16(bytes, e + 4);
        image.bitCount = Get16(bytes, e + 6);
        image.data = bytes.substr(offset, size);
        if (!IsImage(image.data)) {
            error = Numbered(kErrImageFormat, number);
            return false;
        }
        images.push_back(image);
    }
    return true;
}

std::string GroupIconData(const std::vector<IconImage>& images, const std::vector<int>& ids)
{
    std::string out;
    Put16(out, 0);
    Put16(out, kTypeIcon);
    Put16(out, static_cast<uint16_t>(images.size()));
    for (size_t i = 0; i < images.size(); ++i) {
        const IconImage& image = images[i];
        out.push_back(static_cast<char>(image.width));
        out.push_back(static_cast<char>(image.height));
        out.push_back(static_cast<char>(image.colourCount));
        out.push_back('\0');
        Put16(out, image.planes);
        Put16(out, image.bitCount);
        Put32(out, static_cast<uint32_t>(image.data.size()));
        Put16(out, static_cast<uint16_t>(ids[i]));
    }
    return out;
}
