#pragma once
// The tree control of dialog templates. With its vertical scroll bar on the
// left (WS_EX_LEFTSCROLLBAR), a scroll bar of its own stands at the left edge
// and mirrors the view's own one, which stays hidden on the right: the items
// themselves are laid out and drawn as in any tree, left to right.
#include <QTreeWidget>

class QScrollBar;

namespace platform {

class TreeControl : public QTreeWidget {
    Q_OBJECT
public:
    TreeControl(QWidget* parent, bool leftScrollBar);

    // The scroll bar a user sees and drags (the view's own one unless on the left).
    QScrollBar* ShownVerticalScrollBar() const;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void PlaceLeftScrollBar();

    QScrollBar* m_leftBar = nullptr;
};

}  // namespace platform
