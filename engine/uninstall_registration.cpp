// The portable side of the uninstall registration: the uninstaller's and
// the key's paths and the background picture saved for the uninstaller.
#include "engine/uninstall_registration.h"

#include "archive/product_flags.h"
#include "core/nr_file.h"
#include "core/nr_path.h"
#include "engine/run_texts.h"
#include "engine/uninstall_registration_texts.h"
#include "uninstall/uninstall_record.h"

namespace {

// BMP layout: the 14-byte file header, then the packed bitmap, whose header
// starts with its own size. The pixels follow the header, the colour masks
// of a 40-byte header with bit-field compression and the colour table.
const int32_t kFileHeaderSize = 14;
const int32_t kCoreHeaderSize = 12;
const int32_t kInfoHeaderSize = 40;
const uint32_t kBitFields = 3;
const uint32_t kAlphaBitFields = 6;
const int32_t kThreeMasks = 12;
const int32_t kFourMasks = 16;

uint32_t Load32(const String& s, int32_t offset) {
    if (offset < 0 || offset + 4 > s.Length()) return 0;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(s.Data()) + offset;
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t Load16(const String& s, int32_t offset) {
    if (offset < 0 || offset + 2 > s.Length()) return 0;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(s.Data()) + offset;
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void Append32(String& out, uint32_t value) {
    uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                        static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    out.Append(bytes, 4);
}

// Where the pixels start, counted from the start of the packed bitmap.
int64_t PixelOffset(const String& dib) {
    uint32_t headerSize = Load32(dib, 0);
    int64_t offset = headerSize;
    int64_t entrySize = 4;
    uint32_t colours = 0;
    uint16_t bitCount = 0;
    if (headerSize == kCoreHeaderSize) {
        bitCount = Load16(dib, 10);
        entrySize = 3;
    } else if (headerSize >= static_cast<uint32_t>(kInfoHeaderSize)) {
        bitCount = Load16(dib, 14);
        colours = Load32(dib, 32);
        uint32_t compression = Load32(dib, 16);
        if (headerSize == static_cast<uint32_t>(kInfoHeaderSize)) {
            if (compression == kBitFields) offset += kThreeMasks;
            if (compression == kAlphaBitFields) offset += kFourMasks;
        }
    }
    if (colours == 0 && bitCount >= 1 && bitCount <= 8) colours = 1u << bitCount;
    return offset + entrySize * colours;
}

}  // namespace

String UninstallerPath(const InstallScript& script, const RunState& state) {
    return JoinPath(state.uninstallFolder, script.uninstallerFileName);
}

String UninstallKeyPath(const String& keyName) {
    String path(kUninstallKey);
    path.AppendTexts("\\", keyName.Text(), nullptr);
    return path;
}

String BitmapFileBytes(const String& packedBitmap) {
    int64_t fileSize = kFileHeaderSize + static_cast<int64_t>(packedBitmap.Length());
    int64_t pixels = kFileHeaderSize + PixelOffset(packedBitmap);
    // A header that claims more than the bitmap holds points at its end.
    if (pixels > fileSize) pixels = fileSize;
    String file("BM");
    Append32(file, static_cast<uint32_t>(fileSize));
    Append32(file, 0);  // two reserved words
    Append32(file, static_cast<uint32_t>(pixels));
    file.Append(packedBitmap);
    return file;
}

void SaveUninstallerPicture(const InstallScript& script, const RunState& state) {
    if (!script.ProductFlag(kFlagCanUninstall) || !script.ProductFlag(kFlagKeepBackgroundPicture) ||
        script.backgroundPicture.IsEmpty())
        return;
    String path = JoinPath(state.uninstallFolder, String(kUninstallerPictureName));
    if (SaveFile(path, BitmapFileBytes(script.backgroundPicture)) == kFileOk)
        AddUninstallPath(path, kPathKindFile);
}
