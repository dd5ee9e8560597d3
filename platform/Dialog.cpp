/*
 * Builds a Qt widget dialog from a template in dialog units and turns Qt signals into command and
 * scroll notifications. CreateWindowAndChildren sizes and centres the window, makes each control
 * through CreateControl, records it by id, then runs DoDataExchange, creates the native window and
 * calls OnInitDialog, in that order. DoModal runs a nested QEventLoop kept in a shared list, so
 * EndAllModalLoops can stop every running one, and EndDialog or DestroyWindow exit it. The flags
 * m_created, m_ended and m_destroyed stop a second build and decide whether a close request is
 * accepted. Texts are converted from and to GBK at each boundary.
 */
#include "Dialog.h"

#include "Gbk.h"
#include "ModalLoops.h"
#include "Window.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTreeWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace platform {
namespace {

// The running modal loops, innermost last; PushModalLoop, PopModalLoop and EndAllModalLoops share
// this one list.
std::vector<QEventLoop*>& ModalLoops() {
    static std::vector<QEventLoop*> loops;
    return loops;
}

// A static text that reports clicks.
class NotifyingStatic : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();
    void doubleClicked();

protected:
    // A double click reports one click (its first press and release) and then
    // the double click; the release that ends it is no second click.
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        QLabel::mouseDoubleClickEvent(event);
        m_endsDoubleClick = true;
        emit doubleClicked();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        QLabel::mouseReleaseEvent(event);
        // Reading and clearing the flag together skips only the release right after a double
        // click; the next ordinary release counts again.
        const bool endsDoubleClick = std::exchange(m_endsDoubleClick, false);
        // A press that is dragged off the label before release is no click.
        if (!endsDoubleClick && rect().contains(event->position().toPoint()))
            emit clicked();
    }

private:
    bool m_endsDoubleClick = false;
};

// A trackbar: reports every step and thumb move as it happens, and the end of
// the gesture when the mouse button or the key goes up.
class Trackbar : public QSlider {
    Q_OBJECT
public:
    explicit Trackbar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
        setRange(0, 100);
        setTickPosition(QSlider::NoTicks);
        setFocusPolicy(Qt::StrongFocus);
        // Qt emits actionTriggered before the value changes, so sliderPosition() already holds the
        // new position while value() still holds the old one.
        connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
            // Actions with no scroll code, such as SliderNoAction, give -1 and report nothing.
            if (const int code = CodeOf(action); code >= 0)
                emit HScroll(code, sliderPosition());
        });
    }
signals:
    void HScroll(int code, int pos);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Read before the base handler runs, because that handler clears the slider-down state.
        const bool dragging = isSliderDown();
        QSlider::mouseReleaseEvent(event);
        if (event->button() != Qt::LeftButton)
            return;
        // A drag ends with SB_THUMBPOSITION and then SB_ENDSCROLL; a click beside the thumb ends
        // with SB_ENDSCROLL only.
        if (dragging)
            emit HScroll(SB_THUMBPOSITION, value());
        emit HScroll(SB_ENDSCROLL, value());
    }
    void keyReleaseEvent(QKeyEvent* event) override {
        QSlider::keyReleaseEvent(event);
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            // Releases generated by a held key's auto-repeat are skipped, so SB_ENDSCROLL comes
            // once, when the key really goes up.
            if (!event->isAutoRepeat())
                emit HScroll(SB_ENDSCROLL, value());
            break;
        default: break;
        }
    }

private:
    static int CodeOf(int action) {
        switch (action) {
        case SliderSingleStepSub: return SB_LINEUP;
        case SliderSingleStepAdd: return SB_LINEDOWN;
        case SliderPageStepSub: return SB_PAGEUP;
        case SliderPageStepAdd: return SB_PAGEDOWN;
        case SliderMove: return SB_THUMBTRACK;
        case SliderToMinimum: return SB_TOP;
        case SliderToMaximum: return SB_BOTTOM;
        default: return -1;
        }
    }
};

// DS_CHILD wins over DS_CAPTION; a template with neither, such as a plain DS_POPUP, becomes a
// frameless top-level window.
Qt::WindowFlags WindowFlagsOf(unsigned styles) {
    if (styles & DS_CHILD)
        return Qt::Widget;
    if (styles & DS_CAPTION)
        return Qt::Dialog;
    return Qt::Window | Qt::FramelessWindowHint;
}

}  // namespace

void PushModalLoop(QEventLoop* loop) {
    ModalLoops().push_back(loop);
}

void PopModalLoop(QEventLoop* loop) {
    auto& loops = ModalLoops();
    loops.erase(std::remove(loops.begin(), loops.end(), loop), loops.end());
}

void EndAllModalLoops(int exitCode) {
    // exit() only asks each loop to return; each DoModal then unwinds and pops its own loop.
    for (QEventLoop* loop : ModalLoops())
        loop->exit(exitCode);
}

CDialog::CDialog(const DialogTemplate& dialogTemplate, QWidget* parent)
    : QWidget(parent, WindowFlagsOf(dialogTemplate.styles)), m_template(dialogTemplate) {
    setFont(DialogFont(m_template.fontName, m_template.fontPointSize));
    // The base units come from the font just set, so every later MapDialogRect measures in this
    // font.
    m_units = BaseUnitsOf(font());
}

CDialog::~CDialog() {
    // A modal run still in progress ends with -1.
    if (m_loop)
        m_loop->exit(-1);
}

QRect CDialog::MapDialogRect(int x, int y, int cx, int cy) const {
    return platform::MapDialogRect(m_units, x, y, cx, cy);
}

QWidget* CDialog::CreateControl(const ControlTemplate& control, QButtonGroup*& radioGroup) {
    const QString text = GbkToQString(control.text);
    // CF_GROUP clears the current group, so the next radio button creates a fresh QButtonGroup.
    if (control.flags & CF_GROUP)
        radioGroup = nullptr;
    QWidget* widget = nullptr;
    switch (control.cls) {
    case ControlClass::PushButton: widget = new QPushButton(text, this); break;
    case ControlClass::RadioButton: {
        auto* radio = new QRadioButton(text, this);
        // The QButtonGroup enforces exclusivity; auto-exclusive would instead join every radio
        // button of this dialog into one group.
        radio->setAutoExclusive(false);
        if (!radioGroup) {
            radioGroup = new QButtonGroup(this);
            radioGroup->setExclusive(true);
        }
        radioGroup->addButton(radio);
        widget = radio;
        break;
    }
    case ControlClass::CheckBox: widget = new QCheckBox(text, this); break;
    case ControlClass::Static: {
        auto* label = new NotifyingStatic(text, this);
        // Statics without CF_NOTIFY ignore clicks.
        if (control.flags & CF_NOTIFY) {
            connect(label, &NotifyingStatic::clicked, this,
                    [this, id = control.id] { Dispatch(id, STN_CLICKED); });
            connect(label, &NotifyingStatic::doubleClicked, this,
                    [this, id = control.id] { Dispatch(id, STN_DBLCLK); });
        }
        // A static's text starts at the top of its rectangle, which layouts make
        // taller than a line.
        label->setAlignment((control.flags & CF_RIGHT ? Qt::AlignRight : Qt::AlignLeft) |
                            Qt::AlignTop);
        if (control.flags & CF_BLACKRECT) {
            label->setAutoFillBackground(true);
            QPalette palette = label->palette();
            palette.setColor(QPalette::Window, Qt::black);
            label->setPalette(palette);
        }
        if (control.flags & CF_BORDER)
            label->setFrameStyle(QFrame::Box | QFrame::Plain);
        widget = label;
        break;
    }
    case ControlClass::Edit: {
        auto* edit = new QLineEdit(text, this);
        // textChanged also fires on setText, so writes through SetDlgItemText report EN_CHANGE as
        // well.
        connect(edit, &QLineEdit::textChanged, this,
                [this, id = control.id] { Dispatch(id, EN_CHANGE); });
        widget = edit;
        break;
    }
    case ControlClass::Tree: {
        auto* tree = new QTreeWidget(this);
        tree->setHeaderHidden(true);
        tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        tree->setSelectionBehavior(QAbstractItemView::SelectRows);
        tree->setMouseTracking(true);
        widget = tree;
        break;
    }
    case ControlClass::Progress: {
        auto* progress = new QProgressBar(this);
        progress->setRange(0, 100);
        progress->setValue(0);
        progress->setTextVisible(false);
        widget = progress;
        break;
    }
    case ControlClass::Placeholder: widget = new QWidget(this); break;
    case ControlClass::Trackbar: {
        auto* trackbar = new Trackbar(this);
        connect(trackbar, &Trackbar::HScroll, this,
                [this, trackbar](int code, int pos) { DispatchHScroll(code, pos, trackbar); });
        widget = trackbar;
        break;
    }
    }
    // Push buttons, radio buttons and check boxes all derive from QAbstractButton, so this one
    // connection gives each of them BN_CLICKED.
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        connect(button, &QAbstractButton::clicked, this,
                [this, id = control.id] { Dispatch(id, BN_CLICKED); });
    // The object name is the decimal id, e.g. "1" for IDC_OK.
    widget->setObjectName(QString::number(control.id));
    if (!control.accessibleName.empty())
        widget->setAccessibleName(GbkToQString(control.accessibleName));
    widget->setGeometry(MapDialogRect(control.x, control.y, control.cx, control.cy));
    widget->setEnabled(!(control.flags & CF_DISABLED));
    widget->setVisible(!(control.flags & CF_HIDDEN));
    // Overlapping controls stack as in a dialog template: the earlier on top.
    widget->lower();
    return widget;
}

bool CDialog::CreateWindowAndChildren(QWidget* parent) {
    // A second call builds nothing and only reports whether the window is still alive.
    if (m_created)
        return !m_destroyed;
    // setParent resets window flags, so they are computed again from the template.
    if (parent && parent != parentWidget())
        setParent(parent, WindowFlagsOf(m_template.styles));
    const QRect client = MapDialogRect(0, 0, m_template.cx, m_template.cy);
    resize(client.size());
    if (isWindow()) {
        const QRect area = WorkArea(parentWidget());
        // Centres on the work area: a 400×300 client on an area centred at (960, 540) gets its
        // top-left at (760, 390).
        move(area.center() - QPoint(client.width() / 2, client.height() / 2));
        if (m_template.styles & DS_CAPTION)
            setWindowTitle(GbkToQString(m_template.caption));
    }
    QButtonGroup* radioGroup = nullptr;
    // With a duplicate id the map keeps the later control; the earlier one stays on screen as a
    // child.
    for (const auto& control : m_template.controls)
        m_controls[control.id] = CreateControl(control, radioGroup);
    // From here IsWindowCreated is true, also inside DoDataExchange and OnInitDialog.
    m_created = true;
    DoDataExchange();
    // The window exists from here on, as OnInitDialog expects; made after the
    // controls are bound, it is made as they need it (see ComposeWithOpenGl).
    // Not by winId(): for a window owned by another one that would make every
    // control of the owner a native window, which an OpenGL-composed owner
    // cannot paint (they stay grey).
    if (isWindow())
        create();
    OnInitDialog();
    // False when OnInitDialog called DestroyWindow.
    return !m_destroyed;
}

int CDialog::DoModal() {
    // Reset on each run so a result from an earlier run is not returned again.
    m_ended = false;
    m_result = -1;
    if (!CreateWindowAndChildren(nullptr))
        return -1;
    // OnInitDialog called EndDialog: the window is never shown and no loop runs.
    if (m_ended) {
        hide();
        return m_result;
    }
    setWindowModality(Qt::ApplicationModal);
    show();
    QEventLoop loop;
    m_loop = &loop;
    PushModalLoop(&loop);
    // Blocks here while events, including this dialog's handlers, run in the nested loop.
    loop.exec();
    PopModalLoop(&loop);
    m_loop = nullptr;
    if (!m_destroyed)
        hide();
    // A loop ended by DestroyWindow or EndAllModalLoops without EndDialog yields -1.
    return m_ended ? m_result : -1;
}

bool CDialog::Create(QWidget* parent) {
    if (!CreateWindowAndChildren(parent))
        return false;
    if (m_template.styles & DS_VISIBLE)
        show();
    return true;
}

void CDialog::EndDialog(int result) {
    // The result and flag are set before the loop exits, so DoModal reads them as soon as exec
    // returns.
    m_result = result;
    m_ended = true;
    hide();
    if (m_loop)
        m_loop->exit(result);
}

void CDialog::DestroyWindow() {
    // Repeated calls and calls before creation do nothing.
    if (!m_created || m_destroyed)
        return;
    m_destroyed = true;
    hide();
    if (m_loop)
        m_loop->exit(-1);
    // Other processes see it go: unmapped, without its properties. The native
    // window itself stays until the widget is deleted: a web view inside must
    // not outlive its window's graphics (Qt 6.4 crashes deleting it then).
    if (isWindow())
        RemoveProps(this);
}

QWidget* CDialog::GetDlgItem(int id) const {
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

void CDialog::SetDlgItemText(int id, std::string_view text) {
    QWidget* item = GetDlgItem(id);
    const QString value = GbkToQString(text);
    if (auto* button = qobject_cast<QAbstractButton*>(item))
        button->setText(value);
    else if (auto* label = qobject_cast<QLabel*>(item))
        label->setText(value);
    else if (auto* edit = qobject_cast<QLineEdit*>(item)) {
        // setText with an equal text emits no textChanged, so EN_CHANGE is dispatched directly to
        // keep every write reported.
        if (edit->text() == value)
            Dispatch(id, EN_CHANGE);
        else
            edit->setText(value);
    } else if (item)
        item->setWindowTitle(value);
}

void CDialog::ReplaceDlgItem(int id, QWidget* control) {
    QWidget* placeholder = GetDlgItem(id);
    // A null control, or the one already bound, leaves everything as it is.
    if (!control || control == placeholder)
        return;
    control->setParent(this);
    control->setObjectName(QString::number(id));
    if (placeholder) {
        control->setGeometry(placeholder->geometry());
        control->setEnabled(placeholder->isEnabled());
        // isHidden reflects the placeholder's own state; isVisible would be false for every
        // control while the dialog is not yet shown.
        control->setVisible(!placeholder->isHidden());
        // Taking the placeholder's place in the stacking order keeps the template's overlap.
        control->stackUnder(placeholder);
        delete placeholder;
    }
    // With no placeholder under that id the control keeps its own geometry and is simply
    // registered.
    m_controls[id] = control;
}

std::string CDialog::GetDlgItemText(int id) const {
    QWidget* item = GetDlgItem(id);
    if (auto* button = qobject_cast<QAbstractButton*>(item))
        return QStringToGbk(button->text());
    if (auto* label = qobject_cast<QLabel*>(item))
        return QStringToGbk(label->text());
    if (auto* edit = qobject_cast<QLineEdit*>(item))
        return QStringToGbk(edit->text());
    return item ? QStringToGbk(item->windowTitle()) : std::string();
}

void CDialog::CheckDlgButton(int id, bool checked) {
    if (auto* button = GetDlgItemAs<QAbstractButton>(id)) {
        // Made checkable first, so a push button can also hold a checked state.
        button->setCheckable(true);
        button->setChecked(checked);
    }
}

bool CDialog::IsDlgButtonChecked(int id) const {
    auto* button = GetDlgItemAs<QAbstractButton>(id);
    return button && button->isChecked();
}

void CDialog::SetWindowText(std::string_view text) {
    setWindowTitle(GbkToQString(text));
}

std::string CDialog::GetWindowText() const {
    return QStringToGbk(windowTitle());
}

// The notification code is ignored: any code from the OK or cancel id ends the dialog.
bool CDialog::OnCommand(int id, int /*code*/) {
    switch (id) {
    case IDC_OK: OnOK(); return true;
    case IDC_CANCEL: OnCancel(); return true;
    default: return false;
    }
}

void CDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    // Enter and Esc go through Dispatch as clicks, so overrides of OnCommand see them as the OK
    // and cancel buttons.
    case Qt::Key_Enter: Dispatch(IDC_OK, BN_CLICKED); break;
    case Qt::Key_Escape: Dispatch(IDC_CANCEL, BN_CLICKED); break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void CDialog::closeEvent(QCloseEvent* event) {
    if (m_destroyed || m_ended) {
        event->accept();
        return;
    }
    // The close is refused here; OnClose decides, and the default runs OnCancel, whose EndDialog
    // hides the window and sets m_ended so a later close is accepted.
    event->ignore();
    OnClose();
}

}  // namespace platform

#include "Dialog.moc"
