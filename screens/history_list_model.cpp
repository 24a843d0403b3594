/*
 * Holds the loaded history entries and derives each displayed text from them when a view asks for
 * a role. The methods that change the list wrap the change in the matching begin and end calls,
 * which keep attached views in step. Paging, searching and storing are left to the owner of the
 * model.
 */
#include "screens/history_list_model.h"

#include <QLocale>

HistoryListModel::HistoryListModel(QObject *parent)
    : QAbstractListModel(parent) {
}

int HistoryListModel::rowCount(const QModelIndex &parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant HistoryListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const HistoryEntry &entry = m_entries.at(index.row());
    switch (role) {
    case EntryIdRole:
        return entry.id;
    case KindRole:
        return int(entry.kind);
    case IconNameRole:
        return iconName(entry.kind);
    case Qt::DisplayRole:
    case TitleRole:
        return title(entry);
    case TimeTextRole:
        return QLocale().toString(entry.when.toLocalTime().time(), QLocale::ShortFormat);
    case LengthTextRole:
        return lengthText(entry.audioLength);
    case SectionRole:
        // The heading is worked out at each read, so "Today" depends on the date at that time and
        // is not stored with the row.
        return section(entry.when.toLocalTime().date(), QDate::currentDate());
    default:
        return {};
    }
}

QHash<int, QByteArray> HistoryListModel::roleNames() const {
    return {{EntryIdRole, "entryId"}, {KindRole, "kind"},         {IconNameRole, "iconName"},
            {TitleRole, "title"},     {TimeTextRole, "timeText"}, {LengthTextRole, "lengthText"},
            {SectionRole, "section"}};
}

void HistoryListModel::reset(QList<HistoryEntry> entries) {
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

void HistoryListModel::append(const QList<HistoryEntry> &entries) {
    // An empty page would give a last row before the first, which beginInsertRows() does not
    // accept.
    if (entries.isEmpty())
        return;
    // The last row is inclusive: adding 20 entries to 50 announces rows 50 to 69.
    beginInsertRows({}, int(m_entries.size()), int(m_entries.size() + entries.size() - 1));
    m_entries += entries;
    endInsertRows();
}

void HistoryListModel::removeAt(int row) {
    // The caller must pass an existing row; it is not checked here.
    beginRemoveRows({}, row, row);
    m_entries.removeAt(row);
    endRemoveRows();
}

void HistoryListModel::insertInOrder(const HistoryEntry &entry) {
    int row = 0;
    // Walks past the newer rows; equal moments are ordered by falling id. With ids 7 and 5 at the
    // same moment, an entry with id 6 lands between them.
    while (row < m_entries.size()
           && std::pair(m_entries.at(row).when, m_entries.at(row).id)
                  > std::pair(entry.when, entry.id))
        ++row;
    beginInsertRows({}, row, row);
    m_entries.insert(row, entry);
    endInsertRows();
}

QString HistoryListModel::iconName(HistoryEntry::Kind kind) {
    switch (kind) {
    case HistoryEntry::Kind::Transcription:
        return QStringLiteral("mic");
    case HistoryEntry::Kind::Synthesis:
        return QStringLiteral("volume_up");
    case HistoryEntry::Kind::Effect:
        return QStringLiteral("graphic_eq");
    }
    return {};
}

QString HistoryListModel::title(const HistoryEntry &entry) {
    if (entry.kind == HistoryEntry::Kind::Effect)
        return entry.effectId + QStringLiteral(" · ") + entry.inputPath.section(u'/', -1);
    // Trimming the whole text first skips leading blank lines; the second trim removes what is
    // left at the end of the line, such as a carriage return.
    const QString firstLine = entry.text.trimmed().section(u'\n', 0, 0).trimmed();
    return firstLine.isEmpty() ? QStringLiteral("(no text)") : firstLine;
}

QString HistoryListModel::section(const QDate &day, const QDate &today) {
    if (day == today)
        return QStringLiteral("Today");
    if (day == today.addDays(-1))
        return QStringLiteral("Yesterday");
    return QLocale().toString(day, QLocale::LongFormat);
}

QString HistoryListModel::lengthText(std::chrono::milliseconds length) {
    const qint64 seconds = length.count() / 1000;
    // 3725000 ms is 3725 s and gives "1:02:05"; 65000 ms gives "1:05".
    if (seconds >= 3600)
        return QStringLiteral("%1:%2:%3")
            .arg(seconds / 3600)
            .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
