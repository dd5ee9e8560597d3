#pragma once
// What a person reads off a window: a button's text as shown.
#include <QString>
#include <QStringList>

namespace testsupport {

// A button's text as a person reads it, without its shortcut mark: "是(&Y)"
// reads "是", "&OK" reads "OK".
QString ShownText(QString text);

}  // namespace testsupport
