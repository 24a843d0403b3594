#include "history/heap_retention.h"
#include "resident_memory.h"
#include "test_main.h"

using namespace Qt::StringLiterals;

namespace {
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
        const qint64 before = residentBytes();
        releaseFreedHeap();
        const qint64 after = residentBytes();
        QVERIFY2(before - after > blockCount * blockBytes / 2,
                 qPrintable(u"%1 bytes before, %2 bytes after"_s.arg(before).arg(after)));
        QCOMPARE(kept.count('y'), blockBytes);
    }
};

ORVALIN_TEST_MAIN(TestHeapRetention)
#include "tst_heap_retention.moc"
