#pragma once
// The corner's "播放" page: the parent's two switches for how titles play and
// which the trees offer — resume where a title was left, and show only the
// titles already downloaded. Each is saved to the store as it is switched and
// applies at once.
#include <QWidget>

class QCheckBox;

namespace store {
class ParentsStore;
}

namespace parents {

class PlayPage : public QWidget {
    Q_OBJECT
public:
    explicit PlayPage(store::ParentsStore& store, QWidget* parent = nullptr);

signals:
    void DownloadedOnlyChanged(bool downloadedOnly);

private:
    QCheckBox* AddSwitch(const char* text, const char* hint, const char* objectName, bool on);
    void Save();

    store::ParentsStore& m_store;
    QCheckBox* m_resume = nullptr;
    QCheckBox* m_downloadedOnly = nullptr;
};

}  // namespace parents
