// The fetch's looks in the status line: the progress bar's painting and the
// failed fetch's notice.
#include "FetchLooks.h"

#include "external/skin/SkinLooks.h"
#include "external/skin/SkinState.h"
#include "platform/Gbk.h"
#include "res/Strings.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>

#include <algorithm>

namespace {

// The skin's own colours (its panel, its sun, its buttons), before recolouring.
const QColor kPanel(0xFF, 0xF8, 0xEA);
// kEdge outlines the bar, the notice and the sun; kInk is used for the text and the sun's eyes.
const QColor kEdge(0xC7, 0x5A, 0x00);
const QColor kFillLight(0xFF, 0xC2, 0x2E);
const QColor kFill(0xFF, 0x9A, 0x3C);
const QColor kSun(0xFF, 0xD8, 0x4A);
const QColor kCloud(0xFF, 0xFF, 0xFF);
const QColor kCloudEdge(0xB8, 0xA8, 0x98);
const QColor kInk(0x5A, 0x33, 0x12);

// Each paint passes the base colour through ShiftColour with the skin state's current Hsb() value.
// Colours are never cached, so a repaint after a skin change is enough to pick up the new tint.
QColor Skin(const QColor& colour) {
    return ShiftColour(colour, SkinState::Instance().Hsb());
}

// The notice's measures, in pixels.
constexpr int kNoticeHeight = 20;
constexpr int kNoticePicture = 26;  // the sun and cloud's width
// The notice's width uses the padding four times: before the picture, between the picture and the
// text, and twice after the text.
constexpr int kNoticePadding = 6;
constexpr int kNoticeRight = 8;   // from the window's right edge, as the bar
constexpr int kNoticeBottom = 4;  // from the window's bottom edge
constexpr int kTextPixels = 12;
constexpr int kBarTextPixels = 9;

// Works on a copy of `base`, so the widget's own font is left alone. The size is set in pixels,
// not points.
QFont PixelFont(const QFont& base, int pixels, bool bold) {
    QFont font = base;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Repaints `widget` whenever the skin's colours change.
void FollowSkin(QWidget* widget) {
    // The widget is the connection's context, so the connection ends when the widget is destroyed.
    // Only a Changed signal with a null argument repaints; one that names a particular widget is
    // ignored here.
    QObject::connect(&SkinState::Instance(), &SkinState::Changed, widget, [widget](QWidget* w) {
        if (!w)
            widget->update();
    });
}

}  // namespace

// The bar is the parent, so this look is deleted together with the bar.
FetchBarLook::FetchBarLook(QProgressBar* bar) : QObject(bar) {
    bar->installEventFilter(this);
    FollowSkin(bar);
}

// Returning true for a paint event means the bar's own painting never runs. Every other event goes
// on to the bar as usual.
bool FetchBarLook::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Paint)
        return false;
    Paint(*static_cast<QProgressBar*>(watched));
    return true;
}

void FetchBarLook::Paint(QProgressBar& bar) const {
    QPainter p(&bar);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel pen on pixel centres, so the outline is sharp and
    // not clipped at the widget's edge.
    const QRectF area = QRectF(bar.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = area.height() / 2;
    p.setPen(QPen(Skin(kEdge), 1));
    p.setBrush(Skin(kPanel));
    p.drawRoundedRect(area, radius, radius);

    // When the minimum equals the maximum (for example 0 and 0), the length counts as unknown.
    // This also avoids dividing by zero below.
    const bool lengthKnown = bar.maximum() > bar.minimum();
    // With minimum 0, maximum 200 and value 84, the fraction is 84 / 200 = 0.42.
    const double part =
        lengthKnown ? double(bar.value() - bar.minimum()) / (bar.maximum() - bar.minimum()) : 0;
    if (part > 0) {
        QRectF filled = area.adjusted(1, 1, -1, -1);
        // The fraction is capped at 1, and the width is never less than the height, so a tiny
        // fraction still draws as a round cap. Example: inner width 98, height 8 and fraction 0.03
        // give 2.94, which is raised to 8.
        filled.setWidth(std::max(filled.height(), filled.width() * std::min(part, 1.0)));
        QLinearGradient fill(filled.topLeft(), filled.bottomLeft());
        fill.setColorAt(0, Skin(kFillLight));
        fill.setColorAt(1, Skin(kFill));
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(filled, filled.height() / 2, filled.height() / 2);
    }
    // int() truncates, so 0.42 shows "42%" and 0.999 shows "99%". With the length unknown, integer
    // division gives 5000 bytes as "4 KB".
    const QString text = lengthKnown ? QString("%1%").arg(int(part * 100))
                                     : QString("%1 KB").arg(bar.value() / 1024);
    p.setFont(PixelFont(bar.font(), kBarTextPixels, true));
    p.setPen(Skin(kInk));
    p.drawText(bar.rect(), Qt::AlignCenter, text);
}

// The text is measured in the bold 12-pixel font set just before. A text width of 100 gives 6 + 26
// + 6 + 100 + 12 = 150 by 20 pixels. The notice is placed at once, then stays hidden until it is
// shown.
FetchFailedNotice::FetchFailedNotice(QWidget* window) : QWidget(window) {
    const QString text = platform::GbkToQString(res::kFetchFailedNotice);
    setAccessibleName(text);
    setToolTip(text);
    setFont(PixelFont(font(), kTextPixels, true));
    const int textWidth = QFontMetrics(font()).horizontalAdvance(text);
    resize(kNoticePadding + kNoticePicture + kNoticePadding + textWidth + 2 * kNoticePadding,
           kNoticeHeight);
    window->installEventFilter(this);
    FollowSkin(this);
    Place();
    hide();
}

// Returning false lets the window handle its own resize as well.
bool FetchFailedNotice::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize)
        Place();
    return false;
}

void FetchFailedNotice::Place() {
    const QWidget* window = parentWidget();
    // Sets the notice at the bottom-right corner. In an 800 × 600 window a 150 × 20 notice goes to
    // (642, 576). raise() puts it above its siblings, the progress bar among them.
    move(window->width() - kNoticeRight - width(), window->height() - kNoticeBottom - height());
    raise();
}

void FetchFailedNotice::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = area.height() / 2;
    p.setPen(QPen(Skin(kEdge), 1));
    p.setBrush(Skin(kPanel));
    p.drawRoundedRect(area, radius, radius);

    // A sun peeping over a cloud: it is only hidden for a while.
    const double h = height();
    // The sun is drawn before the cloud, so the cloud covers the sun's lower part.
    const QPointF sun(kNoticePadding + kNoticePicture * 0.62, h * 0.42);
    const double r = h * 0.27;
    p.setPen(QPen(Skin(kEdge), 1));
    p.setBrush(Skin(kSun));
    p.drawEllipse(sun, r, r);
    p.setPen(QPen(Skin(kInk), 1.2));
    p.drawPoint(sun + QPointF(-r * 0.35, -r * 0.15));
    p.drawPoint(sun + QPointF(r * 0.35, -r * 0.15));

    QPainterPath cloud;
    const double x = kNoticePadding;
    cloud.addEllipse(QPointF(x + h * 0.30, h * 0.66), h * 0.22, h * 0.18);
    cloud.addEllipse(QPointF(x + h * 0.58, h * 0.56), h * 0.26, h * 0.24);
    cloud.addEllipse(QPointF(x + h * 0.90, h * 0.68), h * 0.20, h * 0.16);
    cloud.addRoundedRect(QRectF(x + h * 0.18, h * 0.62, h * 0.86, h * 0.22), h * 0.1, h * 0.1);
    p.setPen(QPen(Skin(kCloudEdge), 1));
    p.setBrush(Skin(kCloud));
    // simplified() joins the overlapping ellipses and the rectangle into one outline, so the pen
    // draws only the outer edge and not the seams inside.
    p.drawPath(cloud.simplified());

    p.setPen(Skin(kInk));
    // The text starts after 6 × 2 + 26 = 38 pixels and keeps 6 pixels clear on the right.
    p.drawText(rect().adjusted(kNoticePadding * 2 + kNoticePicture, 0, -kNoticePadding, 0),
               Qt::AlignVCenter | Qt::AlignLeft, platform::GbkToQString(res::kFetchFailedNotice));
}
