// Field arithmetic over the numeric fields of records.
#include "textparser/fieldmath.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "system/error.h"
#include "textparser/structhist.h"
#include "textparser/tokenstore.h"

namespace {

std::atomic<int> g_intOperand{0};
std::atomic<float> g_floatOperand{0.0f};
std::atomic<bool> g_quietEarrays{false};

bool isGlobal(const void* operand) {
    return operand == kShIntOperand || operand == kShFloatOperand;
}

// Truncated toward zero, then narrowed to the field's width by the usual modular conversion.
void writeNumber(int row, const ParseTableRow* table, void* record, int index, double value) {
    int type = tokenTypeOf(table[row].type);
    if (type == TOK_F32) {
        tokenStoreSetFloat(row, table, record, index, float(value));
        return;
    }
    // An integer field keeps its value where the operation has no number to give (x / 0).
    if (!std::isfinite(value)) return;
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    double whole = std::trunc(value);
    int64_t wide = whole >= kLimit    ? std::numeric_limits<int64_t>::max()
                   : whole < -kLimit ? std::numeric_limits<int64_t>::min()
                                     : int64_t(whole);
    switch (type) {
        case TOK_U8:
        case TOK_BOOL: tokenStoreSetU8(row, table, record, index, uint8_t(wide)); break;
        case TOK_INT16: tokenStoreSetInt16(row, table, record, index, int16_t(wide)); break;
        case TOK_INT: tokenStoreSetInt(row, table, record, index, int32_t(wide)); break;
        case TOK_INT64: tokenStoreSetInt64(row, table, record, index, wide); break;
        default: break;
    }
}

double apply(int operation, double dest, double operand, double factor) {
    switch (operation) {
        case SH_OP_ADD: return dest + operand;
        case SH_OP_MIN: return std::min(dest, operand);
        case SH_OP_MAX: return std::max(dest, operand);
        case SH_OP_DIVIDE: return dest / operand;
        case SH_OP_MULTIPLY: return dest * operand;
        case SH_OP_BLEND: return dest * (1.0 - factor) + operand * factor;
        default: return dest;
    }
}

// Hues are degrees on a circle: blend the shorter way round and come back into [0, 360).
double blendHue(double dest, double operand, double factor) {
    double d = operand - dest;
    if (std::fabs(d) >= 180.0) d += d > 0 ? -360.0 : 360.0;
    double hue = std::fmod(dest + d * factor, 360.0);
    return hue < 0 ? hue + 360.0 : hue;
}

void operateNumbers(int operation, const ParseTableRow* table, int row, void* dest,
                    const void* operand) {
    const ParseTableRow& r = table[row];
    bool hsv = tokenTypeOf(r.type) == TOK_F32 && formatKindOf(r.format) == FORMAT_HSV;
    if (hsv && operation != SH_OP_BLEND) return;

    int count = tokenStoreCount(row, table, dest);
    if (tokenStoreKind(row, table) == STORE_EARRAY && !isGlobal(operand)) {
        int other = tokenStoreCount(row, table, operand);
        if (other != count)
            errorPrintf("shDoOperation called with earrays with mismatched sizes");
        count = std::min(count, other);
    }

    double factor = g_floatOperand.load(std::memory_order_relaxed);
    for (int i = 0; i < count; ++i) {
        double o = operand == kShIntOperand     ? double(g_intOperand.load(std::memory_order_relaxed))
                   : operand == kShFloatOperand ? factor
                                                : shGetNumber(table, row, operand, i);
        double value = shGetNumber(table, row, dest, i);
        double result = hsv && i == 0 ? blendHue(value, o, factor) : apply(operation, value, o, factor);
        writeNumber(row, table, dest, i, result);
    }
}

void operateRecord(int operation, const ParseTableRow* table, void* dest, const void* operand) {
    if (!table || !dest || !operand) return;
    for (int row = 0; !parseRowIsEnd(table[row]); ++row) {
        const ParseTableRow& r = table[row];
        if (!shRowVisited(r)) continue;
        int type = tokenTypeOf(r.type);
        if (shIsNumericType(type)) {
            operateNumbers(operation, table, row, dest, operand);
            continue;
        }
        if (type != TOK_EMBEDDEDSTRUCT) continue;
        StorageKind kind = tokenStoreKind(row, table);
        if (kind == STORE_PTR_EARRAY) {
            if (!g_quietEarrays.load(std::memory_order_relaxed))
                errorPrintf("shDoOperation is not compatible with earray fields");
            continue;
        }
        if (kind != STORE_SINGLE && kind != STORE_PTR_SINGLE) continue;
        auto* sub = static_cast<const ParseTableRow*>(r.subtable);
        void* subDest = tokenStoreGetStruct(row, table, dest, 0);
        const void* subOperand =
            isGlobal(operand) ? operand : tokenStoreGetStruct(row, table, operand, 0);
        operateRecord(operation, sub, subDest, subOperand);
    }
}

}  // namespace

void shSetIntOperand(int value) { g_intOperand.store(value, std::memory_order_relaxed); }

void shSetFloatOperand(float value) { g_floatOperand.store(value, std::memory_order_relaxed); }

void shQuietEarrays() { g_quietEarrays.store(true, std::memory_order_relaxed); }

void shDoOperation(int operation, const ParseTableRow* table, void* dest, const void* operand) {
    if (operation < SH_OP_ADD || operation > SH_OP_BLEND) return;
    operateRecord(operation, table, dest, operand);
}
