list(APPEND APP_SOURCES
    history/audio_length.cpp history/audio_length.h
    history/heap_retention.cpp history/heap_retention.h
    history/history_database.cpp history/history_database.h
    history/history_entry.cpp history/history_entry.h
    history/history_log.cpp history/history_log.h
    history/history_schema.cpp history/history_schema.h
    history/history_store.cpp history/history_store.h
)
