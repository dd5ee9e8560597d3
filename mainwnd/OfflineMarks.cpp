// The offline marks: a tree delegate that dims a title it cannot fetch and
// puts a small cloud beside it, the sleeping-cloud picture, and the probe
// that takes both away again.
#include "OfflineMarks.h"

#include "PanelHost.h"
#include "TreeItems.h"

#include "cache/CacheFile.h"
#include "external/skin/SkinItemDelegate.h"
#include "mainwnd/parents/TimePictures.h"
#include "platform/Config.h"
#include "platform/Dialog.h"
#include "platform/Gbk.h"
#include "res/Strings.h"

#include <QPainter>
#include <QTreeWidget>

#include <algorithm>

namespace tp = timepictures;

namespace {

// How much of the row's look a marked title keeps.
const QColor kDimWash(0xFF, 0xFF, 0xFF, 150);

// The skin's row, then for a marked title a wash and the cloud at its right end.
class MarkingDelegate : public SkinItemDelegate {
public:
    MarkingDelegate(QObject* parent, std::function<bool(const QModelIndex&)> marked)
        : SkinItemDelegate(parent), m_marked(std::move(marked)) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        SkinItemDelegate::paint(painter, option, index);
        if (!m_marked(index))
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillRect(option.rect, kDimWash);
        const double h = option.rect.height() * 0.55;
        const QRectF cloud(option.rect.right() - 6 - h * 2, option.rect.center().y() - h / 2, h * 2,
                           h);
        tp::DrawCloud(*painter, cloud);
        painter->restore();
    }

private:
    std::function<bool(const QModelIndex&)> m_marked;
};

// The sleeping cloud in a day sky: this title cannot come now. A press takes it away.
class OfflinePicture : public QWidget {
public:
    explicit OfflinePicture(QWidget* parent) : QWidget(parent) {
        const QString text = platform::GbkToQString(res::kOfflinePicture);
        setObjectName("offlinePicture");
        setAccessibleName(text);
        setToolTip(text);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF area(rect());
        tp::DrawDaySky(p, area);
        const double w = std::min(area.width() * 0.6, area.height() * 0.9);
        tp::DrawCloud(p, QRectF(area.center().x() - w / 2, area.center().y() - w / 4, w, w / 2),
                      true);
    }
    void mousePressEvent(QMouseEvent*) override { hide(); }
};

}  // namespace

OfflineMarks::OfflineMarks(platform::CDialog& window, PanelHost& panels,
                           std::string placeholderPath)
    : m_window(window), m_panels(panels), m_placeholderPath(std::move(placeholderPath)) {
    m_picture = new OfflinePicture(&m_window);
    connect(&m_probe, &ServerProbe::Answered, this, &OfflineMarks::ProbeAnswered);
}

void OfflineMarks::Watch(QTreeWidget* tree, std::function<bool()> holdsTitles) {
    QAbstractItemDelegate* skinned = tree->itemDelegate();
    tree->setItemDelegate(new MarkingDelegate(tree, [this, holdsTitles = std::move(holdsTitles)](
                                                        const QModelIndex& index) {
        return m_offline && index.parent().isValid() && holdsTitles() && Marked(ItemOwnText(index));
    }));
    if (skinned && skinned->parent() == tree)
        skinned->deleteLater();
    m_trees.push_back(tree);
}

bool OfflineMarks::Marked(const std::string& name) const {
    return m_offline && !m_cacheFolder.empty() &&
           !IsCachedTitle(CacheFilePath(m_cacheFolder, name), m_placeholderPath);
}

void OfflineMarks::FetchEnded(bool reached) {
    SetOffline(!reached);
    if (reached)
        HidePicture();
    else
        ShowPicture();
}

void OfflineMarks::ProbeAnswered(bool reached) {
    SetOffline(!reached);
    if (reached)
        HidePicture();
}

void OfflineMarks::ViewSwitched() {
    HidePicture();
    if (m_offline)
        ProbeServer();
}

void OfflineMarks::TitleChosenOffline() {
    ShowPicture();
    ProbeServer();
}

void OfflineMarks::SetOffline(bool offline) {
    if (offline == m_offline)
        return;
    m_offline = offline;
    for (QTreeWidget* tree : m_trees)
        tree->viewport()->update();
    emit MarksChanged(offline);
}

void OfflineMarks::ShowPicture() {
    // A screen of the parents' time keeps its place.
    QWidget* shown = m_panels.Overlay();
    if (shown && shown != m_picture && shown->isVisible())
        return;
    m_panels.SetOverlay(m_picture);
}

void OfflineMarks::HidePicture() {
    if (m_panels.Overlay() == m_picture)
        m_panels.SetOverlay(nullptr);
    m_picture->hide();
}

void OfflineMarks::ProbeServer() {
    m_probe.Probe(platform::Config::Instance().DownloadServer() + "/");
}
