#pragma once
// The corner's "缓存" page: what the cache folder keeps (its titles' size and
// number, the free space of its disk as a bar, the titles least recently
// played first, so the next to go stands at the top), the cap on its size
// (saved to the store and given to the keeper, which keeps to it at once),
// and the clean-ups: clearing the whole cache behind a question, and removing
// the half files of fetches that died. Every look at the folder and every
// removal runs off the GUI thread: a folder of thousands of titles, or a
// fetch's eviction holding the keeper, never stops the window.
#include "cache/CacheKeeper.h"

#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace store {
class ParentsStore;
}

namespace parents {

class CachePage : public QWidget {
    Q_OBJECT
public:
    CachePage(store::ParentsStore& store, CacheKeeper& cache, QWidget* parent = nullptr);

    // Measures the folder again (also each time the page is shown).
    void Refresh();
    // Whether a clearing runs (its removals run off the GUI thread).
    bool Clearing() const { return m_clearing; }
    // Whether a look at the folder is on its way.
    bool Looking() const { return m_looking > 0; }

signals:
    // The store holds a new cap.
    void SettingsSaved();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // What a look found, and how many files its removal took first.
    struct Look {
        std::vector<CacheKeeper::Entry> entries;
        std::optional<std::uint64_t> free;
        int removed = 0;
    };
    enum class Removal { None, ToCap, Leftovers };

    // Removes as told, then measures, off the GUI thread; the page shows the
    // newest look when it is back.
    void StartLook(Removal removal);
    void Show(const Look& look, Removal removal, bool newest);
    void FillCapChoices(std::int64_t capBytes);
    void OnCapChosen();
    void OnClear();
    void OnLeftovers();
    QPushButton* AddButton(const char* text, const char* objectName);

    store::ParentsStore& m_store;
    CacheKeeper& m_cache;
    bool m_clearing = false;
    int m_looking = 0;    // looks on their way
    int m_lookCount = 0;  // looks started
    int m_lookShown = 0;  // the number of the look shown

    QLabel* m_folder = nullptr;
    QLabel* m_summary = nullptr;
    QProgressBar* m_diskBar = nullptr;
    QLabel* m_free = nullptr;
    QComboBox* m_cap = nullptr;
    QTableWidget* m_titles = nullptr;
    QLabel* m_empty = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_leftovers = nullptr;
    QProgressBar* m_busy = nullptr;
    QLabel* m_status = nullptr;
};

// "1.5 GB", "512 MB", "12 KB", "80 B": a size as the page shows it.
QString SizeText(std::uint64_t bytes);

}  // namespace parents
