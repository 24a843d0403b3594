list(APPEND APP_SOURCES
    platform/audio_session.h
    platform/documents_directory.cpp platform/documents_directory.h
    platform/errors.cpp platform/errors.h
    platform/file_open_dialog.h
    platform/file_save_dialog.cpp platform/file_save_dialog.h
    platform/fire_and_log.cpp platform/fire_and_log.h
    platform/player.h
    platform/plugin_registry.cpp platform/plugin_registry.h
    platform/preference_store.h
    platform/recorder.h
    platform/url_opener.h
    platform/voice_monitor.h
)
