// Toolkit memory for the indexes that make the build and the free-point pass run in one pass over
// the mesh. An index is a help, not a need: when its memory cannot be had, the caller does without
// it and takes the nested scans, which give the same result. So a failure here is answered, never
// passed on.
#pragma once

#include <cstdint>

// A zero-filled block of size bytes from StdAlloc, taken inside a checkpoint of its own; null when
// a failure was raised and not retried. Given back with FreeHeap and the same size.
void* ScratchAlloc(std::int32_t size);

// An array of fixed-size elements that grows as it is filled. Its limits are counted in elements,
// not bytes, so that the 32-bit module and a 64-bit build ask the toolkit for memory at the same
// moments.
struct ScratchArray {
    char* elements;  // null until the first element
    std::int32_t count;
    std::int32_t capacity;
    std::int32_t elementSize;
    std::int32_t mostElements;  // beyond this the array is given up rather than grown
    std::int32_t lost;          // 1 once memory could not be had: empty from then on, and it stays so
};

void ScratchInit(ScratchArray* array, std::int32_t elementSize, std::int32_t mostElements);
// Room for more elements after the last; the caller fills them and adds them to count. Null, with
// the array lost, when the memory could not be had or would pass mostElements.
void* ScratchReserve(ScratchArray* array, std::int32_t more);
// One more element at the end, counted; the caller fills it. Null with the array lost as above.
void* ScratchAppend(ScratchArray* array);
// Gives the memory back; the array is empty afterwards (and lost stays as it was).
void ScratchFree(ScratchArray* array);

// How an index in toolkit memory is given up, whichever record it is: free gives its memory back
// (leaving lost as it was), and it is lost from then on, empty, for good. An index is lost when
// its memory cannot be had or it would grow past its most.
template <typename Index>
inline void ScratchLose(Index* index, void (*free)(Index*)) {
    free(index);
    index->lost = 1;
}

inline void* ScratchAt(const ScratchArray* array, std::int32_t index) {
    return array->elements + static_cast<std::intptr_t>(index) * array->elementSize;
}
