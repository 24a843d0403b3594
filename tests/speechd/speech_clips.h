#pragma once

#include <QList>
#include <QString>

// The speech engine's test recordings, with what is said in them, and the engine's own
// command-line tool as the reference for what one decoder hears.
namespace SpeechClips {

inline const QString testData = QStringLiteral("/usr/share/pocketsphinx/test/data");

struct Clip {
    QString path;
    QString transcript;
};

// The five LibriVox read-speech clips (16 kHz mono WAV) with their transcripts.
QList<Clip> readSpeech();
// "go forward ten meters", headerless 16 kHz mono.
Clip command();

// Read speech with short pauses, the clips over and over for at least `seconds`, written as
// 16 kHz mono, which the engine's own tool reads as it is. Returns what is said, or nothing when
// the file could not be written.
QString writeReadSpeech(const QString &path, double seconds);

// What the engine's own tool hears in a 16 kHz mono file, as one line of text; empty when it
// failed.
QString toolTranscript(const QString &path);

} // namespace SpeechClips
