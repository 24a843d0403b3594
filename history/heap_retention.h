#pragma once

// Lets the allocator keep a little freed memory for reuse instead of handing it back at once.
// Called once at start, before the history is searched.
void retainFreedHeapForSearches();
