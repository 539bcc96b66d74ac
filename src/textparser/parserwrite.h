// Value writers of the text form that the token types' writetext and the element walkers use:
// lines with tab indentation and CRLF ends, and plain words.
#pragma once

struct FileWrapper;

// indent tab characters (none for 0 or less), the text, and CRLF when endLine is set.
void parserWriteLine(int indent, FileWrapper* out, const char* text, bool endLine);
// The text as it is (null writes nothing).
void parserWriteRawText(FileWrapper* out, const char* text);
// CRLF.
void parserEndLine(FileWrapper* out);
