#include "history/heap_retention.h"
#include "test_main.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {
qint64 residentKilobytes() {
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

constexpr qsizetype blockBytes = 1000;
constexpr int blockCount = 32 * 1024;
} // namespace

// The heap the start freed goes back to the system once the window shows, though the freeing
// itself keeps what lies below blocks still in use.
class TestHeapRetention : public QObject {
    Q_OBJECT
private slots:
    void releasingHandsBackWhatLiesBelowBlocksInUse() {
#ifdef __SANITIZE_ADDRESS__
        QSKIP("AddressSanitizer's allocator holds freed memory in quarantine, not glibc's heap");
#endif
        retainFreedHeapForSearches();
        QList<QByteArray> freed;
        for (int i = 0; i < blockCount; ++i)
            freed.append(QByteArray(blockBytes, 'x'));
        // Above the freed blocks, so that they cannot go back with the heap's top.
        const QByteArray kept(blockBytes, 'y');
        freed.clear();
        const qint64 before = residentKilobytes();
        releaseFreedHeap();
        const qint64 after = residentKilobytes();
        QVERIFY2(before - after > blockCount * blockBytes / 2 / 1024,
                 qPrintable(u"%1 kB before, %2 kB after"_s.arg(before).arg(after)));
        QCOMPARE(kept.count('y'), blockBytes);
    }
};

ORVALIN_TEST_MAIN(TestHeapRetention)
#include "tst_heap_retention.moc"
