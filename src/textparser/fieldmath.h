// Field arithmetic: one operation applied to every numeric field of a record, with the operand
// taken from a second record of the same table or from a process-wide number.
#pragma once

#include <cstdint>

#include "file/parsetable.h"

enum ShOperation : int {
    SH_OP_ADD = 0,
    SH_OP_MIN = 1,
    SH_OP_MAX = 2,
    SH_OP_DIVIDE = 3,    // dest divided by the operand
    SH_OP_MULTIPLY = 4,
    SH_OP_BLEND = 5,     // dest * (1 - f) + operand * f, f the float operand
};

// Operand arguments that name the process-wide numbers instead of a record.
inline const void* const kShIntOperand = reinterpret_cast<const void*>(intptr_t{-1});
inline const void* const kShFloatOperand = reinterpret_cast<const void*>(intptr_t{-2});

void shSetIntOperand(int value);
void shSetFloatOperand(float value);  // also the blend factor
// From now on growing arrays of records are skipped without a message.
void shQuietEarrays();

// Applies the operation to every numeric field (U8, BOOL, INT16, INT, INT64, F32) of dest, and
// recursively to its embedded records. The result is computed in floating point and stored in
// the field's own type, integers truncated toward zero and narrowed to the field's width; an
// integer divided by 0 keeps its value. Growing value arrays take the elements both records
// have (a global operand: every element of dest). An F32 field of format HSV takes only the
// blend, its hue (element 0) the shorter way round the circle. Nothing happens for an unknown
// operation.
void shDoOperation(int operation, const ParseTableRow* table, void* dest, const void* operand);
