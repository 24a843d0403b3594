#include "history/heap_retention.h"

#include <malloc.h>

void retainFreedHeapForSearches() {
    // Every search ends by freeing the page cache of SQLite's temporary sort tables, some
    // 100 KiB. Under glibc's 128 KiB trim threshold that memory went back to the system and was
    // faulted in again by the next search, which made a search of a short history ten times
    // slower than the query itself. Keeping up to 512 KiB free per arena costs at most that.
    mallopt(M_TRIM_THRESHOLD, 512 * 1024);
}

void releaseFreedHeap() {
    malloc_trim(0);
}
