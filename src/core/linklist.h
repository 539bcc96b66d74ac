// Doubly linked lists of caller records that begin with {next, previous}, and the process-wide
// count of their members.
#pragma once

#include <cstddef>

// The first two words of every member.
struct ListMember {
    ListMember* next;
    ListMember* previous;
};

// A zeroed block of size bytes (never smaller than a ListMember) put at the head of the list
// and counted; null when memory runs out, the list then unchanged.
void* listAddNewMember(ListMember** head, size_t size);
template <class T>
inline T* listAddNewMember(T** head, size_t size) {
    return static_cast<T*>(listAddNewMember(reinterpret_cast<ListMember**>(head), size));
}
// Takes a member out of the list (head may be null when the member is no longer linked) and
// clears its own links; it is neither freed nor uncounted. Nothing for a null member.
void listUnlink(void* member, ListMember** head);
template <class T>
inline void listUnlink(T* member, T** head) {
    listUnlink(static_cast<void*>(member), reinterpret_cast<ListMember**>(head));
}
// Unlinks a member from the list (head may be null when the member is no longer linked),
// frees it and lowers the count.
void listFreeMember(ListMember** head, void* member);
template <class T>
inline void listFreeMember(T** head, T* member) {
    listFreeMember(reinterpret_cast<ListMember**>(head), static_cast<void*>(member));
}
int listMemberCount();
