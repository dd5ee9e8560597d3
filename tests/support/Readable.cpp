#include "Readable.h"

#include <QRegularExpression>

namespace testsupport {

QString ShownText(QString text) {
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    return text.remove(QLatin1Char('&'));
}

}  // namespace testsupport
