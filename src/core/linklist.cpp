// Doubly linked lists of caller records that begin with {next, previous}, and the process-wide
// count of their members.
#include "core/linklist.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace {
std::atomic<int> g_memberCount{0};
}

void* listAddNewMember(ListMember** head, size_t size) {
    if (!head) return nullptr;
    // The larger size leaves room for both links even when size is 0, and zeroing gives the new
    // head its null previous.
    auto* member = static_cast<ListMember*>(std::calloc(1, std::max(size, sizeof(ListMember))));
    if (!member) return nullptr;
    member->next = *head;
    if (*head) (*head)->previous = member;
    *head = member;
    g_memberCount.fetch_add(1, std::memory_order_relaxed);
    return member;
}

void listUnlink(void* block, ListMember** head) {
    auto* member = static_cast<ListMember*>(block);
    if (!member) return;
    // For a list A, B, unlinking A makes B the head and leaves B's previous null.
    if (head && *head == member) *head = member->next;
    if (member->next) member->next->previous = member->previous;
    if (member->previous) member->previous->next = member->next;
    // With its links cleared, a member unlinked earlier can go through listFreeMember with a null
    // head without touching its former neighbours.
    member->next = nullptr;
    member->previous = nullptr;
}

void listFreeMember(ListMember** head, void* block) {
    auto* member = static_cast<ListMember*>(block);
    if (!member) return;
    listUnlink(member, head);
    std::free(member);
    // Relaxed order is enough because the count guards no other data.
    g_memberCount.fetch_sub(1, std::memory_order_relaxed);
}

int listMemberCount() {
    return g_memberCount.load(std::memory_order_relaxed);
}
