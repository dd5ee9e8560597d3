#pragma once
// How windows with web pages in them are composed. Qt composes such a window
// with OpenGL, the whole window for every frame a page draws; where OpenGL is
// itself drawn by the processor (no graphics card, or one its driver cannot
// use) that costs several times what drawing the pages in software and
// handing the X server only what changed does.

namespace platform {

// Chooses once, after the application object exists and before the first web
// page or window: OpenGL where a graphics card draws it, software elsewhere.
// A scene graph the user chose through Qt's own settings stays chosen; where
// the platform draws no real windows nothing changes.
void ChooseComposition();

// Whether ChooseComposition chose software.
bool ComposesInSoftware();

// Whether this display's OpenGL is drawn by the processor (Mesa's or
// Chromium's rasterizers), or no OpenGL context can be made at all.
bool OpenGlDrawnBySoftware();

}  // namespace platform
