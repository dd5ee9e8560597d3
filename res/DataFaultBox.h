#pragma once
// The CODE:1002 box: the catalogue is missing or unreadable, so the action is
// abandoned. The catalogue layer only reports it; the window whose action it
// was shows this box, as its owner and with its own flags.
class QWidget;

namespace res {

void ShowCode1002(QWidget* owner, unsigned flags);

}  // namespace res
