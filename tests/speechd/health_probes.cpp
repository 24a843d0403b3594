/*
 * Times GET /health over and over on a background thread until stop() sets the atomic flag, joins
 * the thread and copies the results. Stopping can therefore take as long as the probe under way,
 * up to about 10 seconds, and a second call returns the same list.
 */
#include "health_probes.h"

#include "raw_http.h"

#include <QElapsedTimer>
#include <algorithm>
#include <chrono>

using namespace std::chrono_literals;

namespace {
constexpr auto pauseBetweenProbes = 50ms;
}

HealthProbes::HealthProbes(quint16 port)
    : m_thread(QThread::create([this, port] { run(port); })) {
    m_thread->start();
}

HealthProbes::~HealthProbes() {
    stop();
}

std::vector<qint64> HealthProbes::stop() {
    m_stopping = true;
    m_thread->wait();
    std::lock_guard lock(m_mutex);
    return m_milliseconds;
}

void HealthProbes::run(quint16 port) {
    const QByteArray probe = rawRequestBytes("GET", "/health");
    while (!m_stopping) {
        QElapsedTimer timer;
        timer.start();
        const RawAnswer answer = exchangeRaw(port, probe, 10s);
        const qint64 elapsed = answer.status == 200 ? timer.elapsed() : -1;
        {
            std::lock_guard lock(m_mutex);
            m_milliseconds.push_back(elapsed);
        }
        QThread::msleep(pauseBetweenProbes.count());
    }
}

qint64 median(std::vector<qint64> values) {
    if (values.empty())
        return -1;
    std::ranges::sort(values);
    // For an even count this is the upper middle: 1, 2, 3, 4 gives 3. Failed probes count as -1
    // and sort first.
    return values[values.size() / 2];
}
