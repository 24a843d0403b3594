#pragma once

// Lets the allocator keep a little freed memory for reuse instead of handing it back at once.
// Called once the first frame is shown, before the history is searched: it also stops the
// allocator from raising, as blocks are freed, the size from which a block gets a mapping of its
// own, which called at start left the start's many buffers over 128 KiB to be mapped, zeroed and
// unmapped each time (some 7 ms of the window's scene graph set-up).
void retainFreedHeapForSearches();

// Hands all the memory freed so far back to the system, wherever it lies in the heap. Called
// once the first frame is shown: the start frees megabytes (the QML types' loading, the font
// set-up) between blocks that stay, which the allocator would otherwise keep for the whole run.
void releaseFreedHeap();
