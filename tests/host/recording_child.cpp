// A separate process for what a test cannot do to itself: record until it is killed, or look
// at the audio devices of a process started with a different sound server.
//   recording_child record <path>   prints "recording" once recording runs, then waits forever
//   recording_child permission      prints "yes" or "no"
#include "host/plugins/microphone_recorder_plugin.h"
#include "platform/errors.h"
#include "task_wait.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    QTextStream out(stdout);
    MicrophoneRecorder recorder;
    try {
        if (arguments.value(1) == u"permission") {
            out << (waitForTask(recorder.hasPermission()) ? "yes" : "no") << Qt::endl;
            return 0;
        }
        if (arguments.value(1) == u"record" && arguments.size() == 3) {
            waitForTask(recorder.start(arguments[2], RecordingSettings{}));
            out << "recording" << Qt::endl;
            return app.exec();
        }
    } catch (const std::exception &error) {
        QTextStream(stderr) << errorText(error) << Qt::endl;
        return 1;
    }
    QTextStream(stderr) << "usage: recording_child record <path> | permission" << Qt::endl;
    return 2;
}
