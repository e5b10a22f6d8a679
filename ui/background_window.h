// The background window behind the pages: a borderless window covering the
// work area (or the whole screen) with a vertical gradient or a plain
// colour, an optional picture and the product title with an optional shadow
// and a second line. It owns the pages, carries the run's taskbar entry and
// takes no input. The settings are filled from the install script (or, in
// the uninstaller, from the product's uninstall key) before the window is
// created; only the default title changes later (the language page).
#pragma once

#include <stdint.h>

#include "archive/install_script.h"
#include "core/nr_string.h"

// Colours are stored as the system's COLORREF: red in the low byte.
struct BackgroundSettings {
    uint32_t titleColour = 0xFFFEF7u;   // blue FF, green FE, red F7
    bool hasTopColour = false;
    uint32_t topColour = 0;
    uint32_t bottomColour = 0;
    bool plainColour = false;
    String picture;                     // packed DIB (header, colours, pixels); empty: none
    int32_t transparentIndex = -1;      // -1: none
    int32_t pictureSize = 0;            // percent of the window; 0 hides the picture
    int32_t stretchMode = 2;
    int32_t titleShadow = 1;            // 0: none; else the distance in pixels
    int32_t titlePosition = 0;          // 0: no title; 1 to 6
    bool fullScreen = true;
    String titleFont = "Cambria Bold Italic, Times New Roman Bold Italic";
    String taskbarText;
    String displayTitle;
    String defaultTitle;                // drawn when the display title is empty
    double titleSize = 1.0;
    int32_t pictureFrame = 1;           // frame of the pages' left picture
    bool secondLinePresent = false;
    String secondLineText;
    uint32_t secondLineColour = 0xFEFCECu;  // blue FE, green FC, red EC
    double secondLineSize = 1.0;
    String secondLineFont = "Calibri Bold Italic, Verdana Bold Italic, Arial Bold Italic";
};

BackgroundSettings& TheBackgroundSettings();

// Takes the window's settings from a read install script (colours, plain
// fill when top and bottom are equal, picture, title, second line, full
// screen from ProductFlags bit 40).
void ApplyScriptBackgroundSettings(const InstallScript& script, BackgroundSettings& settings);

// Loads the uninstaller's picture from a BMP file ("BM", 14-byte file
// header, then the packed bitmap); a name without extension gets "bmp".
// False (picture left empty) when the file is missing or not a BMP.
bool LoadBackgroundPictureFile(const String& path, BackgroundSettings& settings);

// Creates and shows the window once (fatal when it cannot be created) and
// registers it in the UI session; returns its handle.
void* CreateBackgroundWindow(void* instance);
// A new default title (the language page); the window repaints.
void SetBackgroundDefaultTitle(const String& title);
// Repaints the window when it exists.
void RepaintBackgroundWindow();
// Brings the window to the front and activates it when it exists.
void ActivateBackgroundWindow();
// Minimises and destroys the window (at exit).
void DestroyBackgroundWindow();
