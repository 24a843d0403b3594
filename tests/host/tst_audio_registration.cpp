/*
 * Checks that the generated registration puts the audio services into the plugin registry at fixed
 * positions, and that the audio provider works with the devices found there.
 */
#include "host/register_generated_plugins.h"
#include "platform/audio_session.h"
#include "platform/plugin_registry.h"
#include "providers/audio_provider.h"
#include "task_wait.h"
#include "test_main.h"

class TestAudioRegistration : public QObject {
    Q_OBJECT
private slots:
    // The registry is one shared instance, so it is emptied first and every test starts from a
    // single registration.
    void init() {
        PluginRegistry::instance().clear();
        RegisterGeneratedPlugins(PluginRegistry::instance());
    }

    void audioServicesAreRegisteredInTheirPlaces() {
        const QStringList keys = PluginRegistry::instance().pluginKeys();
        // The position in the list is part of the check. A list that is too short gives an empty
        // string here and fails the comparison.
        QCOMPARE(keys.value(0), QStringLiteral("AudioSessionPlugin"));
        QCOMPARE(keys.value(2), QStringLiteral("AudioPlayerPlugin"));
        QCOMPARE(keys.value(3), QStringLiteral("MicrophoneRecorderPlugin"));
        waitForTask(PluginRegistry::instance().create<AudioSession>()->configureForSpeech());
    }

    void theControllerTakesTheRegisteredDevices() {
        AudioProvider audio;
        QVERIFY(waitForTask(audio.hasPermission()));
        QCOMPARE(audio.state(), RecordingState::idle);
        QVERIFY(!audio.isPlaying());
        QCOMPARE(audio.position(), 0);
        QCOMPARE(audio.duration(), 0);
        audio.dispose();
    }
};

ORVALIN_TEST_MAIN(TestAudioRegistration)
#include "tst_audio_registration.moc"
