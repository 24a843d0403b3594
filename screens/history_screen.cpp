/*
 * Lists the stored history page by page and lets the user open, play, delete, restore and export
 * entries. The rows live in m_rows, a copy of the open entry in m_open and the last deleted entry
 * in m_removed, so each outlives changes to the others. The request methods start the coroutines
 * for callers that cannot wait. After a wait the coroutines check that the screen still exists
 * before touching it, and the list reads also compare m_generation to drop outdated answers.
 */
#include "screens/history_screen.h"

#include "platform/errors.h"
#include "platform/fire_and_log.h"
#include "screens/playback_controls.h"
#include "screens/screen_log.h"
#include "screens/tts_screen.h"
#include "transcript_export/transcript_exporter.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <algorithm>

using namespace std::chrono;

HistoryScreen::HistoryScreen(QObject *parent)
    : QObject(parent) {
}

void HistoryScreen::setHistory(HistoryStore *history) {
    if (m_history == history)
        return;
    // Without this the previous store would go on triggering changed() on this screen.
    if (m_history)
        disconnect(m_history, nullptr, this, nullptr);
    m_history = history;
    if (m_history)
        connect(m_history, &HistoryStore::stateChanged, this, &HistoryScreen::changed);
    emit dependenciesChanged();
}

void HistoryScreen::setAudio(AudioProvider *audio) {
    if (m_audio == audio)
        return;
    if (m_audio)
        disconnect(m_audio, nullptr, this, nullptr);
    m_audio = audio;
    if (m_audio)
        connect(m_audio, &AudioProvider::changed, this, &HistoryScreen::changed);
    emit dependenciesChanged();
}

// QML calls this once the initial properties are set, so the first reload sees them; without a
// history, reload() returns at once.
void HistoryScreen::componentComplete() {
    fireAndLog(reload(), lcScreens, QStringLiteral("Listing the history"));
}

// Both reload() and loadMore() build on this query, so later pages follow the same search and
// filter as the first.
HistoryQuery HistoryScreen::firstPageQuery() const {
    HistoryQuery query;
    query.search = m_search;
    query.limit = pageSize;
    switch (m_filter) {
    case Filter::All:
        break;
    case Filter::Transcripts:
        query.kind = HistoryEntry::Kind::Transcription;
        break;
    case Filter::Speech:
        query.kind = HistoryEntry::Kind::Synthesis;
        break;
    case Filter::Effects:
        query.kind = HistoryEntry::Kind::Effect;
        break;
    }
    return query;
}

// Emits changed() even when the flag keeps its value; callers rely on that to announce other
// fields set just before.
void HistoryScreen::setLoading(bool loading) {
    m_loading = loading;
    emit changed();
}

QCoro::Task<> HistoryScreen::reload() {
    if (!m_history)
        co_return;
    QPointer<HistoryScreen> self(this);
    // Raising the number outdates every read still under way. If a search for "a" runs as number 1
    // and "ab" starts number 2, the answer to "a" no longer matches and is dropped, whichever
    // arrives first.
    const int generation = ++m_generation;
    setLoading(true);
    QList<HistoryEntry> page;
    try {
        const HistoryQuery query = firstPageQuery();
        QCoro::Task<QList<HistoryEntry>> reading = m_history->page(query);
        page = co_await std::move(reading);
    } catch (const std::exception &error) {
        if (!self || !self->m_shown || generation != self->m_generation)
            co_return;
        self->setLoading(false);
        emit self->transientMessage(QStringLiteral("Could not read the history: ")
                                    + errorText(error));
        co_return;
    }
    if (!self || generation != self->m_generation)
        co_return;
    // A page that is not full is the last one. If the entries fill the last page exactly, one more
    // load comes back empty and sets the flag then.
    self->m_atEnd = page.size() < pageSize;
    self->m_rows.reset(std::move(page));
    // Comes last, so the changed() it emits finds the rows and m_atEnd up to date.
    self->setLoading(false);
}

QCoro::Task<> HistoryScreen::loadMore() {
    // m_loading keeps two reads from adding the same page twice, and without rows there is no last
    // entry to continue from.
    if (!m_history || m_loading || m_atEnd || m_rows.entries().isEmpty())
        co_return;
    QPointer<HistoryScreen> self(this);
    // The number is read but not raised: this load continues the current list, and a reload
    // started meanwhile outdates it.
    const int generation = m_generation;
    HistoryQuery query = firstPageQuery();
    // The moment and the id go together, as several entries can share a moment; this is also the
    // order insertInOrder() uses.
    query.beforeWhen = m_rows.entries().last().when;
    query.beforeId = m_rows.entries().last().id;
    setLoading(true);
    QList<HistoryEntry> page;
    try {
        QCoro::Task<QList<HistoryEntry>> reading = m_history->page(query);
        page = co_await std::move(reading);
    } catch (const std::exception &error) {
        if (!self || generation != self->m_generation)
            co_return;
        self->setLoading(false);
        if (self->m_shown)
            emit self->transientMessage(QStringLiteral("Could not read the history: ")
                                        + errorText(error));
        co_return;
    }
    if (!self || generation != self->m_generation)
        co_return;
    self->m_atEnd = page.size() < query.limit;
    self->m_rows.append(page);
    self->setLoading(false);
}

QCoro::Task<> HistoryScreen::remove(int row) {
    if (!m_history || row < 0 || row >= m_rows.entries().size())
        co_return;
    QPointer<HistoryScreen> self(this);
    // A copy, because the row is removed next while the entry is still needed after the wait, to
    // put it back or to offer the undo.
    const HistoryEntry entry = m_rows.entries().at(row);
    // The row goes at once; it comes back if the file refuses the removal.
    m_rows.removeAt(row);
    // The open entry is closed before the store is asked, which also stops its playback.
    if (m_open && m_open->id == entry.id)
        closeEntry();
    try {
        co_await m_history->remove(entry.id);
    } catch (const std::exception &error) {
        if (!self || !self->m_shown)
            co_return;
        self->m_rows.insertInOrder(entry);
        emit self->transientMessage(QStringLiteral("Could not delete from history: ")
                                    + errorText(error));
        co_return;
    }
    if (!self)
        co_return;
    // Set only once the store has removed the entry. There is one slot, so a further deletion
    // replaces it and only the latest can be undone.
    self->m_removed = entry;
    emit self->changed();
    emit self->removed();
}

QCoro::Task<> HistoryScreen::undo() {
    if (!m_history || !m_removed)
        co_return;
    QPointer<HistoryScreen> self(this);
    // Emptied before the wait, so a second undo in the meantime finds nothing to restore.
    const HistoryEntry entry = *std::exchange(m_removed, std::nullopt);
    emit changed();
    try {
        QCoro::Task<> restoring = m_history->restore(entry);
        co_await std::move(restoring);
    } catch (const std::exception &error) {
        if (self && self->m_shown)
            emit self->transientMessage(QStringLiteral("Could not restore the entry: ")
                                        + errorText(error));
        co_return;
    }
    if (self)
        self->m_rows.insertInOrder(entry);
}

void HistoryScreen::setSearch(const QString &search) {
    // Setting the same text again would otherwise read the first page anew and discard the pages
    // loaded since.
    if (search == m_search)
        return;
    m_search = search;
    emit changed();
    fireAndLog(reload(), lcScreens, QStringLiteral("Searching the history"));
}

void HistoryScreen::setFilter(Filter filter) {
    if (filter == m_filter)
        return;
    m_filter = filter;
    emit changed();
    fireAndLog(reload(), lcScreens, QStringLiteral("Filtering the history"));
}

void HistoryScreen::requestMore() {
    fireAndLog(loadMore(), lcScreens, QStringLiteral("Loading more history"));
}

void HistoryScreen::requestRemove(int row) {
    fireAndLog(remove(row), lcScreens, QStringLiteral("Deleting a history entry"));
}

void HistoryScreen::requestUndo() {
    fireAndLog(undo(), lcScreens, QStringLiteral("Restoring a history entry"));
}

// Gives up the offer to undo; the store is not touched, as the entry has already been removed
// there.
void HistoryScreen::forgetUndo() {
    if (!m_removed)
        return;
    m_removed.reset();
    emit changed();
}

void HistoryScreen::openEntry(int row) {
    if (row < 0 || row >= m_rows.entries().size())
        return;
    // The player keeps its position when paused, so a position above zero also counts; otherwise
    // the new entry would show the progress of the previous file.
    if (m_audio && (m_audio->isPlaying() || m_audio->position() > 0))
        ::stopPlayback(m_audio);
    // A copy, so a reload that replaces the rows leaves the open entry as it is.
    m_open = m_rows.entries().at(row);
    // Looked up once on opening; a file that disappears or returns later is noticed when the entry
    // is opened again.
    m_openFileMissing = !QFileInfo(m_open->audioPath).isFile();
    // Other kinds get an empty list, which also clears the segments of the entry opened before.
    m_segments.replace(openIsTranscript() ? m_open->segments() : QList<TranscriptSegment>{});
    emit changed();
}

void HistoryScreen::closeEntry() {
    if (!m_open)
        return;
    if (m_audio && m_audio->isPlaying())
        ::stopPlayback(m_audio);
    m_open.reset();
    m_openFileMissing = false;
    m_segments.replace({});
    emit changed();
}

QString HistoryScreen::openTitle() const {
    if (!m_open)
        return {};
    switch (m_open->kind) {
    case HistoryEntry::Kind::Transcription:
        return QStringLiteral("Transcript");
    case HistoryEntry::Kind::Synthesis:
        return QStringLiteral("Spoken text");
    case HistoryEntry::Kind::Effect:
        return QStringLiteral("Voice effect");
    }
    return {};
}

QString HistoryScreen::openDetails() const {
    if (!m_open)
        return {};
    const QString when = QLocale().toString(m_open->when, QLocale::ShortFormat);
    switch (m_open->kind) {
    case HistoryEntry::Kind::Transcription:
        return when + QStringLiteral(" · ") + m_open->language + QStringLiteral(" · ")
               + m_open->audioPath;
    case HistoryEntry::Kind::Synthesis:
        return when + QStringLiteral(" · voice ") + m_open->voice + QStringLiteral(" · ")
               + QString::number(m_open->speed) + u'x';
    case HistoryEntry::Kind::Effect:
        return when + QStringLiteral(" · ") + m_open->effectId + QStringLiteral(" on ")
               + m_open->inputPath;
    }
    return {};
}

void HistoryScreen::copyText() const {
    // An entry without text leaves the clipboard as it was.
    if (m_open && !m_open->text.isEmpty())
        QGuiApplication::clipboard()->setText(m_open->text);
}

bool HistoryScreen::isPlaying() const {
    return m_audio && m_audio->isPlaying();
}

double HistoryScreen::durationMs() const {
    // The player counts in microseconds, so 2500000 becomes 2500 ms.
    return m_audio ? double(m_audio->duration() / 1000) : 0.0;
}

double HistoryScreen::positionMs() const {
    // Held within the duration, so a position reported past the end does not exceed durationMs().
    return m_audio ? std::clamp(double(m_audio->position() / 1000), 0.0, durationMs()) : 0.0;
}

QString HistoryScreen::positionText() const {
    return TtsScreen::formatDuration(microseconds(m_audio ? m_audio->position() : 0));
}

QString HistoryScreen::durationText() const {
    return TtsScreen::formatDuration(microseconds(m_audio ? m_audio->duration() : 0));
}

void HistoryScreen::togglePlayback() {
    if (m_open && !m_openFileMissing)
        ::togglePlayback(m_audio, m_open->audioPath);
}

// The leading :: in the body reaches the free function, which this method's own name hides.
void HistoryScreen::stopPlayback() {
    ::stopPlayback(m_audio);
}

void HistoryScreen::seekTo(double positionMs) {
    seekPlayback(m_audio, milliseconds(qint64(positionMs)));
}

int HistoryScreen::playingSegment() const {
    // -1 stands for no segment. A paused file with a position above zero still has one; a stopped
    // file at the start has none.
    if (!m_audio || m_segments.rowCount() == 0
        || (!m_audio->isPlaying() && m_audio->position() <= 0))
        return -1;
    // Rows are looked up in seconds: 2500000 microseconds are 2.5.
    return m_segments.rowAt(double(m_audio->position()) / 1e6);
}

Transcript HistoryScreen::openTranscript() const {
    // The empty transcript returned for other kinds has no text, which makes
    // exportOpenTranscript() stop.
    if (!openIsTranscript())
        return {};
    Transcript transcript{m_open->text, std::nullopt, m_segments.segments()};
    // A length of zero leaves the duration unset instead of claiming an empty recording; 90500 ms
    // becomes 90.5 s.
    if (m_open->audioLength.count() > 0)
        transcript.duration = double(m_open->audioLength.count()) / 1000.0;
    return transcript;
}

QString HistoryScreen::exportLimit() const {
    return m_open ? unavailableFormatsNote(openTranscript()) : QString();
}

QCoro::Task<> HistoryScreen::playFromSegment(int row) {
    const QPointer<AudioProvider> player = m_audio;
    if (!player || !m_open || m_openFileMissing || row < 0 || row >= m_segments.rowCount())
        co_return;
    // Nothing of the screen is used after this wait, so no guard for its destruction is needed.
    co_await player->playFileFrom(m_open->audioPath, m_segments.segments().at(row).startTime());
}

QCoro::Task<> HistoryScreen::exportOpenTranscript() {
    // Taken before the wait, so closing the entry or opening another does not change what is
    // exported.
    const Transcript transcript = openTranscript();
    if (transcript.text.isEmpty())
        co_return;
    QPointer<HistoryScreen> self(this);
    try {
        const std::optional<QString> saved =
            co_await exportTranscript(transcript, m_open->audioPath);
        // Without a returned path nothing was saved, and no message is shown.
        if (saved && self && self->m_shown)
            emit self->transientMessage(QStringLiteral("Exported to ")
                                        + QFileInfo(*saved).fileName());
    } catch (const std::exception &error) {
        if (self && self->m_shown)
            emit self->transientMessage(QStringLiteral("Export failed: ") + errorText(error));
    }
}

void HistoryScreen::requestPlayFromSegment(int row) {
    fireAndLog(playFromSegment(row), lcScreens, QStringLiteral("Playing a transcribed file"));
}

void HistoryScreen::requestExport() {
    fireAndLog(exportOpenTranscript(), lcScreens, QStringLiteral("Exporting a transcript"));
}

void HistoryScreen::startNewHistory() {
    if (!m_history)
        return;
    QPointer<HistoryScreen> self(this);
    // The lambda captures nothing and takes both pointers as parameters: parameters live in the
    // coroutine, while captures would be gone with the lambda when this method returns.
    auto run = [](QPointer<HistoryScreen> screen, QPointer<HistoryStore> store) -> QCoro::Task<> {
        if (!store)
            co_return;
        // Has to finish before the reload, which then reads the new history; if it throws, the
        // reload is skipped and the rows stay.
        co_await store->setAsideNewerHistory();
        if (screen)
            co_await screen->reload();
    };
    fireAndLog(run(self, m_history), lcScreens, QStringLiteral("Starting a new history"));
}
