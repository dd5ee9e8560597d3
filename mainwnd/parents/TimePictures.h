#pragma once
// The pictures of the parents' time that a child who cannot read understands:
// the sun (play time), the moon and stars (bedtime), the sand-glass running
// out (time is nearly or wholly used), the hills far away (rest your eyes), a
// ring that empties (how long the rest still lasts), the padlock (for the
// parent) and the cloud (the titles that cannot come now). Drawn as shapes into any rectangle, so
// they are sharp at any size, in the skin's colours: every colour goes through the skin's colour
// shift.
#include <QColor>
#include <QRectF>

class QPainter;

namespace timepictures {

// One of the skin's own colours, shifted as the skin is now.
QColor Skin(const QColor& colour);

void DrawDaySky(QPainter& p, const QRectF& area);
void DrawNightSky(QPainter& p, const QRectF& area);
void DrawSun(QPainter& p, const QRectF& box, bool sleepy = false);
void DrawMoon(QPainter& p, const QRectF& box);
void DrawStars(QPainter& p, const QRectF& area, int count);
// `sandLeft`: the part of the sand still in the upper bulb, 0–1.
void DrawSandGlass(QPainter& p, const QRectF& box, double sandLeft);
void DrawHills(QPainter& p, const QRectF& area);
// A ring around `box` that keeps `left` (0–1) of itself, clockwise from the top.
void DrawRing(QPainter& p, const QRectF& box, double left);
void DrawPadlock(QPainter& p, const QRectF& box);
// A cloud that fills the width of `box` (about twice as wide as high). A
// sleepy one (the download server cannot be reached) has closed eyes and
// floating Z's; the small plain one marks a title in a tree.
void DrawCloud(QPainter& p, const QRectF& box, bool sleepy = false);

}  // namespace timepictures
