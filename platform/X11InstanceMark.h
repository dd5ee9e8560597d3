#pragma once
// One running instance per executable name: the lock a start takes before
// anything else, finding the running instance's window by the property it
// carries (the instance mark), and bringing that window back. The window
// calls work on the X11 display of this process; on any other platform
// nothing is ever found.
#include <functional>
#include <string_view>

class QWidget;

namespace platform {

// Held from the first moments of a start until the process ends, per user,
// display and executable name, so that a second start can tell that an
// instance is on its way before that instance has a window to find.
class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Tries once without waiting; true when this process holds the lock. Also
    // true when no lock file can be made at all (nothing is prevented then).
    bool TryAcquire();

private:
    int m_fd = -1;
    bool m_held = false;
};

// Sets a 32-bit property on an X window (a no-op off X11).
void SetX11Property(unsigned long window, std::string_view name, long value);
// Removes a property from an X window.
void DeleteX11Property(unsigned long window, std::string_view name);

// The first top-level window of the display whose property `name` holds
// `value`, or 0.
unsigned long FindTopLevelWindowWithProperty(std::string_view name, long value);

// Maps and raises the window, restoring it when it is minimised, and asks the
// window manager to activate it.
void ActivateX11Window(unsigned long window);

// Calls `onMapped` (posted, on the GUI thread) whenever another program maps
// `window` while this program holds it hidden or minimised, as a second start
// does to bring the running instance back: the window can then show itself
// its own way, so that what Qt believes matches the screen.
void OnMappedFromOutside(QWidget* window, std::function<void()> onMapped);

}  // namespace platform
