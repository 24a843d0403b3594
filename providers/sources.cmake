list(APPEND APP_SOURCES
    providers/settings_provider.cpp providers/settings_provider.h
)
