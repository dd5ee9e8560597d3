#pragma once
// The rotating link of the main window's status line (control 1040): the link
// list is fetched in the background from the maker's web site; once it holds
// an entry, timer IDT_ADLINK shows the next one every minute, and a click on
// the link opens the address of the entry last shown.
#include "AdLinks.h"
#include "AdListLoader.h"

#include <cstddef>
#include <deque>
#include <string>

namespace platform {
class CDialog;
class WindowTimers;
}  // namespace platform

inline constexpr unsigned IDT_ADLINK = 1580;
inline constexpr int kAdLinkPeriodMs = 60000;

class LinkRotation {
public:
    // `window` holds control 1040 and the timers that bring the ticks.
    LinkRotation(platform::CDialog& window, platform::WindowTimers& timers);
    LinkRotation(const LinkRotation&) = delete;
    LinkRotation& operator=(const LinkRotation&) = delete;

    // Fetches the list at `url`; the window does not wait for it.
    void Load(const std::string& url);
    // The window is set up: the rotation starts now if the list holds an
    // entry, or as soon as one arrives.
    void Start();
    // IDT_ADLINK: the next entry in control 1040, from the top after the last.
    void OnAdLinkTick();
    // A click on the link text.
    void OpenCurrentLink() const;

    // The link list is still on its way.
    bool IsPending() const { return m_adListLoader.Pending(); }
    const std::deque<AdLink>& Links() const { return m_adList; }
    // The entry the next tick shows (0 … Links().size()).
    std::size_t NextPosition() const;
    // The address a click on the link opens; empty until the list is loaded.
    const std::string& CurrentUrl() const { return m_strAdUrl; }
    bool IsRotating() const { return m_bAdRotation; }

private:
    void OnAdListLoaded(std::deque<AdLink> links);

    platform::CDialog& m_window;
    platform::WindowTimers& m_timers;
    std::string m_strAdUrl;
    bool m_bAdRotation = false;
    std::deque<AdLink> m_adList;
    std::deque<AdLink>::iterator m_adPos;
    bool m_started = false;
    // Declared last: joined before anything it hands the list to goes.
    AdListLoader m_adListLoader;
};
