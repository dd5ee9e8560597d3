/*
 * Makes a two-tone chime as raw 16-bit mono samples and plays it through a QAudioSink on the
 * default output. The samples, buffer and sink are built on the first Play that finds a usable
 * device and are then reused. Each Play stops the sink, rewinds the buffer and starts again, so a
 * chime still sounding restarts from its beginning.
 */
#include "ChimeSound.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QLoggingCategory>
#include <QMediaDevices>

#include <cmath>
#include <cstdint>
#include <numbers>

Q_LOGGING_CATEGORY(lcParentsSound, "lalora.parents.sound", QtWarningMsg)

namespace timescreens {

namespace {

constexpr int kRate = 22050;
constexpr double kToneSeconds = 0.28;
constexpr double kTones[] = {784.0, 1046.5};  // G5, then C6: a friendly rise
constexpr double kLoudness = 0.25;

QByteArray MakeChime() {
    QByteArray samples;
    // Each tone is 22050 * 0.28 = 6174 samples, so the chime is 12348 samples, about 0.56 s.
    const int perTone = static_cast<int>(kRate * kToneSeconds);
    for (double frequency : kTones) {
        for (int i = 0; i < perTone; ++i) {
            const double t = static_cast<double>(i) / kRate;
            // A soft start and a long fade, like a small bell.
            const double envelope = std::min(1.0, t / 0.01) * std::exp(-t * 7);
            const double value = std::sin(2 * std::numbers::pi * frequency * t) * envelope;
            // kLoudness keeps the peak near a quarter of full scale, about 8191, well inside the
            // int16 range.
            const auto sample = static_cast<std::int16_t>(value * kLoudness * 32767);
            samples.append(reinterpret_cast<const char*>(&sample), sizeof sample);
        }
    }
    return samples;
}

}  // namespace

ChimeSound::ChimeSound(QObject* parent) : QObject(parent) {}

// The sink is a QObject child and is deleted only after the members, m_buffer among them, are
// gone, so it is stopped first.
ChimeSound::~ChimeSound() {
    if (m_sink)
        m_sink->stop();
}

bool ChimeSound::Play() {
    if (!m_sink) {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) {
            qCInfo(lcParentsSound) << "no sound output: the warning stays silent";
            return false;
        }
        QAudioFormat format;
        format.setSampleRate(kRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        // No other format is tried; m_sink stays null, so the next Play checks the device again.
        if (!device.isFormatSupported(format)) {
            qCInfo(lcParentsSound) << "the sound output takes no 16-bit mono: silent";
            return false;
        }
        m_samples = MakeChime();
        // The buffer reads m_samples in place, so m_samples must not change or go while the buffer
        // exists.
        m_buffer = std::make_unique<QBuffer>(&m_samples);
        m_sink = new QAudioSink(device, format, this);
    }
    // Closing and reopening puts the buffer's position back to zero; without it a second start
    // would read from the end and play nothing.
    m_sink->stop();
    m_buffer->close();
    m_buffer->open(QIODevice::ReadOnly);
    m_sink->start(m_buffer.get());
    // Counts only plays that reached the sink.
    ++m_played;
    return true;
}

}  // namespace timescreens
