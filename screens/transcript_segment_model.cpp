/*
 * Keeps transcript segments as a flat list for QML, growing row by row while results arrive and
 * swapped whole at the end, and finds the row for a playback time.
 */
#include "screens/transcript_segment_model.h"

#include "screens/clock_text.h"

#include <algorithm>

namespace {

QString startText(const TranscriptSegment &segment) {
    // The cast cuts off fractions of a millisecond: 83.4567 s becomes 83456 ms.
    return clockText(std::chrono::milliseconds(qint64(segment.start * 1000)));
}

} // namespace

int TranscriptSegmentModel::rowCount(const QModelIndex &parent) const {
    // A list has no children, so a valid parent has zero rows.
    return parent.isValid() ? 0 : int(m_segments.size());
}

QVariant TranscriptSegmentModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const TranscriptSegment &segment = m_segments.at(index.row());
    switch (role) {
    case StartRole:
        return segment.start;
    case TimeTextRole:
        return startText(segment);
    case TextRole:
        return segment.text;
    case PlayNameRole:
        return QString(QStringLiteral("Play from ") + startText(segment));
    default:
        return {};
    }
}

QHash<int, QByteArray> TranscriptSegmentModel::roleNames() const {
    return {{StartRole, "start"},
            {TimeTextRole, "timeText"},
            {TextRole, "text"},
            {PlayNameRole, "playName"}};
}

void TranscriptSegmentModel::append(const TranscriptSegment &segment) {
    const int row = int(m_segments.size());
    // The view must hear of the new row before the list grows, and the announced index must be
    // where append() puts it.
    beginInsertRows({}, row, row);
    m_segments.append(segment);
    endInsertRows();
    emit countChanged();
}

void TranscriptSegmentModel::replace(const QList<TranscriptSegment> &segments) {
    if (segments == m_segments)
        return;
    beginResetModel();
    m_segments = segments;
    endResetModel();
    emit countChanged();
}

// Needs segments in ascending order of start. With starts 0, 4.5 and 9, the time 4.5 finds index 2
// as the first later start and gives row 1.
int TranscriptSegmentModel::rowAt(double seconds) const {
    const auto after = std::upper_bound(
        m_segments.begin(), m_segments.end(), seconds,
        [](double at, const TranscriptSegment &segment) { return at < segment.start; });
    return int(after - m_segments.begin()) - 1;
}
