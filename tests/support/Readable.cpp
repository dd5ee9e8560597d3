#include "Readable.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QObject>
#include <QRegularExpression>

namespace testsupport {
namespace {

// The roles of what a person can press, pick, check, slide or type into.
bool IsControl(QAccessible::Role role) {
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropGrid:
    case QAccessible::MenuItem:
    case QAccessible::Link:
    case QAccessible::PageTab:
    case QAccessible::Slider:
    case QAccessible::Dial:
    case QAccessible::SpinBox:
    case QAccessible::ComboBox:
    case QAccessible::EditableText: return true;
    default: return false;
    }
}

QString Describe(QAccessibleInterface* control) {
    const QObject* object = control->object();
    const QRect rect = control->rect();
    return QStringLiteral("%1 %2 '%3' at %4,%5 %6x%7")
        .arg(QString::fromLatin1(qAccessibleRoleString(control->role())),
             object ? QString::fromLatin1(object->metaObject()->className()) : QString(),
             object ? object->objectName() : QString())
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

void Collect(QAccessibleInterface* node, QStringList& unnamed, int depth) {
    if (!node || !node->isValid() || depth > 64)
        return;
    const QObject* object = node->object();
    // A page's own content is the page's affair, not the program's.
    if (node->role() == QAccessible::WebDocument || (object && object->inherits("QWebEngineView")))
        return;
    const QAccessible::State state = node->state();
    // What is neither shown nor usable is no control a person meets (the
    // hidden edit that carries the download's progress).
    const bool reachable = !(state.invisible && state.disabled);
    if (IsControl(node->role()) && reachable && !state.readOnly &&
        node->text(QAccessible::Name).trimmed().isEmpty())
        unnamed << Describe(node);
    for (int i = 0; i < node->childCount(); ++i)
        Collect(node->child(i), unnamed, depth + 1);
}

}  // namespace

QString ShownText(QString text) {
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    return text.remove(QLatin1Char('&'));
}

QStringList UnnamedControls(QObject* root) {
    QStringList unnamed;
    Collect(QAccessible::queryAccessibleInterface(root), unnamed, 0);
    return unnamed;
}

}  // namespace testsupport
