/*
 * Draws the screens that cover the content area when the parents' time says no, and the short
 * warning picture shown over it, from the shapes in timepictures. TimeScreen keeps a kind and, for
 * the rest screen, how much of the rest is left; Show picks the kind and raises the screen, and
 * paintEvent lays that kind's pictures out from the widget's shorter side. NoticePicture shows one
 * picture on a card and hides itself by timer after kShownMs. Both repaint through FollowSkin when
 * the skin's colours change, and every colour they use passes through tp::Skin.
 */
#include "TimeScreens.h"

#include "TimePictures.h"

#include "external/skin/SkinState.h"
#include "platform/Gbk.h"
#include "res/Strings.h"

#include <QAbstractButton>
#include <QPainter>
#include <QTimerEvent>

#include <algorithm>

namespace timescreens {

namespace tp = timepictures;

namespace {

const QColor kCard(0xFF, 0xF8, 0xEA, 235);
const QColor kCardEdge(0xFF, 0xC2, 0x2E);
const QColor kText(0x5A, 0x33, 0x12);
const QColor kNightText(0xFF, 0xF1, 0xB0);
constexpr int kLockSize = 44;

// The parent's button: a padlock on a soft round.
class PadlockButton : public QAbstractButton {
public:
    explicit PadlockButton(QWidget* parent) : QAbstractButton(parent) {
        const QString name = platform::GbkToQString(res::kParentLock);
        setObjectName("parentLock");
        setAccessibleName(name);
        setToolTip(name);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(kLockSize, kLockSize);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // A darker fill while the button is held down is the only sign of a press; the shifted
        // skin colour keeps it matching the screen behind.
        p.setBrush(tp::Skin(isDown() ? QColor(0xFF, 0xE6, 0xC4) : QColor(0xFF, 0xF8, 0xEA, 220)));
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        // The uneven insets (8 at the top, 10 at the bottom) set the padlock a little above the
        // round's centre.
        tp::DrawPadlock(p, QRectF(rect()).adjusted(9, 8, -9, -10));
    }
};

// Repaints when the skin's colours change.
void FollowSkin(QWidget* widget) {
    // Passing `widget` as the context object makes Qt drop this connection when the widget is
    // destroyed. A repaint happens only when the signal carries a null widget; a change aimed at
    // one particular widget leaves this one alone.
    QObject::connect(&SkinState::Instance(), &SkinState::Changed, widget, [widget](QWidget* w) {
        if (!w)
            widget->update();
    });
}

void DrawCaption(QPainter& p, const QRectF& area, const char* gbk, const QColor& colour) {
    QFont font = p.font();
    // `area` is the caption strip, so the size is 6% of the strip's height with a 14 px floor. On
    // an 800×600 screen the strip is 72 px tall, 72 × 0.06 gives 4, and the 14 px floor applies.
    font.setPixelSize(std::max(14, static_cast<int>(area.height() * 0.06)));
    font.setBold(true);
    p.setFont(font);
    p.setPen(tp::Skin(colour));
    p.drawText(area, Qt::AlignHCenter | Qt::AlignTop, platform::GbkToQString(gbk));
}

}  // namespace

TimeScreen::TimeScreen(QWidget* parent) : QWidget(parent) {
    setObjectName("timeScreen");
    // Qt does not clear the background before painting, so every kind in paintEvent begins by
    // drawing its sky across the whole area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Clicks and wheel turns stop here: nothing under the screen is reachable.
    setAttribute(Qt::WA_NoMousePropagation);
    m_lock = new PadlockButton(this);
    connect(m_lock, &QAbstractButton::clicked, this, &TimeScreen::LockPressed);
    FollowSkin(this);
    // The screen starts hidden and only appears through Show.
    hide();
}

void TimeScreen::Show(Kind kind) {
    m_kind = kind;
    // The accessible name follows the kind, so a screen reader announces the same text the caption
    // draws.
    setAccessibleName(platform::GbkToQString(kind == Kind::TimesUp   ? res::kTimesUp
                                             : kind == Kind::Bedtime ? res::kBedtime
                                                                     : res::kRestText));
    show();
    raise();
    update();
}

void TimeScreen::SetRestLeft(std::int64_t secondsLeft, std::int64_t secondsInAll) {
    m_restLeft = secondsLeft;
    // The total is clamped to at least 1 so that the division in paintEvent never divides by zero.
    // With 90 of 300 seconds left, the ring keeps 0.3 of itself.
    m_restInAll = std::max<std::int64_t>(secondsInAll, 1);
    // Other kinds draw no ring, so they skip the repaint.
    if (m_kind == Kind::Rest)
        update();
}

void TimeScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Keeps the lock 10 px inside the bottom-right corner after every resize; at 800×600 it sits
    // at (746, 546).
    m_lock->move(width() - kLockSize - 10, height() - kLockSize - 10);
}

void TimeScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    // All sizes scale from the shorter side so the pictures keep their proportions. At 800×600,
    // `side` is 600 and the caption strip starts 96 px above the bottom and is 72 px tall.
    const double side = std::min(area.width(), area.height());
    const QRectF caption(area.left(), area.bottom() - side * 0.16, area.width(), side * 0.12);
    switch (m_kind) {
    case Kind::TimesUp: {
        tp::DrawDaySky(p, area);
        tp::DrawHills(p, area);
        tp::DrawSun(p,
                    QRectF(area.left() + area.width() * 0.08, area.top() + side * 0.06, side * 0.3,
                           side * 0.3),
                    true);
        // The glass is centred horizontally, 0.4 × side wide and 0.6 × side tall. Passing 0 draws
        // it fully run out.
        const QRectF glass(area.center().x() - side * 0.2, area.top() + side * 0.12, side * 0.4,
                           side * 0.6);
        tp::DrawSandGlass(p, glass, 0);
        DrawCaption(p, caption, res::kTimesUp, kText);
        break;
    }
    case Kind::Bedtime:
        tp::DrawNightSky(p, area);
        tp::DrawStars(p, area, 14);
        tp::DrawMoon(p, QRectF(area.center().x() - side * 0.3, area.top() + side * 0.12, side * 0.6,
                               side * 0.6));
        DrawCaption(p, caption, res::kBedtime, kNightText);
        break;
    case Kind::Rest: {
        tp::DrawDaySky(p, area);
        tp::DrawHills(p, area);
        const QRectF ring(area.center().x() - side * 0.22, area.top() + side * 0.1, side * 0.44,
                          side * 0.44);
        tp::DrawRing(p, ring, static_cast<double>(m_restLeft) / m_restInAll);
        // Each edge of the sun is inset by 0.08 × side, so it is 0.28 × side across and sits
        // inside the 0.44 × side ring.
        tp::DrawSun(p, ring.adjusted(side * 0.08, side * 0.08, -side * 0.08, -side * 0.08), true);
        DrawCaption(p, caption, res::kRestText, kText);
        break;
    }
    }
}

NoticePicture::NoticePicture(QWidget* parent) : QWidget(parent) {
    setObjectName("timeNotice");
    // The child goes on playing under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    FollowSkin(this);
    hide();
}

void NoticePicture::Flash(Kind kind) {
    m_kind = kind;
    setAccessibleName(platform::GbkToQString(res::kWarningPicture));
    // Starting a running QBasicTimer restarts it, so a second Flash keeps the picture up for
    // kShownMs from the latest call.
    m_hide.start(kShownMs, this);
    show();
    raise();
    update();
}

void NoticePicture::timerEvent(QTimerEvent* event) {
    // Timers that are not this one go to the base class.
    if (event->timerId() != m_hide.timerId())
        return QWidget::timerEvent(event);
    m_hide.stop();
    hide();
}

void NoticePicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 3 px inset keeps the 3 px edge pen inside the widget.
    const QRectF card = QRectF(rect()).adjusted(3, 3, -3, -3);
    p.setPen(QPen(tp::Skin(kCardEdge), 3));
    p.setBrush(tp::Skin(kCard));
    p.drawRoundedRect(card, card.width() * 0.12, card.width() * 0.12);
    const QRectF inner = card.adjusted(card.width() * 0.15, card.height() * 0.12,
                                       -card.width() * 0.15, -card.height() * 0.12);
    switch (m_kind) {
    // The sand left grows smaller as the warning grows more urgent: 0.3 at five minutes, 0.07 at
    // one minute, and none when no time is left.
    case Kind::FiveMinutes: tp::DrawSandGlass(p, inner, 0.3); break;
    case Kind::OneMinute: tp::DrawSandGlass(p, inner, 0.07); break;
    case Kind::NoTime: tp::DrawSandGlass(p, inner, 0); break;
    case Kind::Bedtime: tp::DrawMoon(p, inner); break;
    case Kind::Rest: tp::DrawSun(p, inner, true); break;
    }
}

}  // namespace timescreens
