// Text forms shared by the text token types and the modules that read their fields.
#pragma once

// Upper-cases a path in place (C locale) and turns it to forward slashes with doubled slashes
// collapsed: the form file-name fields store. Returns path.
char* tpNormaliseFileName(char* path);
