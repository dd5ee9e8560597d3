/*
 * Builds the parents' corner dialog and the text of its health notice. The dialog owns one
 * ParentCode shared by two CodeGates: the Open gate on the stack's first page and the Change gate
 * on the code tab. A code set through one gate is therefore checked by the other. Opened switches
 * the stack to the tabbed pages, and IsOpen reports whether that has happened. Signals from
 * TimePage and PlayPage are forwarded as the dialog's own. HealthText turns the store's Health
 * into at most two GBK lines.
 */
#include "ParentsCorner.h"

#include "CachePage.h"
#include "PlayPage.h"
#include "RecordPage.h"
#include "TimePage.h"

#include "platform/Format.h"
#include "platform/Gbk.h"
#include "res/Strings.h"
#include "store/ParentsStore.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace parents {

// The file problem comes first and the saving problem second, joined by a newline only when both
// exist. RestoredFromCopy with InUse gives kHealthRestored, a newline, then kHealthInUse; Fine
// with ToFile gives an empty string.
std::string HealthText(const store::ParentsStore& store) {
    using File = store::ParentsHealth::File;
    using Saving = store::ParentsHealth::Saving;
    const store::ParentsHealth& health = store.Health();
    std::string text;
    switch (health.file) {
    case File::Fine: break;
    case File::Removed: text = res::kHealthRemoved; break;
    case File::RestoredFromCopy: text = res::kHealthRestored; break;
    case File::DamagedWithoutCopy: text = res::kHealthNoCopy; break;
    }
    const char* saving = nullptr;
    switch (health.saving) {
    case Saving::ToFile: break;
    case Saving::ReadOnlyFolder: saving = res::kHealthReadOnly; break;
    case Saving::InUse: saving = res::kHealthInUse; break;
    case Saving::NewerFile: saving = res::kHealthNewer; break;
    }
    if (saving)
        text += (text.empty() ? "" : "\n") + std::string(saving);
    return text;
}

ParentsCorner::ParentsCorner(store::ParentsStore& store, NowSource now, CacheKeeper* cache,
                             QWidget* parent)
    : QDialog(parent), m_code(store) {
    setObjectName("parentsCorner");
    setWindowTitle(platform::GbkToQString(res::kMenuParents));
    // The dialog deletes itself when closed, so a caller's pointer to it is not valid afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(620, 560);
    auto* layout = new QVBoxLayout(this);

    const std::string health = HealthText(store);
    auto* healthLine = new QLabel(platform::GbkToQString(health), this);
    healthLine->setObjectName("parentsHealth");
    healthLine->setWordWrap(true);
    healthLine->setStyleSheet(
        "background: #fff3cd; color: #7a4a1e; border: 1px solid #f0c36d; padding: 6px");
    // The notice is hidden when the store has nothing to report.
    healthLine->setVisible(!health.empty());
    layout->addWidget(healthLine);

    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);
    // now is copied rather than moved, because RecordPage and the Change gate take it as well.
    m_gate = new CodeGate(m_code, now, CodeGate::Purpose::Open, this);
    m_stack->addWidget(m_gate);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName("parentsPages");
    auto* time = new TimePage(store, m_pages);
    connect(time, &TimePage::RulesSaved, this, &ParentsCorner::RulesSaved);
    m_pages->addTab(time, platform::GbkToQString(res::kPageTime));
    m_pages->addTab(new RecordPage(store, now, m_pages), platform::GbkToQString(res::kPageRecord));
    // Without a cache keeper, the tab shows a placeholder label instead of a CachePage.
    m_pages->addTab(cache ? static_cast<QWidget*>(new CachePage(store, *cache, m_pages))
                          : Placeholder(res::kPageCache),
                    platform::GbkToQString(res::kPageCache));
    auto* play = new PlayPage(store, m_pages);
    connect(play, &PlayPage::DownloadedOnlyChanged, this, &ParentsCorner::DownloadedOnlyChanged);
    m_pages->addTab(play, platform::GbkToQString(res::kPagePlayback));
    auto* change = new CodeGate(m_code, now, CodeGate::Purpose::Change, m_pages);
    change->setObjectName("codeChange");
    m_pages->addTab(change, platform::GbkToQString(res::kPageCode));
    m_stack->addWidget(m_pages);

    // Nothing switches the stack back, so once opened the dialog stays past the keypad.
    connect(m_gate, &CodeGate::Opened, this, [this] { m_stack->setCurrentWidget(m_pages); });
}

bool ParentsCorner::IsOpen() const {
    return m_stack->currentWidget() == m_pages;
}

QWidget* ParentsCorner::Placeholder(const char* pageName) {
    auto* label = new QLabel(
        platform::GbkToQString(platform::Format(res::kPageComingFormat, pageName)), m_pages);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

}  // namespace parents
