// The background window's drawing on a device context: the fill (vertical
// gradient through the system's gradient function when it is there, colour
// bands otherwise, or one plain colour), the picture in its stretch mode
// with or without a transparent colour, and the two title lines.
#pragma once

#include <windows.h>

#include "ui/background_window.h"

// Fills the client area and draws the picture over it (WM_ERASEBKGND).
void EraseBackground(HDC dc, const RECT& client, const BackgroundSettings& settings);

// The vertical gradient through msimg32's GradientFill, looked up at run
// time; false when the function is missing or fails.
bool FillGradient(HDC dc, const RECT& client, uint32_t top, uint32_t bottom);
// The stand-in for the gradient: horizontal bands of stepped colour.
void FillColourBands(HDC dc, const RECT& client, uint32_t top, uint32_t bottom);
// The picture, when there is one and its size is not 0; a bitmap whose
// header does not match its buffer is left out.
void DrawBackgroundPicture(HDC dc, const RECT& client, const BackgroundSettings& settings);

// Draws the title and the second line (WM_PAINT, after the fill).
void PaintBackgroundTitles(HDC dc, const RECT& client, const BackgroundSettings& settings);
