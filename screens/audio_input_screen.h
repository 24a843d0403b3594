#pragma once

#include "providers/audio_provider.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

// What the speech-to-text and voice morph screens share: the shared audio controller they
// observe, the record button, and an input file chosen in the file-open dialog or dropped on the
// screen. A screen built on it says when it is busy and what a new input file means to it.
class AudioInputScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The speech-to-text and voice morph screens are built on it")
    Q_PROPERTY(AudioProvider *audio READ audio WRITE setAudio NOTIFY dependenciesChanged)
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY changed)
    Q_PROPERTY(bool isChoosingFile READ isChoosingFile NOTIFY changed)
    Q_PROPERTY(bool takesInput READ takesInput NOTIFY changed)

public:
    using QObject::QObject;

    AudioProvider *audio() const { return m_audio; }
    void setAudio(AudioProvider *audio);
    bool isRecording() const;
    // The file-open dialog is open; the screen waits for its answer.
    bool isChoosingFile() const { return m_isChoosingFile; }
    // Neither the screen's own operation nor the dialog runs, so a new input file may come.
    bool takesInput() const { return !isBusy() && !m_isChoosingFile; }

    // Lets the user choose the input file in the dialog; starts nothing else.
    QCoro::Task<> pickFile();

    // The user has left the screen; outcomes that arrive from now on are dropped.
    Q_INVOKABLE void close() {
        m_shown = false;
        left();
    }
    bool shown() const { return m_shown; }

    Q_INVOKABLE void requestPickFile();
    // Files dropped on the screen: one audio file becomes the input, as if chosen in the dialog;
    // anything else is refused with a message and changes nothing.
    Q_INVOKABLE void dropFiles(const QList<QUrl> &urls);

signals:
    void changed();
    void dependenciesChanged();
    void transientMessage(const QString &text);

protected:
    // The screen's own long operation runs; no recording or input may start under it.
    virtual bool isBusy() const = 0;
    // A chosen or dropped file becomes the input; announces the change.
    virtual void takeInput(const QString &path) = 0;
    // The user has just left the screen: what runs for it alone may stop.
    virtual void left() {}
    // The record button's press: starts a recording (asking for the microphone first), or stops
    // the running one and answers its file. Nothing when the screen is busy, has been left, or
    // the press started a recording; a refused microphone is told to the user.
    QCoro::Task<std::optional<QString>> recordOrStop();

private:
    QPointer<AudioProvider> m_audio;
    bool m_isChoosingFile = false;
    bool m_shown = true;
};
