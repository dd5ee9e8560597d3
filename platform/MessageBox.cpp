/*
 * Maps MB_ flags onto a QMessageBox and maps the clicked button back to an ID value. The low
 * nibble picks the buttons, bits 0xF0 pick the icon and MB_DEFBUTTON2 picks the default button. An
 * installed hook replaces the dialog entirely.
 */
#include "MessageBox.h"

#include "Gbk.h"

#include <QMessageBox>
#include <QPushButton>

#include <vector>

namespace platform {
namespace {

MessageBoxHook& Hook() {
    static MessageBoxHook hook;
    return hook;
}

QMessageBox::Icon IconOf(unsigned flags) {
    // Only the icon bits count, so 0x24 (MB_YESNO | MB_ICONQUESTION) gives Question.
    switch (flags & 0xF0) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

}  // namespace

void SetMessageBoxHook(MessageBoxHook hook) {
    Hook() = std::move(hook);
}

int MessageBox(QWidget* owner, std::string_view text, std::string_view title, unsigned flags) {
    if (Hook())
        return Hook()(MessageBoxCall{owner, std::string(text), std::string(title), flags});

    QMessageBox box(IconOf(flags), GbkToQString(title), GbkToQString(text), QMessageBox::NoButton,
                    owner);
    // Texts carry names from the catalogue and addresses from configuration:
    // markup in them is shown as it is, never rendered (nor its images loaded).
    box.setTextFormat(Qt::PlainText);
    struct Choice {
        QMessageBox::StandardButton button;
        int result;
    };
    std::vector<Choice> choices;
    switch (flags & 0x0F) {
    case MB_OKCANCEL: choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_YESNO: choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    // Any other button code, MB_OK included, shows a single OK.
    default: choices = {{QMessageBox::Ok, IDOK}}; break;
    }
    std::vector<QPushButton*> buttons;
    for (const auto& choice : choices)
        buttons.push_back(box.addButton(choice.button));
    // MB_DEFBUTTON2 applies only when there is a second button; with one, the first is the
    // default.
    const std::size_t defaultIndex = (flags & MB_DEFBUTTON2) && buttons.size() > 1 ? 1 : 0;
    box.setDefaultButton(buttons[defaultIndex]);
    // Escape picks the last button: Cancel, No, or the lone OK.
    box.setEscapeButton(buttons.back());
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i])
            return choices[i].result;
    // A box closed without a matching click reports the last choice, as Escape would.
    return choices.back().result;
}

}  // namespace platform
