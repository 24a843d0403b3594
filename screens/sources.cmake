list(APPEND APP_SOURCES
    screens/home_screen.cpp screens/home_screen.h
    screens/tts_screen.cpp screens/tts_screen.h
)
list(APPEND APP_QML_FILES
    screens/FeatureCard.qml
    screens/HomeScreenView.qml
    screens/ScreenScaffold.qml
    screens/SettingsScreenView.qml
    screens/StatusBanner.qml
    screens/SttScreenView.qml
    screens/TtsScreenView.qml
    screens/VoiceMorphScreenView.qml
)
