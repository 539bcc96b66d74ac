// Value writers of the text form.
#include "textparser/parserwrite.h"

#include <cstring>

#include "file/file.h"

void parserWriteRawText(FileWrapper* out, const char* text) {
    if (out && text && text[0]) x_fwrite(text, 1, std::strlen(text), out);
}

void parserEndLine(FileWrapper* out) {
    parserWriteRawText(out, "\r\n");
}

void parserWriteLine(int indent, FileWrapper* out, const char* text, bool endLine) {
    for (int i = 0; i < indent; ++i)
        parserWriteRawText(out, "\t");
    parserWriteRawText(out, text);
    if (endLine) parserEndLine(out);
}
