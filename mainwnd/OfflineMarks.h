#pragma once
// The titles that cannot come while the download server cannot be reached.
// In the trees they show dimmed with a small cloud; choosing one shows a
// sleeping cloud over the content area instead of the fetch's busy wait.
// Cached titles stay as they are and play. The marks come when a fetch finds
// no server at all, and go when a fetch or a probe reaches it again (a probe
// runs at each category switch and each choice of a marked title while the
// marks are up). While the server answers, nothing here shows.
#include "download/ServerProbe.h"

#include <QObject>

#include <functional>
#include <string>
#include <vector>

class PanelHost;
class QTreeWidget;

namespace platform {
class CDialog;
}

class OfflineMarks : public QObject {
    Q_OBJECT
public:
    // The picture is a child of `window`, shown through `panels`' overlay.
    OfflineMarks(platform::CDialog& window, PanelHost& panels, std::string placeholderPath);

    // Marks `tree`'s titles (its items under a class or tab root) while
    // `holdsTitles()` says its items are titles (not cartoon pages). Once per
    // tree, after the skin has taken it.
    void Watch(QTreeWidget* tree, std::function<bool()> holdsTitles);
    void SetCacheFolder(std::string folder) { m_cacheFolder = std::move(folder); }

    bool Offline() const { return m_offline; }
    // A probe is on its way.
    bool Probing() const { return m_probe.Probing(); }
    // Whether the title `name` (GBK, the catalogue's) shows the mark now.
    bool Marked(const std::string& name) const;

    // A fetch ended: the server answered it (whatever it said), or not at
    // all, and then the title waited for shows the picture.
    void FetchEnded(bool reached);
    // Another category is shown: the picture goes; the server is probed while marked.
    void ViewSwitched();
    // A marked title was chosen: the picture, and the server probed again.
    void TitleChosenOffline();
    // Another title was chosen: the picture goes.
    void HidePicture();
    QWidget* Picture() const { return m_picture; }

signals:
    void MarksChanged(bool offline);

private:
    void ProbeAnswered(bool reached);
    void SetOffline(bool offline);
    void ShowPicture();
    void ProbeServer();

    platform::CDialog& m_window;
    PanelHost& m_panels;
    const std::string m_placeholderPath;
    std::string m_cacheFolder;
    bool m_offline = false;
    QWidget* m_picture = nullptr;  // a child of m_window
    std::vector<QTreeWidget*> m_trees;
    ServerProbe m_probe;
};
