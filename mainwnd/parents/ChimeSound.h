#pragma once
// The short, gentle sound of the time warnings: two soft tones made here (no
// sound file), played on the desktop's default output. Without a sound device
// it stays silent and nothing else changes. The output is opened only on the
// first warning, so a program without rules never touches the sound system.
#include <QByteArray>
#include <QObject>

#include <memory>

class QAudioSink;
class QBuffer;

namespace timescreens {

class ChimeSound : public QObject {
    Q_OBJECT
public:
    explicit ChimeSound(QObject* parent = nullptr);
    ~ChimeSound() override;

    // Plays the chime; false (silently) when there is no output.
    bool Play();
    int TimesPlayed() const { return m_played; }

private:
    QByteArray m_samples;
    std::unique_ptr<QBuffer> m_buffer;
    QAudioSink* m_sink = nullptr;
    int m_played = 0;
};

}  // namespace timescreens
