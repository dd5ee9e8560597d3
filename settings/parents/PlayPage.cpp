// The corner's "播放" page: the resume and downloaded-only switches.
#include "PlayPage.h"

#include "platform/Gbk.h"
#include "res/Strings.h"
#include "store/ParentsStore.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

namespace parents {

// Both boxes get their stored state before their toggled signals are connected, so setting them up
// saves nothing.
PlayPage::PlayPage(store::ParentsStore& store, QWidget* parent) : QWidget(parent), m_store(store) {
    setObjectName("playPage");
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    const store::ViewSettings settings = m_store.Settings();
    m_resume =
        AddSwitch(res::kPlaybackResume, res::kPlaybackResumeHint, "playResume", settings.resume);
    layout->addSpacing(16);
    m_downloadedOnly = AddSwitch(res::kPlaybackDownloadedOnly, res::kPlaybackDownloadedOnlyHint,
                                 "playDownloadedOnly", settings.downloadedOnly);
    layout->addStretch(1);
    connect(m_resume, &QCheckBox::toggled, this, &PlayPage::Save);
    // Saved first and announced after, so a receiver that reads the store already sees the new
    // value.
    connect(m_downloadedOnly, &QCheckBox::toggled, this, [this](bool on) {
        Save();
        emit DownloadedOnlyChanged(on);
    });
}

QCheckBox* PlayPage::AddSwitch(const char* text, const char* hint, const char* objectName,
                               bool on) {
    auto* box = new QCheckBox(platform::GbkToQString(text), this);
    box->setObjectName(objectName);
    box->setAccessibleName(box->text());
    box->setChecked(on);
    QFont font = box->font();
    font.setBold(true);
    box->setFont(font);
    auto* line = new QLabel(platform::GbkToQString(hint), this);
    line->setWordWrap(true);
    line->setContentsMargins(24, 0, 0, 0);
    line->setStyleSheet("color: #7a4a1e");
    // Adds to the widget's layout, so the constructor must create the layout before the first
    // AddSwitch call.
    layout()->addWidget(box);
    layout()->addWidget(line);
    return box;
}

void PlayPage::Save() {
    // The other pages' settings (the cache cap) stay as stored.
    store::ViewSettings settings = m_store.Settings();
    settings.resume = m_resume->isChecked();
    settings.downloadedOnly = m_downloadedOnly->isChecked();
    // Every toggle writes both switches together with the other settings read just before.
    m_store.SaveSettings(settings);
}

}  // namespace parents
