#pragma once
// What a person, or a screen reader over the accessibility bus, reads off a
// window: a button's text as shown, and the controls a person can press that
// have no name to be found by.
#include <QString>
#include <QStringList>

class QObject;

namespace testsupport {

// A button's text as a person reads it, without its shortcut mark: "是(&Y)"
// reads "是", "&OK" reads "OK".
QString ShownText(QString text);

// Every control under `root` (a window, a widget or a menu) that a person can
// press, pick, check or slide and that tells no name through Qt's
// accessibility interface, each described by its role, object name and
// place. Hidden controls count too: they show later. Empty when every one has
// a name.
QStringList UnnamedControls(QObject* root);

}  // namespace testsupport
