list(APPEND APP_SOURCES
    screens/audio_input_screen.cpp screens/audio_input_screen.h
    screens/history_list_model.cpp screens/history_list_model.h
    screens/history_recording.cpp screens/history_recording.h
    screens/history_screen.cpp screens/history_screen.h
    screens/clock_text.cpp screens/clock_text.h
    screens/home_screen.cpp screens/home_screen.h
    screens/morph_work.cpp screens/morph_work.h
    screens/observed_state.h
    screens/playback_controls.cpp screens/playback_controls.h
    screens/screen_log.cpp screens/screen_log.h
    screens/screen_presence.h
    screens/settings_screen.cpp screens/settings_screen.h
    screens/speed_text.cpp screens/speed_text.h
    screens/stt_screen.cpp screens/stt_screen.h
    screens/transcript_segment_model.cpp screens/transcript_segment_model.h
    screens/transcription_progress.cpp screens/transcription_progress.h
    screens/tts_screen.cpp screens/tts_screen.h
    screens/voice_effect.cpp screens/voice_effect.h
    screens/voice_morph_screen.cpp screens/voice_morph_screen.h
)
list(APPEND APP_QML_FILES
    screens/AboutRow.qml
    screens/AudioInputScaffold.qml
    screens/DayHeadings.qml
    screens/EffectCard.qml
    screens/FeatureCard.qml
    screens/FileDropArea.qml
    screens/FileNameText.qml
    screens/HistoryScreenView.qml
    screens/HomeScreenView.qml
    screens/PlaybackButtons.qml
    screens/RecordButton.qml
    screens/RecordingIcon.qml
    screens/ScreenScaffold.qml
    screens/SelectableText.qml
    screens/ServiceUrlField.qml
    screens/SettingsScreenView.qml
    screens/SettingsSection.qml
    screens/SpeedRow.qml
    screens/StatusBanner.qml
    screens/TranscriptionProgressBlock.qml
    screens/TimedTranscript.qml
    screens/TimeButton.qml
    screens/SttScreenView.qml
    screens/TtsScreenView.qml
    screens/VoiceMorphScreenView.qml
)
