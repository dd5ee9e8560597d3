#include "TreeControl.h"

#include <QEvent>
#include <QScrollBar>

namespace platform {

TreeControl::TreeControl(QWidget* parent, bool leftScrollBar) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setMouseTracking(true);
    if (!leftScrollBar)
        return;
    // The view keeps its own bar up to date (range, page, position) even while
    // it is not shown; the left one follows it both ways.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_leftBar = new QScrollBar(Qt::Vertical, this);
    m_leftBar->setObjectName(QStringLiteral("leftScrollBar"));
    QScrollBar* own = verticalScrollBar();
    connect(own, &QScrollBar::rangeChanged, this, [this] { PlaceLeftScrollBar(); });
    connect(own, &QScrollBar::valueChanged, m_leftBar, &QScrollBar::setValue);
    connect(m_leftBar, &QScrollBar::valueChanged, own, &QScrollBar::setValue);
    PlaceLeftScrollBar();
}

QScrollBar* TreeControl::ShownVerticalScrollBar() const {
    return m_leftBar ? m_leftBar : verticalScrollBar();
}

bool TreeControl::event(QEvent* event) {
    const bool handled = QTreeWidget::event(event);
    // A restyled bar (the skin's colours and width) asks for a new layout.
    if (event->type() == QEvent::LayoutRequest)
        PlaceLeftScrollBar();
    return handled;
}

void TreeControl::resizeEvent(QResizeEvent* event) {
    QTreeWidget::resizeEvent(event);
    PlaceLeftScrollBar();
}

bool TreeControl::viewportEvent(QEvent* event) {
    // The page step follows the viewport's height, which changes without a
    // change of range.
    const bool handled = QTreeWidget::viewportEvent(event);
    if (m_leftBar && event->type() == QEvent::Resize)
        m_leftBar->setPageStep(verticalScrollBar()->pageStep());
    return handled;
}

void TreeControl::PlaceLeftScrollBar() {
    if (!m_leftBar)
        return;
    const QScrollBar* own = verticalScrollBar();
    m_leftBar->setRange(own->minimum(), own->maximum());
    m_leftBar->setSingleStep(own->singleStep());
    m_leftBar->setPageStep(own->pageStep());
    m_leftBar->setValue(own->value());
    // Shown only when there is something to scroll, as the view's own would be.
    const bool needed = own->maximum() > own->minimum();
    const int width = needed ? m_leftBar->sizeHint().width() : 0;
    const QRect inside = contentsRect();
    if (viewportMargins().left() != width)
        setViewportMargins(width, 0, 0, 0);
    m_leftBar->setGeometry(inside.left(), inside.top(), width, inside.height());
    m_leftBar->setVisible(needed);
}

}  // namespace platform
