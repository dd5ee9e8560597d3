#pragma once
// The parent's keypad: large digit keys, "清除", "退格" and "确定", a row of
// dots for what was typed, a line for the parent (the prompt) and one for what
// went wrong. The keyboard's digits, Backspace and Enter work too; letters and
// pasted text that is no code are refused with a word and never typed. While
// locked it takes nothing and counts down to when it opens again.
#include <QDateTime>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;

namespace parents {

class Keypad : public QWidget {
    Q_OBJECT
public:
    explicit Keypad(QWidget* parent = nullptr);

    // GBK texts.
    void SetPrompt(const std::string& prompt);
    void ShowProblem(const std::string& problem);
    void ShowNote(const std::string& note);
    // Takes nothing until `untilUtc`, showing the time left as `nowUtc` reads it.
    void LockUntil(const QDateTime& untilUtc, std::function<QDateTime()> nowUtc);
    bool IsLocked() const { return m_lockedUntil.isValid(); }
    // How many digits are typed (what they are is nobody's business).
    int TypedCount() const { return static_cast<int>(m_typed.size()); }

signals:
    // "确定" or Enter with what was typed (ASCII); the keypad is cleared.
    void Entered(const std::string& typed);
    void LockEnded();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* AddKey(const std::string& text, const std::string& accessibleName);
    void Type(char digit);
    void TypePasted(const QString& text);
    void Back();
    void Clear();
    void Submit();
    void ShowTyped();
    void ShowLock();

    QLabel* m_prompt = nullptr;
    QLabel* m_dots = nullptr;
    QLabel* m_message = nullptr;
    std::vector<QPushButton*> m_keys;
    std::string m_typed;
    QDateTime m_lockedUntil;
    std::function<QDateTime()> m_nowUtc;
    QTimer m_lockTimer;
};

// "m:ss" or "h:mm:ss" for a lock's time left.
std::string LockLeftText(qint64 seconds);

}  // namespace parents
