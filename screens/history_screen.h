#pragma once

#include "history/history_entry.h"
#include "history/history_store.h"
#include "providers/audio_provider.h"
#include "screens/history_list_model.h"
#include "screens/transcript_segment_model.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The History screen: the kept work, newest first, searched and filtered as the user types,
// loaded a page at a time. One entry at a time is open, with its text and its audio played
// through the shared audio controller; a transcript shows its timed lines, which play the audio
// from their moment, and exports again. A removal can be undone until the next one, or until
// its offer to undo ends.
class HistoryScreen : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(HistoryStore *history READ history WRITE setHistory NOTIFY dependenciesChanged)
    Q_PROPERTY(AudioProvider *audio READ audio WRITE setAudio NOTIFY dependenciesChanged)
    Q_PROPERTY(HistoryListModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString search READ search NOTIFY changed)
    Q_PROPERTY(Filter filter READ filter NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool readOnly READ readOnly NOTIFY changed)
    Q_PROPERTY(bool hasOpenEntry READ hasOpenEntry NOTIFY changed)
    Q_PROPERTY(int openKind READ openKind NOTIFY changed)
    Q_PROPERTY(bool openIsTranscript READ openIsTranscript NOTIFY changed)
    Q_PROPERTY(QString openTitle READ openTitle NOTIFY changed)
    Q_PROPERTY(QString openText READ openText NOTIFY changed)
    Q_PROPERTY(QString openDetails READ openDetails NOTIFY changed)
    Q_PROPERTY(bool openFileMissing READ openFileMissing NOTIFY changed)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY changed)
    Q_PROPERTY(double durationMs READ durationMs NOTIFY changed)
    Q_PROPERTY(double positionMs READ positionMs NOTIFY changed)
    Q_PROPERTY(QString positionText READ positionText NOTIFY changed)
    Q_PROPERTY(QString durationText READ durationText NOTIFY changed)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY changed)
    Q_PROPERTY(TranscriptSegmentModel *segments READ segments CONSTANT)
    Q_PROPERTY(int playingSegment READ playingSegment NOTIFY changed)
    // Which export formats the open transcript cannot give, and why.
    Q_PROPERTY(QString exportLimit READ exportLimit NOTIFY changed)

public:
    enum class Filter { All, Transcripts, Speech, Effects };
    Q_ENUM(Filter)
    static constexpr int pageSize = 50;

    explicit HistoryScreen(QObject *parent = nullptr);

    HistoryStore *history() const { return m_history; }
    void setHistory(HistoryStore *history);
    AudioProvider *audio() const { return m_audio; }
    void setAudio(AudioProvider *audio);
    HistoryListModel *rows() { return &m_rows; }

    QString search() const { return m_search; }
    Filter filter() const { return m_filter; }
    bool loading() const { return m_loading; }
    bool readOnly() const { return m_history && m_history->readOnly(); }

    bool hasOpenEntry() const { return m_open.has_value(); }
    int openKind() const { return m_open ? int(m_open->kind) : 0; }
    bool openIsTranscript() const {
        return m_open && m_open->kind == HistoryEntry::Kind::Transcription;
    }
    QString openTitle() const;
    QString openText() const { return m_open ? m_open->text : QString(); }
    QString openDetails() const;
    bool openFileMissing() const { return m_openFileMissing; }

    bool isPlaying() const;
    double durationMs() const;
    double positionMs() const;
    QString positionText() const;
    QString durationText() const;
    bool canUndo() const { return m_removed.has_value(); }
    TranscriptSegmentModel *segments() { return &m_segments; }
    // The open transcript's segment under the playhead while its audio plays; -1 otherwise.
    int playingSegment() const;
    QString exportLimit() const;

    void classBegin() override {}
    // Opening the screen lists the newest entries.
    void componentComplete() override;

    // The first page for the current search and filter, replacing the rows.
    QCoro::Task<> reload();
    // The page below the last row; nothing when every row is loaded or a load is running.
    QCoro::Task<> loadMore();
    QCoro::Task<> remove(int row);
    QCoro::Task<> undo();
    QCoro::Task<> playFromSegment(int row);
    // Saves the open transcript where the user chooses, in the format chosen.
    QCoro::Task<> exportOpenTranscript();

    Q_INVOKABLE void setSearch(const QString &search);
    Q_INVOKABLE void setFilter(HistoryScreen::Filter filter);
    Q_INVOKABLE void requestMore();
    Q_INVOKABLE void openEntry(int row);
    Q_INVOKABLE void closeEntry();
    Q_INVOKABLE void requestRemove(int row);
    Q_INVOKABLE void requestUndo();
    // The offer to undo the removal has ended unused.
    Q_INVOKABLE void forgetUndo();
    Q_INVOKABLE void copyText() const;
    Q_INVOKABLE void togglePlayback();
    Q_INVOKABLE void stopPlayback();
    Q_INVOKABLE void seekTo(double positionMs);
    Q_INVOKABLE void requestPlayFromSegment(int row);
    Q_INVOKABLE void requestExport();
    // Sets a history from a newer version aside, once the user has agreed, and starts anew.
    Q_INVOKABLE void startNewHistory();
    // The user has left the screen; outcomes that arrive from now on are dropped.
    Q_INVOKABLE void close() { m_shown = false; }

signals:
    void changed();
    void dependenciesChanged();
    void transientMessage(const QString &text);
    // An entry has gone from the history and can be brought back with undo().
    void removed();

private:
    HistoryQuery firstPageQuery() const;
    Transcript openTranscript() const;
    void setLoading(bool loading);

    QPointer<HistoryStore> m_history;
    QPointer<AudioProvider> m_audio;
    HistoryListModel m_rows;
    QString m_search;
    Filter m_filter = Filter::All;
    bool m_loading = false;
    bool m_atEnd = false;
    // Each reload outdates the pages still on their way for the one before.
    int m_generation = 0;
    std::optional<HistoryEntry> m_open;
    bool m_openFileMissing = false;
    TranscriptSegmentModel m_segments;
    std::optional<HistoryEntry> m_removed;
    bool m_shown = true;
};
