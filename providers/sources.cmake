list(APPEND APP_SOURCES
    providers/settings_provider.cpp providers/settings_provider.h
    providers/audio_log.cpp providers/audio_log.h
    providers/audio_provider.cpp providers/audio_provider.h
    providers/recording_state.h
    providers/voice_monitoring.cpp providers/voice_monitoring.h
)
