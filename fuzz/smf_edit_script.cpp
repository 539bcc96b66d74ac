// Fuzzes editing an editable formatted-text block with operation scripts: typed bytes of any
// value in every input and mask mode, Enter, deletes, selections deleted or wrapped, each under
// a length limit. The caret stays inside the text and the count of characters stays exact.
#include "font/smfedit.h"
#include "font/smfselect.h"
#include "fuzzutil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > 4096) return 0;
    smfSelectResetForTests();
    smfEditResetForTests();
    SMFBlock* block = smfblock_Create();
    block->interactMode = 3;
    block->inputMode = 1 + data[0] % 5;
    block->maskMode = data[1] % 4;
    block->maxLength = data[2] % 4 == 0 ? 0 : data[2] * 3;
    block->formatMode = 2;
    smf_SetSelection(block, 0);
    for (size_t i = 3; i + 1 < size; i += 2) {
        const uint8_t op = data[i], arg = data[i + 1];
        switch (op % 8) {
            case 0: case 1: case 2: smf_EditTypeByte(block, arg); break;
            case 3: smf_EditEnter(block); break;
            case 4: smf_EditBackspace(block); break;
            case 5: smf_EditDelete(block); break;
            case 6: {
                SmfSelection* s = smfSelection();
                s->startBlock = s->endBlock = block;
                s->startIndex = arg % (block->charCount + 1);
                s->endIndex = (arg * 7) % (block->charCount + 1);
                if (op & 8) smf_EditWrapSelection(block, "&lt;b&gt;", "&lt;/b&gt;");
                else smf_EditDeleteSelection(block);
                break;
            }
            default: smf_SetSelection(block, arg); break;
        }
        fuzz::check(block->charCount == smfEditCharCount(block->text));
        const int caret = smf_CaretIndex();
        fuzz::check(caret >= 0 && caret <= block->charCount);
    }
    smfSelectResetForTests();
    smfblock_Destroy(block);
    return 0;
}
