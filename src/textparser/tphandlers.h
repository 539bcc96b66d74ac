// The token types' element handlers, for the token-type table (tokentable.cpp) and the bin
// reader, which reads the fields of the plainest of them itself.
#pragma once

#include "textparser/textparser.h"

namespace tp {

// ---- Numbers, booleans, flags, angles, colours (tpnumeric.cpp) ----

int fieldMeaningNumeric(const ParseTableRow* table, int row, int which);

// The element handlers share one parameter pattern: table and row select the field's description,
// rec is the record that holds the field, and elem selects an element of it. A handler stored in a
// table as a function pointer must match that pointer's type exactly, so a parameter changed here
// has to change in the other types' SetDefault handlers too.
void u8SetDefault(const ParseTableRow* table, int row, void* rec, int elem);
// Reads the record through a const pointer and reports failure through the bool, with bytes as a
// separate count. The include and exclude words go to the writing, diffing and copying handlers
// but not to the readers, so u8ReadBin cannot learn from its arguments which values the writer was
// given.
bool u8WriteBin(SimpleBuf* out, const ParseTableRow* table, int row, const void* rec, int elem,
                int* bytes, uint32_t include, uint32_t exclude);
// Counterpart of u8WriteBin: it has to take from the stream exactly what the writer put there, or
// the fields that follow are read from the wrong place. Before changing a stored form, check
// whether the bin reader decodes that type without coming through this handler.
bool u8ReadBin(SimpleBuf* in, const ParseTableRow* table, int row, void* rec, int elem, int* bytes);
// Gets the old and the new record, so it can work out what changed, and leaves both untouched. Of
// its three switches, absolute alone is also a parameter of u8RecvDiff; the receiver has to get
// what it needs to know about sendAll and allowDelta from elsewhere, such as the packet.
void u8SendDiff(Packet* pkt, const ParseTableRow* table, int row, const void* oldRec,
                const void* newRec, int elem, bool absolute, bool sendAll, bool allowDelta,
                uint32_t include, uint32_t exclude);
// Applies packet data to one live record; there is no old record argument, so a value sent as a
// difference can only be built on what rec or slot holds. The void return means that a bad packet
// is not reported through a result.
void u8RecvDiff(Packet* pkt, const ParseTableRow* table, int row, void* rec, int elem,
                bool absolute, ParseRecvSlot* slot);
// Writes into a buffer the caller owns, with size as the limit, and reports through the bool
// whether it worked. Unlike u8WriteText, which has a file to write to, it serves one value at a
// time and gets no indentation.
bool u8ToString(const ParseTableRow* table, int row, void* rec, int elem, char* buffer, int size);
// Reads a value from a plain string. There is no tokenizer here, so no file position to name in a
// message; the bool is how the caller learns that the text did not fit the field.
bool u8FromString(const ParseTableRow* table, int row, void* rec, int elem, const char* text);
// Both records are read through the same table row, so they must have the same layout. Comparing
// records of two different tables through one row would read unrelated bytes.
int u8Compare(const ParseTableRow* table, int row, const void* a, const void* b, int elem);
// Layout handlers take the table without const, because the result goes into the row, and offset
// is both input and output: it comes in as the running position in the record. Rows therefore have
// to be laid out in order, and before other handlers use the row's offset to find the field.
void u8Layout(ParseTableRow* table, int row, uint32_t* offset);
// The allocator and context come with the shared Copy signature; a byte has no memory outside the
// record. For the same reason u8 has no Destroy, MemSize or CopyAlloc handler, unlike strings,
// pointers and nested records.
void u8Copy(const ParseTableRow* table, int row, void* dest, const void* src, int elem,
            StructAllocator allocator, void* context, uint32_t include, uint32_t exclude);

void int16SetDefault(const ParseTableRow* table, int row, void* rec, int elem);
bool int16WriteBin(SimpleBuf* out, const ParseTableRow* table, int row, const void* rec, int elem,
                   int* bytes, uint32_t include, uint32_t exclude);
bool int16ReadBin(SimpleBuf* in, const ParseTableRow* table, int row, void* rec, int elem,
                  int* bytes);
void int16SendDiff(Packet* pkt, const ParseTableRow* table, int row, const void* oldRec,
                   const void* newRec, int elem, bool absolute, bool sendAll, bool allowDelta,
                   uint32_t include, uint32_t exclude);
void int16RecvDiff(Packet* pkt, const ParseTableRow* table, int row, void* rec, int elem,
                   bool absolute, ParseRecvSlot* slot);
bool int16ToString(const ParseTableRow* table, int row, void* rec, int elem, char* buffer,
                   int size);
bool int16FromString(const ParseTableRow* table, int row, void* rec, int elem, const char* text);
int int16Compare(const ParseTableRow* table, int row, const void* a, const void* b, int elem);
void int16Layout(ParseTableRow* table, int row, uint32_t* offset);
void int16Copy(const ParseTableRow* table, int row, void* dest, const void* src, int elem,
               StructAllocator allocator, void* context, uint32_t include, uint32_t exclude);
// Swaps the value in place, for example 0x1234 becomes 0x3412. A second call undoes the first, so
// it has to run once per element. The u8 family has no such handler because a single byte has no
// byte order.
void int16ByteSwap(const ParseTableRow* table, int row, void* rec, int elem);

void intSetDefault(const ParseTableRow* table, int row, void* rec, int elem);
// The stored width is part of the binary form: intReadBin has to consume as many bytes as this
// produces. Changing one of the two alone makes existing bin files unreadable from this field
// onwards.
bool intWriteBin(SimpleBuf* out, const ParseTableRow* table, int row, const void* rec, int elem,
                 int* bytes, uint32_t include, uint32_t exclude);
bool intReadBin(SimpleBuf* in, const ParseTableRow* table, int row, void* rec, int elem,
                int* bytes);
void intSendDiff(Packet* pkt, const ParseTableRow* table, int row, const void* oldRec,
                 const void* newRec, int elem, bool absolute, bool sendAll, bool allowDelta,
                 uint32_t include, uint32_t exclude);
void intRecvDiff(Packet* pkt, const ParseTableRow* table, int row, void* rec, int elem,
                 bool absolute, ParseRecvSlot* slot);
bool intToString(const ParseTableRow* table, int row, void* rec, int elem, char* buffer, int size);
bool intFromString(const ParseTableRow* table, int row, void* rec, int elem, const char* text);
int intCompare(const ParseTableRow* table, int row, const void* a, const void* b, int elem);
void intLayout(ParseTableRow* table, int row, uint32_t* offset);
void intCopy(const ParseTableRow* table, int row, void* dest, const void* src, int elem,
             StructAllocator allocator, void* context, uint32_t include, uint32_t exclude);
// Works in place on one element, so an array field takes one call per element. Swapping a whole
// array as a single block would also reverse the order of its elements.
void intByteSwap(const ParseTableRow* table, int row, void* rec, int elem);

void int64SetDefault(const ParseTableRow* table, int row, void* rec, int elem);
bool int64WriteBin(SimpleBuf* out, const ParseTableRow* table, int row, const void* rec, int elem,
                   int* bytes, uint32_t include, uint32_t exclude);
bool int64ReadBin(SimpleBuf* in, const ParseTableRow* table, int row, void* rec, int elem,
                  int* bytes);
void int64SendDiff(Packet* pkt, const ParseTableRow* table, int row, const void* oldRec,
                   const void* newRec, int elem, bool absolute, bool sendAll, bool allowDelta,
                   uint32_t include, uint32_t exclude);
void int64RecvDiff(Packet* pkt, const ParseTableRow* table, int row, void* rec, int elem,
                   bool absolute, ParseRecvSlot* slot);
bool int64ToString(const ParseTableRow* table, int row, void* rec, int elem, char* buffer,
                   int size);
bool int64FromString(const ParseTableRow* table, int row, void* rec, int elem, const char* text);
// The result is an int while the values compared are 64 bits wide, so a plain difference does not
// fit it: 4294967296 cut down to 32 bits is 0, which would read as equal.
int int64Compare(const ParseTableRow* table, int row, const void* a, const void* b, int elem);
void int64Layout(ParseTableRow* table, int row, uint32_t* offset);
void int64Copy(const ParseTableRow* table, int row, void* dest, const void* src, int elem,
               StructAllocator allocator, void* context, uint32_t include, uint32_t exclude);
// Reverses the eight bytes as one unit. Two separate four-byte swaps would not give the same
// result, since the halves would stay in their old places.
void int64ByteSwap(const ParseTableRow* table, int row, void* rec, int elem);

void f32SetDefault(const ParseTableRow* table, int row, void* rec, int elem);
bool f32WriteBin(SimpleBuf* out, const ParseTableRow* table, int row, const void* rec, int elem,
                 int* bytes, uint32_t include, uint32_t exclude);
bool f32ReadBin(SimpleBuf* in, const ParseTableRow* table, int row, void* rec, int elem,
                int* bytes);
void f32SendDiff(Packet* pkt, const ParseTableRow* table, int row, const void* oldRec,
                 const void* newRec, int elem, bool absolute, bool sendAll, bool allowDelta,
                 uint32_t include, uint32_t exclude);
void f32RecvDiff(Packet* pkt, const ParseTableRow* table, int row, void* rec, int elem,
                 bool absolute, ParseRecvSlot* slot);
bool f32ToString(const ParseTableRow* table, int row, void* rec, int elem, char* buffer, int size);
bool f32FromString(const ParseTableRow* table, int row, void* rec, int elem, const char* text);
// Floating-point values bring a case the integer types do not have: a NaN compares unequal to
// everything, itself included, so a result built from less-than and greater-than tests alone
// reports it as equal to any number.
int f32Compare(const ParseTableRow* table, int row, const void* a, const void* b, int elem);
void f32Layout(ParseTableRow* table, int row, uint32_t* offset);
void f32Copy(const ParseTableRow* table, int row, void* dest, const void* src, int elem,
             StructAllocator allocator, void* context, uint32_t include, uint32_t exclude);

// Degrees have four handlers of their own, and these all deal with text: this one,
// degreesFromString, degreesWriteText and degreesParse. The ways out and the ways in have to
// invert each other, so that a field written as 180 reads back as the value it had.
bool degreesToString(const ParseTableRow* table, int row, void* rec, int elem, char* buffer,
                     int size);
bool degreesFromString(const ParseTableRow* table, int row, void* rec, int elem, const char* text);

// matPyr has its own binary, packet and text pairs, where quatPyr has a text pair alone. A change
// to how the value is represented outside the record has to be carried through all six handlers.
bool matPyrWriteBin(SimpleBuf* out, const ParseTableRow* table, int row, const void* rec, int elem,
                    int* bytes, uint32_t include, uint32_t exclude);
bool matPyrReadBin(SimpleBuf* in, const ParseTableRow* table, int row, void* rec, int elem,
                   int* bytes);
// What this sends must match what matPyrRecvDiff takes, bit for bit, as a packet is read in
// sequence and a mismatch shifts whatever comes after it. It is separate from the binary pair, so
// the two forms may differ.
void matPyrSendDiff(Packet* pkt, const ParseTableRow* table, int row, const void* oldRec,
                    const void* newRec, int elem, bool absolute, bool sendAll, bool allowDelta,
                    uint32_t include, uint32_t exclude);
void matPyrRecvDiff(Packet* pkt, const ParseTableRow* table, int row, void* rec, int elem,
                    bool absolute, ParseRecvSlot* slot);

// Text writers return nothing, so a failed write does not show in a result here. What one produces
// has to be readable by the Parse handler of the same type, here u8Parse, or a saved file will not
// load again.
void u8WriteText(FileWrapper* out, const ParseTableRow* table, int row, const void* rec, int elem,
                 int show, int indent, uint32_t include, uint32_t exclude);
void int16WriteText(FileWrapper* out, const ParseTableRow* table, int row, const void* rec,
                    int elem, int show, int indent, uint32_t include, uint32_t exclude);
void intWriteText(FileWrapper* out, const ParseTableRow* table, int row, const void* rec, int elem,
                  int show, int indent, uint32_t include, uint32_t exclude);
void int64WriteText(FileWrapper* out, const ParseTableRow* table, int row, const void* rec,
                    int elem, int show, int indent, uint32_t include, uint32_t exclude);
void f32WriteText(FileWrapper* out, const ParseTableRow* table, int row, const void* rec, int elem,
                  int show, int indent, uint32_t include, uint32_t exclude);
void degreesWriteText(FileWrapper* out, const ParseTableRow* table, int row, const void* rec,
                      int elem, int show, int indent, uint32_t include, uint32_t exclude);
void boolFlagWriteText(FileWrapper* out, const ParseTableRow* table, int row, const void* rec,
                       int elem, int show, int indent, uint32_t include, uint32_t exclude);
// boolFlag, flags and flagArray each have a writer and a parser but no binary, packet or compare
// handlers under those names. What sets them apart from plain numbers is how they look in text.
void flagsWriteText(FileWrapper* out, const ParseTableRow* table, int row, const void* rec,
                    int elem, int show, int indent, uint32_t include, uint32_t exclude);
void flagArrayWriteText(FileWrapper* out, const ParseTableRow* table, int row, const void* rec,
                        int elem, int show, int indent, uint32_t include, uint32_t exclude);
void quatPyrWriteText(FileWrapper* out, const ParseTableRow* table, int row, const void* rec,
                      int elem, int show, int indent, uint32_t include, uint32_t exclude);
void matPyrWriteText(FileWrapper* out, const ParseTableRow* table, int row, const void* rec,
                     int elem, int show, int indent, uint32_t include, uint32_t exclude);
void condRgbWriteText(FileWrapper* out, const ParseTableRow* table, int row, const void* rec,
                      int elem, int show, int indent, uint32_t include, uint32_t exclude);

// Parse handlers pull their input from the tokenizer, so they decide how far it moves: a token too
// many or too few and the next field starts in the wrong place. The cb parameter is part of the
// common signature, also where a type has no tokens of its own to pass on.
int u8Parse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int elem,
            ParserUnknownTokenFn cb);
// bool has a parser of its own but no writer of that name, so whatever writes such a field as text
// uses a form this parser has to accept.
int boolParse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int elem,
              ParserUnknownTokenFn cb);
int int16Parse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int elem,
               ParserUnknownTokenFn cb);
int intParse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int elem,
             ParserUnknownTokenFn cb);
int int64Parse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int elem,
               ParserUnknownTokenFn cb);
int f32Parse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int elem,
             ParserUnknownTokenFn cb);
int degreesParse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int elem,
                 ParserUnknownTokenFn cb);
int boolFlagParse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int elem,
                  ParserUnknownTokenFn cb);
int flagsParse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int elem,
               ParserUnknownTokenFn cb);
// Pairs with flagArrayWriteText. The parser and the writer have to agree on how bits are named or
// numbered in text, since a disagreement would not fail but set different bits.
int flagArrayParse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int elem,
                   ParserUnknownTokenFn cb);
int quatPyrParse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int elem,
                 ParserUnknownTokenFn cb);
int matPyrParse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int elem,
                ParserUnknownTokenFn cb);
int condRgbParse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int elem,
                 ParserUnknownTokenFn cb);
// TIMESTAMP, LINENUM, USEDFIELD and STASHTABLE keywords in text: reported and skipped.
int unparsableParse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int elem,
                    ParserUnknownTokenFn cb);
// PreRead handlers take the whole field, without elem, and have the tokenizer as their last
// parameter, unlike the parsers. TIMESTAMP cannot be set from text, because unparsableParse skips
// its keyword, so its value has to come from here.
void timestampPreRead(const ParseTableRow* table, int row, void* rec, Tokenizer* tok);
// The line number depends on where the tokenizer stands at the time of the call. Called after the
// record's tokens have been consumed, it would see a later line than the one where the record
// began.
void lineNumPreRead(const ParseTableRow* table, int row, void* rec, Tokenizer* tok);

// ---- Text, raw bytes, pointers and the types that store nothing (tptext.cpp) ----

int fieldMeaningIgnore(const ParseTableRow* table, int row, int which);
// No record is passed in, so the answer describes the field as its table row declares it and not
// what one record holds. The types with different column uses, such as links and references, have
// separate functions for this.
int fieldMeaningString(const ParseTableRow* table, int row, int which);
int fieldMeaningRaw(const ParseTableRow* table, int row, int which);
int fieldMeaningPointer(const ParseTableRow* table, int row, int which);
int fieldMeaningLink(const ParseTableRow* table, int row, int which);
int fieldMeaningReference(const ParseTableRow* table, int row, int which);
int fieldMeaningStruct(const ParseTableRow* table, int row, int which);

int endParse(Tokenizer* tokenizer, const ParseTableRow* table, int row, void* rec, int elem,
             ParserUnknownTokenFn callback);

// Strings read from bin files are shorter than this.
inline constexpr size_t kBinStringMax = 12000;

void stringSetDefault(const ParseTableRow* table, int row, void* rec, int elem);
// A string field owns memory outside the record, which is why it has Destroy, MemSize and
// CopyAlloc handlers. Freeing the record without this call first would leak the text.
void stringDestroy(const ParseTableRow* table, int row, void* rec, int elem);
bool stringWriteBin(SimpleBuf* out, const ParseTableRow* table, int row, const void* rec, int elem,
                    int* bytes, uint32_t include, uint32_t exclude);
// kBinStringMax is an exclusive limit: 11999 characters are accepted and 12000 are too many. The
// limit keeps a damaged file from asking for a string of arbitrary length.
bool stringReadBin(SimpleBuf* in, const ParseTableRow* table, int row, void* rec, int elem,
                   int* bytes);
void stringSendDiff(Packet* pkt, const ParseTableRow* table, int row, const void* oldRec,
                    const void* newRec, int elem, bool absolute, bool sendAll, bool allowDelta,
                    uint32_t include, uint32_t exclude);
void stringRecvDiff(Packet* pkt, const ParseTableRow* table, int row, void* rec, int elem,
                    bool absolute, ParseRecvSlot* slot);
bool stringToString(const ParseTableRow* table, int row, void* rec, int elem, char* buffer,
                    int size);
bool stringFromString(const ParseTableRow* table, int row, void* rec, int elem, const char* text);
int stringCompare(const ParseTableRow* table, int row, const void* a, const void* b, int elem);
// Counts memory for one string element of a record it does not change. The text lies outside the
// record, so the record's own size does not cover it.
size_t stringMemSize(const ParseTableRow* table, int row, const void* rec, int elem);
void stringLayout(ParseTableRow* table, int row, uint32_t* offset);
// Copying a record byte by byte would leave two records with the same string pointer, and
// destroying both would free it twice. The copy therefore needs text of its own, obtained with the
// allocator and context given. Unlike stringCopy, this handler gets no include and exclude words.
void stringCopyAlloc(const ParseTableRow* table, int row, void* dest, const void* src, int elem,
                     StructAllocator allocator, void* context);
void stringCopy(const ParseTableRow* table, int row, void* dest, const void* src, int elem,
                StructAllocator allocator, void* context, uint32_t include, uint32_t exclude);

// File names differ from plain strings in three handlers: this one, fileNameFromString and
// fileNameParse. A rule about the form of a file name has to hold on both ways in, from a string
// and from a text file, or the same name could be stored in two forms.
bool fileNameToString(const ParseTableRow* table, int row, void* rec, int elem, char* buffer,
                      int size);
bool fileNameFromString(const ParseTableRow* table, int row, void* rec, int elem, const char* text);

// fixedChar has its own default, text writer and parser, and no Destroy or CopyAlloc, as there is
// no separate text to free or duplicate.
void fixedCharSetDefault(const ParseTableRow* table, int row, void* rec, int elem);
// Raw fields are bytes without a known structure. There is accordingly no ByteSwap handler for
// them: swapping needs to know where each value begins and how wide it is.
bool rawWriteBin(SimpleBuf* out, const ParseTableRow* table, int row, const void* rec, int elem,
                 int* bytes, uint32_t include, uint32_t exclude);
bool rawReadBin(SimpleBuf* in, const ParseTableRow* table, int row, void* rec, int elem,
                int* bytes);
void rawSendDiff(Packet* pkt, const ParseTableRow* table, int row, const void* oldRec,
                 const void* newRec, int elem, bool absolute, bool sendAll, bool allowDelta,
                 uint32_t include, uint32_t exclude);
void rawRecvDiff(Packet* pkt, const ParseTableRow* table, int row, void* rec, int elem,
                 bool absolute, ParseRecvSlot* slot);
int rawCompare(const ParseTableRow* table, int row, const void* a, const void* b, int elem);
void rawLayout(ParseTableRow* table, int row, uint32_t* offset);
void rawCopy(const ParseTableRow* table, int row, void* dest, const void* src, int elem,
             StructAllocator allocator, void* context, uint32_t include, uint32_t exclude);

void pointerDestroy(const ParseTableRow* table, int row, void* rec, int elem);
// A pointer does not tell how many bytes it points to, so the length has to come from the table
// row or the record. Writing, comparing, sizing and copying have to agree on that length, or they
// cover different parts of the same block.
bool pointerWriteBin(SimpleBuf* out, const ParseTableRow* table, int row, const void* rec, int elem,
                     int* bytes, uint32_t include, uint32_t exclude);
// The address a pointer had when it was written means nothing in a later run, so reading needs a
// block of memory for the data. That block then belongs to the record and goes back through
// pointerDestroy.
bool pointerReadBin(SimpleBuf* in, const ParseTableRow* table, int row, void* rec, int elem,
                    int* bytes);
void pointerSendDiff(Packet* pkt, const ParseTableRow* table, int row, const void* oldRec,
                     const void* newRec, int elem, bool absolute, bool sendAll, bool allowDelta,
                     uint32_t include, uint32_t exclude);
void pointerRecvDiff(Packet* pkt, const ParseTableRow* table, int row, void* rec, int elem,
                     bool absolute, ParseRecvSlot* slot);
int pointerCompare(const ParseTableRow* table, int row, const void* a, const void* b, int elem);
size_t pointerMemSize(const ParseTableRow* table, int row, const void* rec, int elem);
// The slot in the record is one pointer wide, however large the block it leads to. On a 64-bit
// build, aligning a running offset of 12 for a pointer gives 16, so four bytes of padding come
// before the slot.
void pointerLayout(ParseTableRow* table, int row, uint32_t* offset);
// Gives the destination a block of its own. If the two records shared one, a change through either
// would show in both, and pointerDestroy on the second would free memory already freed.
void pointerCopyAlloc(const ParseTableRow* table, int row, void* dest, const void* src, int elem,
                      StructAllocator allocator, void* context);
void pointerCopy(const ParseTableRow* table, int row, void* dest, const void* src, int elem,
                 StructAllocator allocator, void* context, uint32_t include, uint32_t exclude);

// The USEDFIELD keyword is skipped when it appears in text, so this is where such a field can be
// prepared. It gets no element, which makes it work on the field as a whole.
void usedFieldPreRead(const ParseTableRow* table, int row, void* rec, Tokenizer* tokenizer);

// A stash has handlers for memory alone: freeing, sizing, layout and copying. With no text, binary
// or packet handlers of its own, its contents do not travel with the record and have to be filled
// again after a load.
void stashDestroy(const ParseTableRow* table, int row, void* rec, int elem);
size_t stashMemSize(const ParseTableRow* table, int row, const void* rec, int elem);
void stashLayout(ParseTableRow* table, int row, uint32_t* offset);
void stashCopyAlloc(const ParseTableRow* table, int row, void* dest, const void* src, int elem,
                    StructAllocator allocator, void* context);
void stashCopy(const ParseTableRow* table, int row, void* dest, const void* src, int elem,
               StructAllocator allocator, void* context, uint32_t include, uint32_t exclude);

void stringWriteText(FileWrapper* out, const ParseTableRow* table, int row, const void* rec,
                     int elem, int show, int indent, uint32_t include, uint32_t exclude);
void fixedCharWriteText(FileWrapper* out, const ParseTableRow* table, int row, const void* rec,
                        int elem, int show, int indent, uint32_t include, uint32_t exclude);
void rawWriteText(FileWrapper* out, const ParseTableRow* table, int row, const void* rec, int elem,
                  int show, int indent, uint32_t include, uint32_t exclude);
void pointerWriteText(FileWrapper* out, const ParseTableRow* table, int row, const void* rec,
                      int elem, int show, int indent, uint32_t include, uint32_t exclude);

// Nothing is stored, yet the field's tokens still have to be consumed. Left in place, they would
// be taken for the start of the next field.
int ignoreParse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int elem,
                ParserUnknownTokenFn cb);
int deprecatedParse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int elem,
                    ParserUnknownTokenFn cb);
int stringParse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int elem,
                ParserUnknownTokenFn cb);
int fileNameParse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int elem,
                  ParserUnknownTokenFn cb);
// The room for the characters is fixed, so text from a file can be longer than the field. The
// length has to be checked against the row's size, with the closing zero counted if the field is
// read as a C string: 32 bytes then hold 31 characters.
int fixedCharParse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int elem,
                   ParserUnknownTokenFn cb);
int rawParse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int elem,
             ParserUnknownTokenFn cb);
int pointerParse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int elem,
                 ParserUnknownTokenFn cb);
// Like lineNumPreRead, it gets its information from the tokenizer, which knows what is being read,
// and not from a value written in the text.
void currentFilePreRead(const ParseTableRow* table, int row, void* rec, Tokenizer* tok);

// Aligns *offset to a pointer and gives the row that offset (layout of every pointer field).
void pointerSlotLayout(ParseTableRow* table, int row, uint32_t* offset);

// ---- Nested records: EMBEDDEDSTRUCT, OPTIONALSTRUCT, STRUCT (tpstruct.cpp) ----

// Records read from text nest at most this deep; a deeper one is reported and not read.
inline constexpr int kStructNestingMax = 128;

// Records nest through their own readers (text and binary): a file or a bin image that nests
// deeper than any data set does is refused before it exhausts the stack. One per record being
// read on this thread.
inline thread_local int t_nestedReadDepth = 0;
// Counts one level of nesting for as long as the object lives. A reader makes a named local of
// this class before it goes into the nested record, then asks tooDeep. An unnamed temporary would
// be destroyed at the end of its statement, and the level would not be counted during the read.
class NestedRead {
public:
    // Raises the count even when the limit is already passed, so that the destructor can lower it
    // without a condition. The refused level is counted too, until its reader returns.
    NestedRead() { ++t_nestedReadDepth; }
    // Runs on every way out of the scope, early returns and exceptions included, so a failed read
    // leaves the count as it found it. The counter is per thread, so the object has to be
    // destroyed on the thread that made it.
    ~NestedRead() { --t_nestedReadDepth; }
    // A copy would lower the count in its destructor without having raised it, and the depth would
    // drift below the true value, which weakens the limit for later reads on the thread.
    NestedRead(const NestedRead&) = delete;
    NestedRead& operator=(const NestedRead&) = delete;
    // The object counts itself, so the comparison is strict: the 128th nested record gives 128 >
    // 128, which is false, and is read; the 129th gives true. This merely answers the question,
    // and the caller has to report the record and turn back.
    bool tooDeep() const { return t_nestedReadDepth > kStructNestingMax; }
};

void structSetDefault(const ParseTableRow* table, int row, void* rec, int elem);
// An optional record may be absent, and an embedded one is part of its parent, so what there is to
// free depends on the kind of field. The nested record's own strings and pointers have to go
// before the memory that holds them.
void structDestroy(const ParseTableRow* table, int row, void* rec, int elem);
// The nested record can contain records in turn, so this comes back to itself through the nested
// table. NestedRead bounds that recursion, whose depth is otherwise set by the file being read.
int structParse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int elem,
                ParserUnknownTokenFn cb);
// Binary form: OPTIONALSTRUCT first writes a presence word (1 or 0, nothing more for 0); then
// the record through the nested table's writer. Reading makes a new zeroed record for it.
bool structWriteBin(SimpleBuf* out, const ParseTableRow* table, int row, const void* rec, int elem,
                    int* bytes, uint32_t include, uint32_t exclude);
// The presence word decides how much is consumed. For an absent optional record the writer stores
// 0 and nothing else, so reading on into a record at that point would swallow the following field.
// Nesting counts here as it does for text, on the same per-thread counter.
bool structReadBin(SimpleBuf* in, const ParseTableRow* table, int row, void* rec, int elem,
                   int* bytes);
void structWriteText(FileWrapper* out, const ParseTableRow* table, int row, const void* rec,
                     int elem, int show, int indent, uint32_t include, uint32_t exclude);
int structCompare(const ParseTableRow* table, int row, const void* a, const void* b, int elem);
// A nested record can own memory of its own, so the size of the structure alone is not the full
// cost; the nested table's fields have to be asked as well.
size_t structMemSize(const ParseTableRow* table, int row, const void* rec, int elem);
void structLayout(ParseTableRow* table, int row, uint32_t* offset);
void structCopyAlloc(const ParseTableRow* table, int row, void* dest, const void* src, int elem,
                     StructAllocator allocator, void* context);
void structCopy(const ParseTableRow* table, int row, void* dest, const void* src, int elem,
                StructAllocator allocator, void* context, uint32_t include, uint32_t exclude);
// Has to go through the nested table, as the fields differ in width. In a record with a two-byte
// and a four-byte value, each is reversed on its own; reversing the record as a block would
// exchange their places too.
void structByteSwap(const ParseTableRow* table, int row, void* rec, int elem);
void structSendDiff(Packet* pkt, const ParseTableRow* table, int row, const void* oldRec,
                    const void* newRec, int elem, bool absolute, bool sendAll, bool allowDelta,
                    uint32_t include, uint32_t exclude);
void structRecvDiff(Packet* pkt, const ParseTableRow* table, int row, void* rec, int elem,
                    bool absolute, ParseRecvSlot* slot);
// Takes the receive slot and no record, so what it frees belongs to the state kept for receiving
// and not to the data. It is the one handler here for that state, and structDestroy, which gets no
// slot, cannot do its work.
void structFreeRecvIds(const ParseTableRow* table, int row, ParseRecvSlot* slot);

// ---- Links, references, function calls, unparsed lines (tplink.cpp) ----

// LINK: a pointer to a record of another data set, its text the link path (parserlink.h).
void linkSetDefault(const ParseTableRow* table, int row, void* rec, int elem);
int linkParse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int elem,
              ParserUnknownTokenFn cb);
void linkWriteText(FileWrapper* out, const ParseTableRow* table, int row, const void* rec,
                   int elem, int show, int indent, uint32_t include, uint32_t exclude);
// The pointer itself cannot go into a file, since the address is valid in the running process
// alone. What is written has to identify the target so that linkReadBin can find it again.
bool linkWriteBin(SimpleBuf* out, const ParseTableRow* table, int row, const void* rec, int elem,
                  int* bytes, uint32_t include, uint32_t exclude);
bool linkReadBin(SimpleBuf* in, const ParseTableRow* table, int row, void* rec, int elem,
                 int* bytes);
void linkSendDiff(Packet* pkt, const ParseTableRow* table, int row, const void* oldRec,
                  const void* newRec, int elem, bool absolute, bool sendAll, bool allowDelta,
                  uint32_t include, uint32_t exclude);
// Sender and receiver are separate processes as a rule, so the target has to be found among the
// receiver's own records; the sender's address would point to unrelated memory.
void linkRecvDiff(Packet* pkt, const ParseTableRow* table, int row, void* rec, int elem,
                  bool absolute, ParseRecvSlot* slot);
bool linkToString(const ParseTableRow* table, int row, void* rec, int elem, char* buffer, int size);
bool linkFromString(const ParseTableRow* table, int row, void* rec, int elem, const char* text);
int linkCompare(const ParseTableRow* table, int row, const void* a, const void* b, int elem);
void linkLayout(ParseTableRow* table, int row, uint32_t* offset);
// A link refers to a record it does not own, hence no Destroy, MemSize or CopyAlloc for this type.
// After a copy both records refer to the same target, and freeing either leaves the target alone.
void linkCopy(const ParseTableRow* table, int row, void* dest, const void* src, int elem,
              StructAllocator allocator, void* context, uint32_t include, uint32_t exclude);

// REFERENCE: a handle of the reference dictionary the row's subtable names.
void refSetDefault(const ParseTableRow* table, int row, void* rec, int elem);
// Unlike a link, a reference has Destroy and CopyAlloc handlers, so a handle is something a record
// holds and gives back. There is no MemSize handler, so the data behind the handle is not counted
// here.
void refDestroy(const ParseTableRow* table, int row, void* rec, int elem);
int refParse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int elem,
             ParserUnknownTokenFn cb);
void refWriteText(FileWrapper* out, const ParseTableRow* table, int row, const void* rec, int elem,
                  int show, int indent, uint32_t include, uint32_t exclude);
bool refWriteBin(SimpleBuf* out, const ParseTableRow* table, int row, const void* rec, int elem,
                 int* bytes, uint32_t include, uint32_t exclude);
bool refReadBin(SimpleBuf* in, const ParseTableRow* table, int row, void* rec, int elem,
                int* bytes);
void refSendDiff(Packet* pkt, const ParseTableRow* table, int row, const void* oldRec,
                 const void* newRec, int elem, bool absolute, bool sendAll, bool allowDelta,
                 uint32_t include, uint32_t exclude);
void refRecvDiff(Packet* pkt, const ParseTableRow* table, int row, void* rec, int elem,
                 bool absolute, ParseRecvSlot* slot);
bool refToString(const ParseTableRow* table, int row, void* rec, int elem, char* buffer, int size);
bool refFromString(const ParseTableRow* table, int row, void* rec, int elem, const char* text);
int refCompare(const ParseTableRow* table, int row, const void* a, const void* b, int elem);
void refLayout(ParseTableRow* table, int row, uint32_t* offset);
// Counterpart of refDestroy: the copied record will give its handle back one day too, so the copy
// has to be a holder in its own right and not just the same bytes.
void refCopyAlloc(const ParseTableRow* table, int row, void* dest, const void* src, int elem,
                  StructAllocator allocator, void* context);
void refCopy(const ParseTableRow* table, int row, void* dest, const void* src, int elem,
             StructAllocator allocator, void* context, uint32_t include, uint32_t exclude);

// FUNCTIONCALL: text, binary and packet forms of the whole field; the rest per top-level node.
int callParse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int elem,
              ParserUnknownTokenFn cb);
void callWriteText(FileWrapper* out, const ParseTableRow* table, int row, const void* rec,
                   int elem, int show, int indent, uint32_t include, uint32_t exclude);
// One call covers the whole field, while callDestroy, callCompare, callMemSize and the two copy
// handlers work on one top-level node. A field with three top-level nodes thus takes one call here
// and three calls of callCompare.
bool callWriteBin(SimpleBuf* out, const ParseTableRow* table, int row, const void* rec, int elem,
                  int* bytes, uint32_t include, uint32_t exclude);
// Since one call fills the whole field, the number of nodes has to be recoverable from the stream
// itself. The nodes it makes are freed later through callDestroy, node by node.
bool callReadBin(SimpleBuf* in, const ParseTableRow* table, int row, void* rec, int elem,
                 int* bytes);
void callSendDiff(Packet* pkt, const ParseTableRow* table, int row, const void* oldRec,
                  const void* newRec, int elem, bool absolute, bool sendAll, bool allowDelta,
                  uint32_t include, uint32_t exclude);
void callRecvDiff(Packet* pkt, const ParseTableRow* table, int row, void* rec, int elem,
                  bool absolute, ParseRecvSlot* slot);
// Frees one top-level node chosen by elem, and whatever hangs below that node has to go with it,
// as the nested nodes get no call of their own.
void callDestroy(const ParseTableRow* table, int row, void* rec, int elem);
int callCompare(const ParseTableRow* table, int row, const void* a, const void* b, int elem);
size_t callMemSize(const ParseTableRow* table, int row, const void* rec, int elem);
void callCopyAlloc(const ParseTableRow* table, int row, void* dest, const void* src, int elem,
                   StructAllocator allocator, void* context);
void callCopy(const ParseTableRow* table, int row, void* dest, const void* src, int elem,
              StructAllocator allocator, void* context, uint32_t include, uint32_t exclude);

// UNPARSED: text forms and the refused packet forms of the whole field; the rest per line.
int unparsedParse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int elem,
                  ParserUnknownTokenFn cb);
void unparsedWriteText(FileWrapper* out, const ParseTableRow* table, int row, const void* rec,
                       int elem, int show, int indent, uint32_t include, uint32_t exclude);
// Works on one line per call, in contrast to callWriteBin, which writes its whole field at once.
// Five lines take five calls, so the number of lines is not something a single call can store for
// the reader.
bool unparsedWriteBin(SimpleBuf* out, const ParseTableRow* table, int row, const void* rec,
                      int elem, int* bytes, uint32_t include, uint32_t exclude);
bool unparsedReadBin(SimpleBuf* in, const ParseTableRow* table, int row, void* rec, int elem,
                     int* bytes);
// Refused together with unparsedRecvDiff, so unparsed lines do not reach the other side in a
// packet. The handlers still need the common signature to stand in the same place as those of the
// other types.
void unparsedSendDiff(Packet* pkt, const ParseTableRow* table, int row, const void* oldRec,
                      const void* newRec, int elem, bool absolute, bool sendAll, bool allowDelta,
                      uint32_t include, uint32_t exclude);
void unparsedRecvDiff(Packet* pkt, const ParseTableRow* table, int row, void* rec, int elem,
                      bool absolute, ParseRecvSlot* slot);
void unparsedDestroy(const ParseTableRow* table, int row, void* rec, int elem);
int unparsedCompare(const ParseTableRow* table, int row, const void* a, const void* b, int elem);
size_t unparsedMemSize(const ParseTableRow* table, int row, const void* rec, int elem);
// Copies one line per call and has to give the destination its own text, because unparsedDestroy
// later frees the lines of both records separately.
void unparsedCopyAlloc(const ParseTableRow* table, int row, void* dest, const void* src, int elem,
                       StructAllocator allocator, void* context);
void unparsedCopy(const ParseTableRow* table, int row, void* dest, const void* src, int elem,
                  StructAllocator allocator, void* context, uint32_t include, uint32_t exclude);

}  // namespace tp
