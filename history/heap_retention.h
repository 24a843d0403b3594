#pragma once

// Lets the allocator keep a little freed memory for reuse instead of handing it back at once.
// Called once at start, before the history is searched.
void retainFreedHeapForSearches();

// Hands all the memory freed so far back to the system, wherever it lies in the heap. Called
// once the first frame is shown: the start frees megabytes (the QML types' loading, the font
// set-up) between blocks that stay, which the allocator would otherwise keep for the whole run.
void releaseFreedHeap();
