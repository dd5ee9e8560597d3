// The corner's "播放" page: the resume and downloaded-only switches.
#include "PlayPage.h"

#include "platform/Gbk.h"
#include "res/Strings.h"
#include "store/ParentsStore.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

namespace parents {

PlayPage::PlayPage(store::ParentsStore& store, QWidget* parent) : QWidget(parent), m_store(store) {
    setObjectName("playPage");
    new QVBoxLayout(this);
    const store::ViewSettings settings = m_store.Settings();
    m_resume = AddSwitch(res::kPlayResume, res::kPlayResumeHint, settings.resume);
    m_resume->setObjectName("resume");
    m_downloadedOnly =
        AddSwitch(res::kPlayDownloadedOnly, res::kPlayDownloadedOnlyHint, settings.downloadedOnly);
    m_downloadedOnly->setObjectName("downloadedOnly");
    m_status = new QLabel(this);
    m_status->setObjectName("playStatus");
    layout()->addWidget(m_status);
    static_cast<QVBoxLayout*>(layout())->addStretch(1);
}

QCheckBox* PlayPage::AddSwitch(const char* text, const char* hint, bool on) {
    auto* box = new QCheckBox(platform::GbkToQString(text), this);
    box->setAccessibleName(box->text());
    box->setToolTip(platform::GbkToQString(hint));
    box->setChecked(on);
    auto* explanation = new QLabel(box->toolTip(), this);
    explanation->setWordWrap(true);
    explanation->setIndent(24);
    explanation->setStyleSheet("color: #7a6a5a");
    layout()->addWidget(box);
    layout()->addWidget(explanation);
    connect(box, &QCheckBox::toggled, this, &PlayPage::Save);
    return box;
}

void PlayPage::Save() {
    // Read back first: the cache page may have changed the cap meanwhile.
    store::ViewSettings settings = m_store.Settings();
    settings.resume = m_resume->isChecked();
    settings.downloadedOnly = m_downloadedOnly->isChecked();
    const bool saved = m_store.SaveSettings(settings);
    m_status->setText(platform::GbkToQString(saved ? res::kViewSaved : res::kViewNotSaved));
    if (saved)
        emit SettingsSaved();
}

}  // namespace parents
