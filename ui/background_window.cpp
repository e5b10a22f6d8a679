// The background window's settings: the process-wide instance, their
// transfer from a read install script, and the uninstaller's picture file.
#include "ui/background_window.h"

#include "archive/product_flags.h"
#include "core/nr_file.h"
#include "core/nr_path.h"
#include "ui/background_geometry.h"

namespace {

const char kBitmapExtension[] = "bmp";
const int32_t kBitmapFileHeaderSize = 14;

uint32_t ReadU32(const char* p) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(p);
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

}  // namespace

BackgroundSettings& TheBackgroundSettings() {
    static BackgroundSettings settings;
    return settings;
}

void ApplyScriptBackgroundSettings(const InstallScript& script, BackgroundSettings& settings) {
    settings.titleColour = script.titleColour;
    settings.hasTopColour = true;
    settings.topColour = script.topColour;
    settings.bottomColour = script.bottomColour;
    settings.plainColour = script.PlainBackground();
    settings.picture = script.backgroundPicture;
    settings.transparentIndex = script.backgroundPicture.IsEmpty() ? -1 : script.transparentColour;
    settings.pictureSize = script.pictureSize;
    settings.stretchMode = static_cast<int32_t>(script.stretchMode);
    settings.titleShadow = script.titleShadow;
    settings.titlePosition = script.titlePosition;
    settings.fullScreen = script.ProductFlag(kFlagFullScreenBackground);
    if (!script.titleFont.IsEmpty()) settings.titleFont = script.titleFont;
    settings.taskbarText = script.taskbarText;
    settings.displayTitle = script.displayTitle;
    settings.titleSize = script.titleSize;
    settings.pictureFrame = script.pictureFrame;
    settings.secondLinePresent = script.secondLine != 0;
    if (settings.secondLinePresent) {
        settings.secondLineText = script.secondLineText;
        settings.secondLineColour = script.secondLineColour;
        settings.secondLineSize = script.secondLineSize;
        if (!script.secondLineFont.IsEmpty()) settings.secondLineFont = script.secondLineFont;
    } else {
        settings.secondLineText.Clear();
    }
}

bool LoadBackgroundPictureFile(const String& path, BackgroundSettings& settings) {
    settings.picture.Clear();
    String name = AddPathExtension(path, kBitmapExtension);
    String contents;
    if (LoadFile(name, contents) != kFileOk) return false;
    if (contents.Length() < kBitmapFileHeaderSize || !contents.BeginsWith("BM")) return false;
    // The file header's size counts itself; the packed bitmap is the rest
    // up to that size, and all of it must be there.
    uint32_t fileSize = ReadU32(contents.Data() + 2);
    if (fileSize <= static_cast<uint32_t>(kBitmapFileHeaderSize) ||
        fileSize > static_cast<uint32_t>(contents.Length())) {
        return false;
    }
    String picture = contents.Substring(kBitmapFileHeaderSize,
                                        static_cast<int32_t>(fileSize) - kBitmapFileHeaderSize);
    PackedDibInfo info;
    if (!ReadPackedDib(picture, info)) return false;
    settings.picture.TakeOver(picture);
    return true;
}
