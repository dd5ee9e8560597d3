/*
 * Shows Code1002Text under the kTitleVantri caption, with the caller's owner and flags.
 */
#include "DataFaultBox.h"

#include "Strings.h"

#include "platform/MessageBox.h"

namespace res {

void ShowCode1002(QWidget* owner, unsigned flags) {
    platform::MessageBox(owner, Code1002Text(), kTitleVantri, flags);
}

}  // namespace res
