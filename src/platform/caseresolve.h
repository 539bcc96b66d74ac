// Finding files by names whose letter case may differ from the disk's: the game compares names
// without regard to case, this system does not.
#pragma once

#include <cstddef>

// The path as the disk spells it, into buf. Each component is taken as written when that
// leads to the file, else the entries of its folder that equal it without regard to ASCII
// case are tried in byte order. True when the whole path exists; otherwise buf holds the
// existing folders as the disk spells them followed by the rest as written, which is where a
// new file of that name belongs. Only '/' separates; "." and ".." stay as they are. False with
// buf empty when the result does not fit.
bool caseResolvePath(const char* path, char* buf, std::size_t size);
// Drops the folder listings kept between calls (each is also checked against its folder's
// change time whenever it is used).
void caseResolveForget();
