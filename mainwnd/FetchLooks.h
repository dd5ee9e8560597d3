#pragma once
// How a title fetch shows in the main window's status line, drawn by us in the
// skin's colours (recoloured with it): bar 1027 as a rounded bar with its
// percentage, and the small notice that a fetch did not get through.
#include <QObject>
#include <QWidget>

class QProgressBar;

// Paints `bar` in the skin's colours with its percentage ("42%"), or the
// kilobytes received while the length is unknown. It keeps the bar's place,
// id and values; it only answers its paint events.
class FetchBarLook : public QObject {
    Q_OBJECT
public:
    explicit FetchBarLook(QProgressBar* bar);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Paint(QProgressBar& bar) const;
};

// A little sun behind a cloud with "没有连上，请稍后再试", at the right end of
// its window's status line where the progress bar stands.
class FetchFailedNotice : public QWidget {
    Q_OBJECT
public:
    explicit FetchFailedNotice(QWidget* window);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Place();
};
