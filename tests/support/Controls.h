#pragma once
// A window's controls as the tests find them: by control id, which each
// control carries as its objectName, among the window's own children; and a
// window's child of a class of which it has one, such as a content panel.
#include <QString>
#include <QWidget>

namespace testsupport {

template <class T>
T* Control(const QWidget* window, int id) {
    return window->findChild<T*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

template <class T>
T* OnlyChild(const QWidget* window) {
    return window->findChild<T*>(QString(), Qt::FindDirectChildrenOnly);
}

}  // namespace testsupport
