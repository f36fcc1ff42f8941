// Toolkit memory for the indexes, given up rather than passed on when it cannot be had.
#include "plugin/hierarchy/scratch_memory.h"

#include <cstring>

#include "plugin/abi/kxtools3.h"

namespace {

// Small meshes take one block.
constexpr std::int32_t kFirstCapacity = 64;

}  // namespace

void* ScratchAlloc(std::int32_t size) {
    CKPT_BEGIN_OR_RETURN(nullptr);
    void* block = StdAlloc(size);
    CkptArm(StdFreeArm, block, size);
    CkptEnd();
    return block;
}

// Takes no memory and gives none back, so an array that still holds elements must go through
// ScratchFree first.
void ScratchInit(ScratchArray* array, std::int32_t elementSize, std::int32_t mostElements) {
    *array = ScratchArray{nullptr, 0, 0, elementSize, mostElements, 0};
}

void* ScratchReserve(ScratchArray* array, std::int32_t more) {
    if (array->lost != 0) return nullptr;
    // Subtracting avoids the overflow that count + more could run into; past this test, wanted is
    // at most mostElements.
    if (more > array->mostElements - array->count) {
        ScratchLose(array, ScratchFree);
        return nullptr;
    }
    std::int32_t wanted = array->count + more;
    if (wanted > array->capacity) {
        const std::int32_t most = array->mostElements;
        // Doubles from 64, or goes straight to most when doubling would pass it: with most 100,
        // wanted 65 turns 64 into 100.
        std::int32_t capacity = array->capacity > 0 ? array->capacity : kFirstCapacity;
        while (capacity < wanted) capacity = capacity > most / 2 ? most : capacity * 2;
        if (capacity > most) capacity = most;
        auto* elements = static_cast<char*>(ScratchAlloc(capacity * array->elementSize));
        if (elements == nullptr) {
            ScratchLose(array, ScratchFree);
            return nullptr;
        }
        if (array->elements != nullptr) {
            // Only counted elements move; the rest of the new block stays zero-filled.
            std::memcpy(elements, array->elements, static_cast<std::size_t>(array->count) * array->elementSize);
            // The size needs the old capacity, so this precedes the update below. Pointers handed
            // out earlier are invalid from here on.
            FreeHeap(array->elements, array->capacity * array->elementSize);
        }
        array->elements = elements;
        array->capacity = capacity;
    }
    return ScratchAt(array, array->count);
}

void* ScratchAppend(ScratchArray* array) {
    void* element = ScratchReserve(array, 1);
    if (element != nullptr) ++array->count;
    return element;
}

void ScratchFree(ScratchArray* array) {
    // Capacity gives the block's size, so it is cleared only afterwards; null elements make a
    // second call do nothing.
    if (array->elements != nullptr) FreeHeap(array->elements, array->capacity * array->elementSize);
    array->elements = nullptr;
    array->count = 0;
    array->capacity = 0;
}
