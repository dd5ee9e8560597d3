// The corner's "缓存" page: the cache folder's measures, its cap and clean-ups.
#include "CachePage.h"

#include "cache/CacheKeeper.h"
#include "platform/Format.h"
#include "platform/Gbk.h"
#include "platform/MessageBox.h"
#include "res/Strings.h"
#include "store/ParentsStore.h"

#include <QComboBox>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <array>

namespace parents {
namespace {

// Binary units, matching SizeText: 512 * kMiB shows as "512 MB" and 1 * kGiB as "1 GB".
constexpr std::int64_t kMiB = 1024 * 1024;
constexpr std::int64_t kGiB = 1024 * kMiB;
// The caps a parent picks from; no limit first.
constexpr std::array<std::int64_t, 6> kCapChoices = {
    store::ViewSettings::kNoCacheCap, 512 * kMiB, 1 * kGiB, 2 * kGiB, 5 * kGiB, 10 * kGiB};

// Resource strings and formatted texts are GBK bytes; this turns them into Qt text.
QString Text(const char* gbk) {
    return platform::GbkToQString(gbk);
}

// The no-limit marker shows its own label; any other cap shows as a size, e.g. 5 * kGiB as "5 GB".
QString CapText(std::int64_t bytes) {
    return bytes == store::ViewSettings::kNoCacheCap ? Text(res::kCacheNoCap)
                                                     : SizeText(static_cast<std::uint64_t>(bytes));
}

}  // namespace

// Takes the first unit the size reaches, trying GB, MB and KB in that order; anything below 1024
// is shown in bytes.
QString SizeText(std::uint64_t bytes) {
    struct Unit {
        std::uint64_t size;
        const char* name;
    };
    constexpr std::array<Unit, 3> units = {
        {{1ULL << 30, "GB"}, {1ULL << 20, "MB"}, {1ULL << 10, "KB"}}};
    for (const Unit& unit : units) {
        if (bytes < unit.size)
            continue;
        const double value = static_cast<double>(bytes) / static_cast<double>(unit.size);
        // One decimal under ten units, where it still tells something.
        const int decimals = value < 10 && bytes % unit.size != 0 ? 1 : 0;
        return QString::number(value, 'f', decimals) + ' ' + unit.name;
    }
    return QString::number(bytes) + " B";
}

// Builds the widgets top to bottom in one column and fills the cap list from the stored settings,
// then starts a first look; showEvent starts another each time the page appears.
CachePage::CachePage(store::ParentsStore& store, CacheKeeper& cache, QWidget* parent)
    : QWidget(parent), m_store(store), m_cache(cache) {
    setObjectName("cachePage");
    auto* layout = new QVBoxLayout(this);

    m_folder = new QLabel(this);
    m_folder->setObjectName("cacheFolder");
    m_folder->setWordWrap(true);
    m_folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_folder);

    m_summary = new QLabel(this);
    m_summary->setObjectName("cacheSummary");
    layout->addWidget(m_summary);
    m_diskBar = new QProgressBar(this);
    m_diskBar->setObjectName("cacheDiskBar");
    m_diskBar->setAccessibleName(Text(res::kCacheDiskBar));
    // A per-mille range: Show sets the cache's share of cache plus free space in thousandths.
    m_diskBar->setRange(0, 1000);
    m_diskBar->setTextVisible(false);
    m_diskBar->setFixedHeight(14);
    m_diskBar->setStyleSheet(
        "QProgressBar { border: 1px solid #d9b48f; border-radius: 6px;"
        " background: #fff8e8 } QProgressBar::chunk { background: #ff9a3c;"
        " border-radius: 5px }");
    layout->addWidget(m_diskBar);
    m_free = new QLabel(this);
    m_free->setObjectName("cacheFree");
    layout->addWidget(m_free);

    auto* capRow = new QHBoxLayout;
    auto* capLabel = new QLabel(Text(res::kCacheCap), this);
    m_cap = new QComboBox(this);
    m_cap->setObjectName("cacheCap");
    m_cap->setAccessibleName(capLabel->text());
    capLabel->setBuddy(m_cap);
    // The list is filled before the signal is connected, and activated fires only on a user's
    // choice, so filling never reaches OnCapChosen.
    FillCapChoices(m_store.Settings().cacheCapBytes);
    connect(m_cap, &QComboBox::activated, this, &CachePage::OnCapChosen);
    capRow->addWidget(capLabel);
    capRow->addWidget(m_cap);
    capRow->addStretch(1);
    layout->addLayout(capRow);

    m_titles = new QTableWidget(0, 3, this);
    m_titles->setObjectName("cacheTitles");
    m_titles->setAccessibleName(Text(res::kCacheTitles));
    // A list to read: no row numbers, no select-all corner.
    m_titles->verticalHeader()->hide();
    m_titles->setCornerButtonEnabled(false);
    QStringList headers;
    for (const char* column : res::kCacheColumns)
        headers << Text(column);
    m_titles->setHorizontalHeaderLabels(headers);
    m_titles->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_titles->verticalHeader()->hide();
    m_titles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_titles->setSelectionMode(QAbstractItemView::NoSelection);
    layout->addWidget(m_titles, 1);
    m_empty = new QLabel(Text(res::kCacheEmpty), this);
    m_empty->setObjectName("cacheEmpty");
    m_empty->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_empty, 1);

    auto* buttons = new QHBoxLayout;
    m_clear = AddButton(res::kCacheClear, "cacheClear");
    m_leftovers = AddButton(res::kCacheLeftovers, "cacheLeftovers");
    connect(m_clear, &QPushButton::clicked, this, &CachePage::OnClear);
    connect(m_leftovers, &QPushButton::clicked, this, &CachePage::OnLeftovers);
    buttons->addWidget(m_clear);
    buttons->addWidget(m_leftovers);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    m_busy = new QProgressBar(this);
    m_busy->setObjectName("cacheBusy");
    m_busy->setAccessibleName(Text(res::kCacheClearing));
    m_busy->setRange(0, 0);  // no count ahead: the keeper removes in one pass
    m_busy->setTextVisible(false);
    m_busy->hide();
    layout->addWidget(m_busy);
    m_status = new QLabel(this);
    m_status->setObjectName("cacheStatus");
    layout->addWidget(m_status);

    Refresh();
}

// The accessible name repeats the visible text, so a screen reader reads the same label.
QPushButton* CachePage::AddButton(const char* text, const char* objectName) {
    auto* button = new QPushButton(Text(text), this);
    button->setObjectName(objectName);
    button->setAccessibleName(button->text());
    return button;
}

void CachePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Refresh();
}

// Rebuilds the list from scratch; each item keeps its cap in bytes as data, which OnCapChosen
// reads back.
void CachePage::FillCapChoices(std::int64_t capBytes) {
    m_cap->clear();
    for (std::int64_t choice : kCapChoices)
        m_cap->addItem(CapText(choice), QVariant::fromValue<qlonglong>(choice));
    // A cap set another way (an older default, a hand-made file) stays as it is.
    int index = m_cap->findData(QVariant::fromValue<qlonglong>(capBytes));
    if (index < 0) {
        m_cap->addItem(CapText(capBytes), QVariant::fromValue<qlonglong>(capBytes));
        index = m_cap->count() - 1;
    }
    m_cap->setCurrentIndex(index);
}

// The folder line comes straight from the keeper; the measures and the table wait for a look that
// finishes later.
void CachePage::Refresh() {
    const std::string folder = m_cache.Folder();
    m_folder->setText(
        folder.empty() ? Text(res::kCacheNoFolder)
                       : Text(platform::Format(res::kCacheFolderFormat, folder.c_str()).c_str()));
    StartLook(Removal::None);
}

// Each look gets a rising number; m_looking counts the looks not yet back, which Looking()
// reports.
void CachePage::StartLook(Removal removal) {
    const int number = ++m_lookCount;
    ++m_looking;
    auto* watcher = new QFutureWatcher<Look>(this);
    // Runs on the GUI thread once the worker is done, because the watcher belongs to this page.
    connect(watcher, &QFutureWatcher<Look>::finished, this, [this, watcher, removal, number] {
        --m_looking;
        // A later look may be back first: an older one tells only its removal.
        const bool newest = number > m_lookShown;
        if (newest)
            m_lookShown = number;
        Show(watcher->result(), removal, newest);
        watcher->deleteLater();
    });
    // The keeper outlives the page and may be used from any thread.
    CacheKeeper& cache = m_cache;
    // The worker captures only the keeper, never the page. It removes first, as asked, then lists
    // the entries and the free space, so the measures shown already leave out what was just
    // removed.
    watcher->setFuture(QtConcurrent::run([&cache, removal] {
        Look look;
        if (removal == Removal::ToCap)
            look.removed = cache.EvictToCap();
        else if (removal == Removal::Leftovers)
            look.removed = cache.RemoveLeftovers(CacheKeeper::kWritingIdle);
        look.entries = cache.Entries();
        look.free = cache.FreeSpace();
        return look;
    }));
}

// With ToCap and nothing removed, the status says only that the rules were saved.
void CachePage::Show(const Look& look, Removal removal, bool newest) {
    switch (removal) {
    case Removal::ToCap:
        m_status->setText(
            look.removed > 0
                ? Text(platform::Format(res::kCacheCapSavedFormat, look.removed).c_str())
                : Text(res::kRulesSaved));
        break;
    case Removal::Leftovers:
        m_status->setText(Text(platform::Format(res::kCacheLeftoversFormat, look.removed).c_str()));
        break;
    case Removal::None: break;
    }
    // Example: looks 3 and 4 start and 4 comes back first and is shown; when 3 comes back
    // m_lookShown is 4, so 3 only sets its status text and stops here.
    if (!newest)
        return;
    const std::vector<CacheKeeper::Entry>& entries = look.entries;
    std::uint64_t size = 0;
    for (const CacheKeeper::Entry& entry : entries)
        size += entry.size;
    m_summary->setText(
        Text(platform::Format(res::kCacheSummaryFormat, static_cast<int>(entries.size()),
                              platform::QStringToGbk(SizeText(size)).c_str())
                 .c_str()));
    const std::optional<std::uint64_t>& free = look.free;
    if (free) {
        m_free->setText(Text(
            platform::Format(res::kCacheFreeFormat, platform::QStringToGbk(SizeText(*free)).c_str())
                .c_str()));
        // Example: 1 GiB cached and 3 GiB free give 1000 * 1 / 4 = 250, a quarter of the bar; an
        // empty cache on a full disk gives a whole of 0, so the bar shows 0.
        const double whole = static_cast<double>(size) + static_cast<double>(*free);
        m_diskBar->setValue(whole > 0 ? static_cast<int>(1000 * static_cast<double>(size) / whole)
                                      : 0);
    } else {
        m_free->setText(Text(res::kCacheFreeUnknown));
        m_diskBar->setValue(0);
    }
    m_diskBar->setToolTip(m_summary->text() + "\n" + m_free->text());

    // The table is refilled in place: surplus rows go, and each setItem hands its item to the
    // table, replacing the item from the previous look.
    m_titles->setRowCount(static_cast<int>(entries.size()));
    const QLocale locale;
    for (int row = 0; row < static_cast<int>(entries.size()); ++row) {
        const CacheKeeper::Entry& entry = entries[static_cast<std::size_t>(row)];
        auto* size = new QTableWidgetItem(SizeText(entry.size));
        size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_titles->setItem(row, 0, new QTableWidgetItem(platform::GbkToQString(entry.title)));
        m_titles->setItem(row, 1, size);
        m_titles->setItem(
            row, 2,
            new QTableWidgetItem(entry.lastPlayed.toLocalTime().toString("yyyy-MM-dd HH:mm")));
    }
    m_titles->resizeColumnsToContents();
    // The title column is set to stretch again after the fit, as in the constructor, so it takes
    // the width left over.
    m_titles->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_titles->setVisible(!entries.empty());
    m_empty->setVisible(entries.empty());
    // Clear stays off while a clearing runs and on an empty cache; the leftovers button is left as
    // it is.
    m_clear->setEnabled(!m_clearing && !entries.empty());
}

// The keeper gets the cap, and an eviction starts, only after the store has saved it; a failed
// save leaves the keeper's cap as it was.
void CachePage::OnCapChosen() {
    const std::int64_t cap = m_cap->currentData().toLongLong();
    store::ViewSettings settings = m_store.Settings();
    settings.cacheCapBytes = cap;
    if (!m_store.SaveSettings(settings)) {
        m_status->setText(Text(res::kRulesNotSaved));
        return;
    }
    m_cache.SetCap(static_cast<std::uint64_t>(cap));
    // A lower cap is kept at once, not at the next fetch: the parent sees the
    // room it gave back.
    StartLook(Removal::ToCap);
    emit SettingsSaved();
}

// No is the default button, so pressing Enter keeps the cache.
void CachePage::OnClear() {
    if (platform::MessageBox(this, res::kCacheClearAsk, res::kCacheClear,
                             platform::MB_YESNO | platform::MB_ICONQUESTION |
                                 platform::MB_DEFBUTTON2) != platform::IDYES)
        return;
    // Both buttons stay off until the clearing is back; m_clearing also keeps Show from turning
    // Clear back on if a look lands in between.
    m_clearing = true;
    m_clear->setEnabled(false);
    m_leftovers->setEnabled(false);
    m_busy->show();
    m_status->setText(Text(res::kCacheClearing));
    // Thousands of files on a slow disk take a while: off the GUI thread. The
    // keeper may be used from any thread; the page lives as long as the watcher.
    auto* watcher = new QFutureWatcher<int>(this);
    // On return it turns leftovers back on, shows how many files went and starts a fresh look,
    // whose Show decides whether Clear comes back.
    connect(watcher, &QFutureWatcher<int>::finished, this, [this, watcher] {
        m_clearing = false;
        m_busy->hide();
        m_leftovers->setEnabled(true);
        m_status->setText(
            Text(platform::Format(res::kCacheClearedFormat, watcher->result()).c_str()));
        watcher->deleteLater();
        Refresh();
    });
    CacheKeeper& cache = m_cache;
    watcher->setFuture(QtConcurrent::run([&cache] { return cache.Clear(); }));
}

// The status line gives how many half files went, and the same look then redraws the table.
void CachePage::OnLeftovers() {
    StartLook(Removal::Leftovers);
}

}  // namespace parents
