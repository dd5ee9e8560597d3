#pragma once
// What covers the content area when the parents' time says no: the time's-up
// screen (the sand-glass run out under a sleepy sun), the bedtime screen (the
// moon and the stars) and the rest screen (hills far away and a ring that
// empties as the rest runs). Each has a small lock button for the parent. And
// the short picture over the content area that warns (a sand-glass nearly run
// out) or says why a title did not start; it lets every click through.
#include <QBasicTimer>
#include <QWidget>

#include <cstdint>

class QAbstractButton;

namespace timescreens {

class TimeScreen : public QWidget {
    Q_OBJECT
public:
    enum class Kind { TimesUp, Bedtime, Rest };

    explicit TimeScreen(QWidget* parent = nullptr);

    void Show(Kind kind);
    Kind Shown() const { return m_kind; }
    void SetRestLeft(std::int64_t secondsLeft, std::int64_t secondsInAll);
    QAbstractButton* LockButton() const { return m_lock; }

signals:
    void LockPressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Kind m_kind = Kind::TimesUp;
    std::int64_t m_restLeft = 0;
    std::int64_t m_restInAll = 1;
    QAbstractButton* m_lock = nullptr;
};

class NoticePicture : public QWidget {
    Q_OBJECT
public:
    enum class Kind { FiveMinutes, OneMinute, NoTime, Bedtime, Rest };
    static constexpr int kShownMs = 4000;

    explicit NoticePicture(QWidget* parent = nullptr);

    // Shows the picture for a few seconds.
    void Flash(Kind kind);
    Kind Shown() const { return m_kind; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    Kind m_kind = Kind::FiveMinutes;
    QBasicTimer m_hide;
};

}  // namespace timescreens
