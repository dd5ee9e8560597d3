/*
 * A digit pad worked by on-screen keys, the keyboard and paste. Every digit passes through Type,
 * which refuses input while locked and past kMaxCodeDigits. Submit checks the whole entry with
 * store::CheckCodeEntry and emits Entered with the digits, clearing the pad first. m_typed holds
 * the digits and ShowTyped shows only one dot per digit. LockUntil stores a deadline and a clock,
 * and a one-second timer drives ShowLock. ShowLock keeps every key disabled and shows the time
 * left; once the deadline passes it re-enables the keys and emits LockEnded.
 */
#include "Keypad.h"

#include "platform/Format.h"
#include "platform/Gbk.h"
#include "res/Strings.h"
#include "store/ParentCode.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace parents {

namespace {

constexpr int kKeySize = 64;
constexpr int kKeyFontPixels = 26;

QString Text(const std::string& gbk) {
    return platform::GbkToQString(gbk);
}

}  // namespace

// Negative input counts as 0. For example, 3725 seconds gives h=1, m=2, s=5 and the text
// "1:02:05", while 125 seconds gives "2:05".
std::string LockLeftText(qint64 seconds) {
    seconds = std::max<qint64>(seconds, 0);
    const int h = static_cast<int>(seconds / 3600);
    const int m = static_cast<int>(seconds / 60 % 60);
    const int s = static_cast<int>(seconds % 60);
    return h > 0 ? platform::Format("%d:%02d:%02d", h, m, s) : platform::Format("%d:%02d", m, s);
}

Keypad::Keypad(QWidget* parent) : QWidget(parent) {
    setObjectName("keypad");
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    m_prompt = new QLabel(this);
    m_prompt->setObjectName("keypadPrompt");
    m_prompt->setAlignment(Qt::AlignCenter);
    QFont promptFont = m_prompt->font();
    promptFont.setPixelSize(18);
    m_prompt->setFont(promptFont);
    m_dots = new QLabel(this);
    m_dots->setObjectName("keypadDots");
    m_dots->setAlignment(Qt::AlignCenter);
    m_dots->setMinimumHeight(40);
    m_dots->setAccessibleName(Text(res::kKeypadShown));
    QFont dotsFont = m_dots->font();
    dotsFont.setPixelSize(30);
    dotsFont.setLetterSpacing(QFont::AbsoluteSpacing, 8);  // each digit a dot of its own
    m_dots->setFont(dotsFont);
    m_message = new QLabel(this);
    m_message->setObjectName("keypadMessage");
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    layout->addWidget(m_prompt);
    layout->addWidget(m_dots);
    layout->addWidget(m_message);

    auto* grid = new QGridLayout;
    // Digits 1 to 9 fill a 3x3 grid from the top left. For example, 5 goes to row (5-1)/3 = 1 and
    // column (5-1)%3 = 1, the centre.
    for (int digit = 1; digit <= 9; ++digit) {
        QPushButton* key =
            AddKey(std::to_string(digit), platform::Format(res::kKeypadDigitFormat, digit));
        connect(key, &QPushButton::clicked, this, [this, digit] { Type(char('0' + digit)); });
        grid->addWidget(key, (digit - 1) / 3, (digit - 1) % 3);
    }
    // For these keys the same resource string is both the key text and its accessible name.
    QPushButton* clear = AddKey(res::kKeypadClear, res::kKeypadClear);
    connect(clear, &QPushButton::clicked, this, &Keypad::Clear);
    QPushButton* zero = AddKey("0", platform::Format(res::kKeypadDigitFormat, 0));
    connect(zero, &QPushButton::clicked, this, [this] { Type('0'); });
    QPushButton* back = AddKey(res::kKeypadBack, res::kKeypadBack);
    connect(back, &QPushButton::clicked, this, &Keypad::Back);
    // The bottom row is clear, 0 and back; OK spans all three columns on the row below.
    grid->addWidget(clear, 3, 0);
    grid->addWidget(zero, 3, 1);
    grid->addWidget(back, 3, 2);
    QPushButton* ok = AddKey(res::kKeypadOk, res::kKeypadOk);
    connect(ok, &QPushButton::clicked, this, &Keypad::Submit);
    grid->addWidget(ok, 4, 0, 1, 3);
    // The stretches on both sides keep the grid of keys centred instead of spread across the
    // width.
    auto* centre = new QHBoxLayout;
    centre->addStretch();
    centre->addLayout(grid);
    centre->addStretch();
    layout->addLayout(centre);
    layout->addStretch();

    // The timer refreshes the countdown each second; ShowLock stops it once the deadline passes.
    m_lockTimer.setInterval(1000);
    connect(&m_lockTimer, &QTimer::timeout, this, &Keypad::ShowLock);
    // Sets the dots label's text once before anything is typed.
    ShowTyped();
}

// Every key is kept in m_keys so that ShowLock can disable and re-enable all of them.
QPushButton* Keypad::AddKey(const std::string& text, const std::string& accessibleName) {
    auto* key = new QPushButton(Text(text), this);
    key->setObjectName(Text(accessibleName));
    key->setAccessibleName(Text(accessibleName));
    key->setToolTip(Text(accessibleName));
    // The keypad keeps the keyboard: Enter is its "确定", never a focused key.
    key->setFocusPolicy(Qt::NoFocus);
    key->setMinimumSize(kKeySize, kKeySize);
    QFont font = key->font();
    font.setPixelSize(kKeyFontPixels);
    key->setFont(font);
    m_keys.push_back(key);
    return key;
}

void Keypad::SetPrompt(const std::string& prompt) {
    m_prompt->setText(Text(prompt));
}

void Keypad::ShowProblem(const std::string& problem) {
    // ShowProblem and ShowNote share one label and differ only in colour; the later call wins.
    m_message->setStyleSheet("color: #c0392b");
    m_message->setText(Text(problem));
}

void Keypad::ShowNote(const std::string& note) {
    m_message->setStyleSheet("color: #2e7d32");
    m_message->setText(Text(note));
}

void Keypad::LockUntil(const QDateTime& untilUtc, std::function<QDateTime()> nowUtc) {
    m_lockedUntil = untilUtc;
    m_nowUtc = std::move(nowUtc);
    // Whatever was typed is dropped when a lock starts, so nothing typed before the lock carries
    // over past it.
    m_typed.clear();
    ShowTyped();
    // ShowLock runs once now so the keys are disabled without waiting a tick. If the deadline has
    // already passed, it clears the lock and emits LockEnded at once, and the timer is not
    // started.
    ShowLock();
    if (IsLocked())
        m_lockTimer.start();
}

void Keypad::ShowLock() {
    if (!m_lockedUntil.isValid())
        return;
    // Uses the clock given to LockUntil; that call always sets the clock together with
    // m_lockedUntil.
    const qint64 left = m_nowUtc().secsTo(m_lockedUntil);
    if (left <= 0) {
        // Clearing the deadline makes IsLocked false before LockEnded is emitted, so a handler
        // sees the pad unlocked.
        m_lockedUntil = {};
        m_lockTimer.stop();
        for (QPushButton* key : m_keys)
            key->setEnabled(true);
        m_message->clear();
        emit LockEnded();
        return;
    }
    for (QPushButton* key : m_keys)
        key->setEnabled(false);
    // Each tick disables the keys again and rewrites the time left; for example, 90 seconds left
    // shows as "1:30".
    ShowProblem(platform::Format(res::kCodeLockedFormat, LockLeftText(left).c_str()));
}

void Keypad::Type(char digit) {
    // The disabled keys stop clicks, but keyboard input and paste still arrive here and are
    // dropped.
    if (IsLocked())
        return;
    // A digit past kMaxCodeDigits is refused with a message rather than silently dropped.
    if (static_cast<int>(m_typed.size()) >= store::kMaxCodeDigits) {
        ShowProblem(res::kCodeTooLong);
        return;
    }
    m_typed.push_back(digit);
    // A new digit clears any earlier problem or note.
    m_message->clear();
    ShowTyped();
}

void Keypad::TypePasted(const QString& text) {
    // Only NotDigits is refused here, so a paste that is too short can be completed by typing.
    const std::string pasted = text.trimmed().toStdString();
    const store::CodeEntryProblem problem = store::CheckCodeEntry(pasted);
    if (problem == store::CodeEntryProblem::NotDigits) {
        ShowProblem(res::kCodeOnlyDigits);
        return;
    }
    // The length check adds what is already typed, so a paste that would overflow is refused whole
    // rather than cut.
    if (m_typed.size() + pasted.size() > static_cast<std::size_t>(store::kMaxCodeDigits)) {
        ShowProblem(res::kCodeTooLong);
        return;
    }
    // Each digit goes through Type, so the lock check still applies to pasted text.
    for (char digit : pasted)
        Type(digit);
}

void Keypad::Back() {
    if (!m_typed.empty())
        m_typed.pop_back();
    ShowTyped();
}

void Keypad::Clear() {
    m_typed.clear();
    ShowTyped();
}

void Keypad::Submit() {
    if (IsLocked())
        return;
    // On any problem the typed digits stay in place, so the parent can correct them.
    switch (store::CheckCodeEntry(m_typed)) {
    case store::CodeEntryProblem::Empty: ShowProblem(res::kCodeEmpty); return;
    case store::CodeEntryProblem::TooShort: ShowProblem(res::kCodeTooShort); return;
    case store::CodeEntryProblem::TooLong: ShowProblem(res::kCodeTooLong); return;
    case store::CodeEntryProblem::NotDigits: ShowProblem(res::kCodeOnlyDigits); return;
    default: break;
    }
    // m_typed is emptied before the signal, so a handler that locks or re-prompts the pad finds it
    // already cleared.
    const std::string typed = std::exchange(m_typed, {});
    ShowTyped();
    // The message is cleared before emitting, so a wrong-code message or note set by the handler
    // stays visible.
    m_message->clear();
    emit Entered(typed);
}

void Keypad::ShowTyped() {
    QString dots;
    for (std::size_t i = 0; i < m_typed.size(); ++i)
        dots += QChar(0x25CF);
    m_dots->setText(dots.isEmpty() ? QStringLiteral(" ") : dots);
}

void Keypad::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Taking focus when shown lets the keyboard work without a click, since the keys never take
    // focus.
    setFocus();
}

void Keypad::keyPressEvent(QKeyEvent* event) {
    // The paste shortcut sends the clipboard's text through TypePasted.
    if (event->matches(QKeySequence::Paste)) {
        TypePasted(QApplication::clipboard()->text());
        return;
    }
    const int key = event->key();
    // Any other printable character gets the digits-only message. Remaining keys go to the base
    // class, which leaves them to the parent widgets.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        Type(static_cast<char>('0' + (key - Qt::Key_0)));
    else if (key == Qt::Key_Backspace)
        Back();
    else if (key == Qt::Key_Delete)
        Clear();
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        Submit();
    else if (!event->text().isEmpty() && event->text().at(0).isPrint())
        ShowProblem(res::kCodeOnlyDigits);
    else
        QWidget::keyPressEvent(event);
}

}  // namespace parents
