#pragma once
// What the player shows where the movie will be while a title is being
// prepared: the skin's smiling sun turning its rays over the panel's cream,
// with three dots hopping under it, drawn as shapes at whatever size the movie
// area has, in the skin's colours (recoloured with it). It animates only while
// it is on screen: hidden, it runs no timer and costs nothing.
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QWidget>

class WaitingPicture : public QWidget {
    Q_OBJECT
public:
    // Frames a second of the animation.
    static constexpr int kFramesPerSecond = 25;

    explicit WaitingPicture(QWidget* parent = nullptr);

    bool IsAnimating() const { return m_timer.isActive(); }

signals:
    // A double click on the picture, as on the movie it stands for.
    void DoubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // The part that moves: the sun and the dots, for the redraws between frames.
    QRectF FigureArea() const;

    QBasicTimer m_timer;
    QElapsedTimer m_clock;
};
