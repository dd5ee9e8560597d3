#pragma once
// The parents' corner, the window "家长中心": it opens on the keypad (the
// first time it sets the code) and then shows its pages: 时间 (the rules),
// 记录, 缓存 and 播放 (the parents' view), 密码 (change the code). What the
// store has to tell the parent (a removed or damaged file, a folder that takes
// no writes) stands above every page, the keypad included.
#include "CodeGate.h"

#include "store/ParentCode.h"

#include <QDialog>

class CacheKeeper;
class QStackedWidget;
class QTabWidget;

namespace store {
class ParentsStore;
}

namespace parents {

class TimePage;

class ParentsCorner : public QDialog {
    Q_OBJECT
public:
    // `cache` (may be null: no cache page yet) is the folder the titles are kept in.
    ParentsCorner(store::ParentsStore& store, NowSource now, CacheKeeper* cache,
                  QWidget* parent = nullptr);

    bool IsOpen() const;  // past the keypad
    QTabWidget* Pages() const { return m_pages; }

signals:
    // The rules in the store changed.
    void RulesSaved();
    // The parent switched "只显示已下载".
    void DownloadedOnlyChanged(bool downloadedOnly);

private:
    QWidget* Placeholder(const char* pageName);

    store::ParentCode m_code;
    QStackedWidget* m_stack = nullptr;
    CodeGate* m_gate = nullptr;
    QTabWidget* m_pages = nullptr;
};

// What the store's health tells the parent (GBK); empty when all is well.
std::string HealthText(const store::ParentsStore& store);

}  // namespace parents
