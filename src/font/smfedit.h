// Editing the source of an editable formatted-text block at the caret: typed bytes through the
// input-mode filters and length limits, entities for the characters the language reads, deletes
// that take a whole entity or line break, digit grouping, deleting or wrapping the selection, and
// paste.
#pragma once

#include "font/smf.h"

#include <string>

// Characters of the source as the caret counts them: an entity or "<br>" is one, other tags none.
int smfEditCharCount(const std::string& source);
// The source offset of a character index (clamped to the text).
int smfEditSourceOffset(const std::string& source, int index);

// One typed byte at the caret of the focused block; false when refused (refuseSound played).
// The bytes of a UTF-8 character are inserted together once complete; a broken sequence is
// dropped.
bool smf_EditTypeByte(SMFBlock* block, unsigned char byte);
bool smf_EditEnter(SMFBlock* block);
bool smf_EditBackspace(SMFBlock* block);
bool smf_EditDelete(SMFBlock* block);
// The selection inside the block: deleted, or each run of text between tags wrapped in the pair.
void smf_EditDeleteSelection(SMFBlock* block);
void smf_EditWrapSelection(SMFBlock* block, const char* open, const char* close);
// The clipboard's text typed at the caret, byte by byte.
void smf_PasteFromClipboard(SMFBlock* block);

void smfEditResetForTests();

// The text context menu, built once; opened at the mouse for a block with menu item bits.
struct ContextMenu;
ContextMenu* smf_InitContextMenuColors();
void smf_OpenTextContextMenu(SMFBlock* block);
