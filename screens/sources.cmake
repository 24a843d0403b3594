list(APPEND APP_SOURCES
    screens/home_screen.cpp screens/home_screen.h
    screens/settings_screen.cpp screens/settings_screen.h
    screens/speed_text.cpp screens/speed_text.h
    screens/tts_screen.cpp screens/tts_screen.h
)
list(APPEND APP_QML_FILES
    screens/AboutRow.qml
    screens/FeatureCard.qml
    screens/HomeScreenView.qml
    screens/ScreenScaffold.qml
    screens/SettingsScreenView.qml
    screens/StatusBanner.qml
    screens/SttScreenView.qml
    screens/TtsScreenView.qml
    screens/VoiceMorphScreenView.qml
)
