#pragma once

#include "build_config.h"
#include "services/cancel_token.h"
#include "services/transcript.h"
#include "services/transcription_listener.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// The only way to the speech services. It has no instances: its state is the two process-wide
// base URLs, each read once at the start of an operation and used as a plain prefix.
class ApiService {
public:
    ApiService() = delete;

    static inline QString sttBaseUrl = QString::fromUtf8(BuildConfig::defaultSttUrl);
    static inline QString ttsBaseUrl = QString::fromUtf8(BuildConfig::defaultTtsUrl);

    // Never fail: false on any error, any status but 200, or after 5 seconds.
    static QCoro::Task<bool> checkSttHealth();
    static QCoro::Task<bool> checkTtsHealth();
    // Never fails: the service's voices, or ["default"] on any failure.
    static QCoro::Task<QStringList> listVoices();
    // The transcript; throws ApiException for a status other than 200, PlatformError otherwise.
    static QCoro::Task<QString> transcribe(const QString &audioPath, const QString &language);
    // The timed transcript, with upload progress, work progress and segments told to `listener`
    // as they come. Nothing once `cancel` has been cancelled: the connection is closed at once
    // and that is no failure. Throws as transcribe does.
    static QCoro::Task<std::optional<Transcript>>
    transcribeTimed(const QString &audioPath, const QString &language,
                    TranscriptionListener listener = {}, std::shared_ptr<CancelToken> cancel = {});
    // The path of the written WAV file; throws as transcribe does.
    static QCoro::Task<QString> synthesize(const QString &text, const QString &voice, double speed);
};
