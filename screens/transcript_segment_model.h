#pragma once

#include "services/transcript.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The timed segments of a transcript as the screen lists them: each with its start as a clock
// time and the name of the button that plays from there. Segments that arrive one by one are
// added without rebuilding the rows already shown.
class TranscriptSegmentModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the screen that shows the transcript")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { StartRole = Qt::UserRole + 1, TimeTextRole, TextRole, PlayNameRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<TranscriptSegment> &segments() const { return m_segments; }
    void append(const TranscriptSegment &segment);
    void replace(const QList<TranscriptSegment> &segments);
    // The row whose time span holds `seconds`: the last one starting at or before it; -1 before
    // the first.
    int rowAt(double seconds) const;

signals:
    void countChanged();

private:
    QList<TranscriptSegment> m_segments;
};
