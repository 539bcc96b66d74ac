// In-place sorts: qsortG for records of any size, qsortContext for word arrays whose
// comparison needs a direction.
#include "system/sort.h"

#include <cstdint>
#include <cstring>

namespace {

// ---- qsortG: Bentley and McIlroy's quicksort ("Engineering a Sort Function", 1993). ----

constexpr size_t kInsertionSortBelow = 7;   // fewer elements: insertion sort
constexpr size_t kNinetherAbove = 40;       // more elements: pseudomedian of nine
using Word = uint32_t;

enum class SwapMode { kSingleWord, kWords, kBytes };

struct Sorter {
    char* base;
    size_t size;
    SwapMode mode;
    SortCompareFunc compare;

    char* at(size_t index) const { return base + index * size; }

    // Exchanges n bytes at a and b (n a multiple of the word size unless swapping bytes).
    void swapBytes(char* a, char* b, size_t n) const {
        if (mode == SwapMode::kBytes) {
            for (size_t i = 0; i < n; ++i) {
                char t = a[i];
                a[i] = b[i];
                b[i] = t;
            }
            return;
        }
        for (size_t i = 0; i < n; i += sizeof(Word)) {
            Word x, y;
            std::memcpy(&x, a + i, sizeof x);
            std::memcpy(&y, b + i, sizeof y);
            std::memcpy(a + i, &y, sizeof y);
            std::memcpy(b + i, &x, sizeof x);
        }
    }

    void swap(size_t i, size_t j) const { swapBytes(at(i), at(j), size); }

    // Exchanges the runs of n elements starting at i and j.
    void swapRuns(size_t i, size_t j, size_t n) const {
        if (n) swapBytes(at(i), at(j), n * size);
    }

    size_t median3(size_t a, size_t b, size_t c) const {
        return compare(at(a), at(b)) < 0
                   ? (compare(at(b), at(c)) < 0 ? b : compare(at(a), at(c)) < 0 ? c : a)
                   : (compare(at(b), at(c)) > 0 ? b : compare(at(a), at(c)) > 0 ? c : a);
    }

    // Sorts the n elements starting at index lo. Recurses into the smaller side and loops on
    // the larger one, so the stack stays logarithmic whatever the input.
    void sort(size_t lo, size_t n) const {
        while (n > 1) {
            if (n < kInsertionSortBelow) {
                for (size_t m = lo + 1; m < lo + n; ++m)
                    for (size_t l = m; l > lo && compare(at(l - 1), at(l)) > 0; --l) swap(l, l - 1);
                return;
            }
            size_t pm = lo + n / 2;
            if (n > kInsertionSortBelow) {
                size_t pl = lo, pn = lo + n - 1;
                if (n > kNinetherAbove) {
                    size_t s = n / 8;
                    pl = median3(pl, pl + s, pl + 2 * s);
                    pm = median3(pm - s, pm, pm + s);
                    pn = median3(pn - 2 * s, pn - s, pn);
                }
                pm = median3(pl, pm, pn);
            }
            // A one-word element keeps its pivot in a local copy; larger ones move it to the
            // front and compare against it there.
            Word pivotCopy = 0;
            const void* pivot;
            if (mode == SwapMode::kSingleWord) {
                std::memcpy(&pivotCopy, at(pm), sizeof pivotCopy);
                pivot = &pivotCopy;
            } else {
                swap(lo, pm);
                pivot = at(lo);
            }
            // Indices one past the ends keep the scans free of pointers before the array.
            size_t pa = lo, pb = lo, pc = lo + n, pd = lo + n;   // pc, pd: one past
            for (;;) {
                int r;
                while (pb < pc && (r = compare(at(pb), pivot)) <= 0) {
                    if (r == 0) swap(pa++, pb);
                    ++pb;
                }
                while (pc > pb && (r = compare(at(pc - 1), pivot)) >= 0) {
                    if (r == 0) swap(pc - 1, --pd);
                    --pc;
                }
                if (pb >= pc) break;
                swap(pb++, --pc);
            }
            size_t end = lo + n;
            size_t s = pa - lo < pb - pa ? pa - lo : pb - pa;
            swapRuns(lo, pb - s, s);
            s = pd - pc < end - pd ? pd - pc : end - pd;
            swapRuns(pb, end - s, s);
            size_t less = pb - pa, greater = pd - pc;
            if (less < greater) {
                if (less > 1) sort(lo, less);
                lo = end - greater;
                n = greater;
            } else {
                if (greater > 1) sort(end - greater, greater);
                n = less;
            }
        }
    }
};

// ---- qsortContext: the classic runtime quicksort with an explicit stack. ----

constexpr int kSelectionSortUpTo = 8;   // ranges this small are sorted by selection
constexpr int kRangeStackSize = 30;     // enough: the larger part is pushed, the smaller sorted

struct ContextSorter {
    void** a;
    const SortContext* context;

    int compare(int i, int j) const {
        int r = context->compare(&a[i], &a[j]);
        if (context->direction == kSortDescending) return (r < 0) - (r > 0);
        return r;
    }

    void swap(int i, int j) const {
        void* t = a[i];
        a[i] = a[j];
        a[j] = t;
    }

    // Moves the largest element (the first of equal ones) to the end, then shrinks the range.
    void selectionSort(int lo, int hi) const {
        while (hi > lo) {
            int max = lo;
            for (int p = lo + 1; p <= hi; ++p)
                if (compare(p, max) > 0) max = p;
            swap(max, hi);
            --hi;
        }
    }
};

}  // namespace

void qsortG(void* base, size_t count, size_t elementSize, SortCompareFunc compare) {
    if (count < 2 || elementSize == 0) return;
    Sorter s{static_cast<char*>(base), elementSize, SwapMode::kWords, compare};
    if (reinterpret_cast<uintptr_t>(base) % sizeof(Word) || elementSize % sizeof(Word))
        s.mode = SwapMode::kBytes;
    else if (elementSize == sizeof(Word))
        s.mode = SwapMode::kSingleWord;
    s.sort(0, count);
}

void qsortContext(int count, const SortContext* context, void** array) {
    if (count < 2) return;
    ContextSorter s{array, context};
    int loStack[kRangeStackSize], hiStack[kRangeStackSize];
    int depth = 0;
    int lo = 0, hi = count - 1;
    for (;;) {
        int size = hi - lo + 1;
        if (size <= kSelectionSortUpTo) {
            s.selectionSort(lo, hi);
        } else {
            int mid = lo + size / 2;
            if (s.compare(lo, mid) > 0) s.swap(lo, mid);
            if (s.compare(lo, hi) > 0) s.swap(lo, hi);
            if (s.compare(mid, hi) > 0) s.swap(mid, hi);
            int loGuy = lo, hiGuy = hi;
            for (;;) {
                if (mid > loGuy) {
                    do ++loGuy;
                    while (loGuy < mid && s.compare(loGuy, mid) <= 0);
                }
                if (mid <= loGuy) {
                    do ++loGuy;
                    while (loGuy <= hi && s.compare(loGuy, mid) <= 0);
                }
                do --hiGuy;
                while (hiGuy > mid && s.compare(hiGuy, mid) > 0);
                if (hiGuy < loGuy) break;
                s.swap(loGuy, hiGuy);
                if (mid == hiGuy) mid = loGuy;   // the partition element moved: follow it
            }
            // Skip the run of keys equal to the partition element; they are in place.
            ++hiGuy;
            if (mid < hiGuy) {
                do --hiGuy;
                while (hiGuy > mid && s.compare(hiGuy, mid) == 0);
            }
            if (mid >= hiGuy) {
                do --hiGuy;
                while (hiGuy > lo && s.compare(hiGuy, mid) == 0);
            }
            if (hiGuy - lo >= hi - loGuy) {
                if (lo < hiGuy) {
                    loStack[depth] = lo;
                    hiStack[depth++] = hiGuy;
                }
                if (loGuy < hi) {
                    lo = loGuy;
                    continue;
                }
            } else {
                if (loGuy < hi) {
                    loStack[depth] = loGuy;
                    hiStack[depth++] = hi;
                }
                if (lo < hiGuy) {
                    hi = hiGuy;
                    continue;
                }
            }
        }
        if (--depth < 0) return;
        lo = loStack[depth];
        hi = hiStack[depth];
    }
}
