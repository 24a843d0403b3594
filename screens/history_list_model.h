#pragma once

#include "history/history_entry.h"

#include <QAbstractListModel>
#include <QDate>
#include <QtQml/qqmlregistration.h>

// The rows of the History screen, newest first, as the list shows them: the kind's icon, the
// first line of text, the time, the audio's length and the day heading they fall under.
class HistoryListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Rows belong to the History screen")

public:
    enum Role {
        EntryIdRole = Qt::UserRole + 1,
        KindRole,
        IconNameRole,
        TitleRole,
        TimeTextRole,
        LengthTextRole,
        SectionRole,
    };

    explicit HistoryListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<HistoryEntry> &entries() const { return m_entries; }
    void reset(QList<HistoryEntry> entries);
    void append(const QList<HistoryEntry> &entries);
    void removeAt(int row);
    // Puts an entry back where its moment places it among the rows.
    void insertInOrder(const HistoryEntry &entry);

    static QString iconName(HistoryEntry::Kind kind);
    static QString title(const HistoryEntry &entry);
    // "Today", "Yesterday" or the date, counted from `today`.
    static QString section(const QDate &day, const QDate &today);
    // "m:ss", or "h:mm:ss" from an hour on.
    static QString lengthText(std::chrono::milliseconds length);

private:
    QList<HistoryEntry> m_entries;
};
