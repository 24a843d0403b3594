#pragma once

#include <QCoroTask>

// Tells the platform how the application uses audio, where the platform wants to know.
class AudioSession {
public:
    static constexpr const char *interfaceName = "AudioSession";
    virtual ~AudioSession() = default;

    virtual QCoro::Task<> configureForSpeech() = 0;
};
