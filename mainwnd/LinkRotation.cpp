// The status line's rotating link: the list, its position and the timer's tick.
#include "LinkRotation.h"

#include "platform/Dialog.h"
#include "platform/FileSystem.h"
#include "platform/Window.h"
#include "platform/WindowTimers.h"
#include "res/dialogs/Dialogs.h"

// The position starts at the end of the empty list, so NextPosition() reports 0.
LinkRotation::LinkRotation(platform::CDialog& window, platform::WindowTimers& timers)
    : m_window(window), m_timers(timers), m_adPos(m_adList.end()) {}

void LinkRotation::Load(const std::string& url) {
    m_adListLoader.Start(url,
                         [this](std::deque<AdLink> links) { OnAdListLoaded(std::move(links)); });
}

void LinkRotation::OnAdListLoaded(std::deque<AdLink> links) {
    m_adList = std::move(links);
    // On an empty list, begin() equals end(), so the position stays valid and OnAdLinkTick returns
    // at once.
    m_adPos = m_adList.begin();
    if (m_adList.empty())
        return;
    // A click opens the first entry's address straight away, but its text appears only at the
    // first tick.
    m_strAdUrl = m_adPos->strUrl;
    m_bAdRotation = true;
    // Before the window is set up, its set-up starts the rotation.
    if (m_started)
        m_timers.SetTimer(IDT_ADLINK, kAdLinkPeriodMs);
}

void LinkRotation::Start() {
    m_started = true;
    if (m_bAdRotation)
        m_timers.SetTimer(IDT_ADLINK, kAdLinkPeriodMs);
}

void LinkRotation::OnAdLinkTick() {
    if (m_adList.empty())
        return;
    // After the last entry has been shown, the next tick starts again from the top.
    if (m_adPos == m_adList.end())
        m_adPos = m_adList.begin();
    m_strAdUrl = m_adPos->strUrl;
    m_window.SetDlgItemText(res::IDC_LINK_TEXT, m_adPos->strText);
    ++m_adPos;
    platform::TrimWorkingSet();
}

void LinkRotation::OpenCurrentLink() const {
    platform::ShellOpen(m_strAdUrl);
}

std::size_t LinkRotation::NextPosition() const {
    // Right after the last entry has been shown, this equals Links().size() until the next tick
    // wraps around.
    return static_cast<std::size_t>(m_adPos - m_adList.begin());
}
