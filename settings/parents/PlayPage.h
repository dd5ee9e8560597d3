#pragma once
// The corner's "播放" page: whether titles resume where they were left, and
// whether the trees show only the titles already downloaded. Each switch is
// saved to the store at once.
#include <QWidget>

class QCheckBox;
class QLabel;

namespace store {
class ParentsStore;
}

namespace parents {

class PlayPage : public QWidget {
    Q_OBJECT
public:
    explicit PlayPage(store::ParentsStore& store, QWidget* parent = nullptr);

signals:
    // The store holds new view settings.
    void SettingsSaved();

private:
    QCheckBox* AddSwitch(const char* text, const char* hint, bool on);
    void Save();

    store::ParentsStore& m_store;
    QCheckBox* m_resume = nullptr;
    QCheckBox* m_downloadedOnly = nullptr;
    QLabel* m_status = nullptr;
};

}  // namespace parents
