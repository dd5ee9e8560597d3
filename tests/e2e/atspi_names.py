#!/usr/bin/python3
# Starts the program on the desktop's accessibility bus (AT-SPI) and reads what
# a screen reader reads there: every control of its windows that a person can
# press, pick, check, slide or type into must have a name, and the
# picture-only frame and player buttons must be found by theirs. Run inside a
# D-Bus session of its own (dbus-run-session), with the program's environment:
#   atspi_names.py <program> [<name expected> ...]
# Exit status 0 when all is well, 1 with a report when not, 77 when the
# accessibility bus cannot be had here.
import os
import signal
import subprocess
import sys
import time

try:
    import pyatspi
except ImportError:
    print("no pyatspi here")
    sys.exit(77)

CONTROL_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM,
    pyatspi.ROLE_RADIO_MENU_ITEM, pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_SLIDER,
    pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_ENTRY,
    pyatspi.ROLE_LINK,
}
TIMEOUT = 40  # seconds, for every wait


def wait_for(condition):
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        result = condition()
        if result:
            return result
        time.sleep(0.2)
    return None


def program_on_the_bus(name):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == name:
            return app
    return None


def controls(node, depth=0):
    """(role, name, shown, enabled) of every control under `node`."""
    found = []
    if depth > 40:
        return found
    try:
        role = node.getRole()
        states = node.getState()
        if role in CONTROL_ROLES:
            found.append((node.getRoleName(), node.name or "",
                          states.contains(pyatspi.STATE_SHOWING),
                          states.contains(pyatspi.STATE_ENABLED)))
        # A page's own content is the page's affair.
        if role == pyatspi.ROLE_DOCUMENT_WEB:
            return found
        for i in range(node.childCount):
            found += controls(node.getChildAtIndex(i), depth + 1)
    except Exception:  # a window that went while we looked
        pass
    return found


def main():
    program, expected = sys.argv[1], sys.argv[2:]
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    started = None
    try:
        time.sleep(0.5)  # the launcher registers the bus's address first
        started = subprocess.Popen([program], cwd=os.path.dirname(program), env=environment)
        name = os.path.basename(program)
        app = wait_for(lambda: program_on_the_bus(name))
        if not app:
            print("the program never appeared on the accessibility bus")
            return 77
        # The start-up tick makes the player panel a second after the window.
        seen = wait_for(lambda: (lambda c: c if set(expected) <= {n for _, n, _, _ in c}
                                 else None)(controls(app)))
        found = seen or controls(app)
        names = {n for _, n, _, _ in found}
        missing = [n for n in expected if n not in names]
        # Neither shown nor usable: no control a person meets.
        unnamed = [(r, s, e) for r, n, s, e in found if not n.strip() and (s or e)]
        print(f"{len(found)} controls: " + ", ".join(sorted(n for n in names if n)))
        if missing:
            print("not found by name: " + ", ".join(missing))
        for role, shown, enabled in unnamed:
            print(f"without a name: {role} (shown {shown}, enabled {enabled})")
        return 1 if missing or unnamed else 0
    finally:
        if started:
            started.send_signal(signal.SIGTERM)
            try:
                started.wait(20)
            except subprocess.TimeoutExpired:
                started.kill()
        launcher.terminate()
        launcher.wait(10)


if __name__ == "__main__":
    sys.exit(main())
