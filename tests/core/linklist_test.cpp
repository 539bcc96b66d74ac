// Linked-list members: insertion at the head, unlinking and the process-wide member count.
#include "core/linklist.h"

#include <gtest/gtest.h>

namespace {

struct Callback {
    Callback* next;
    Callback* previous;
    int id;
};

TEST(LinkList, NewMembersGoAtTheHeadAndAreCounted) {
    int before = listMemberCount();
    Callback* head = nullptr;
    Callback* a = listAddNewMember(&head, sizeof(Callback));
    a->id = 1;
    Callback* b = listAddNewMember(&head, sizeof(Callback));
    b->id = 2;
    Callback* c = listAddNewMember(&head, sizeof(Callback));
    EXPECT_EQ(c->id, 0);  // zeroed
    EXPECT_EQ(head, c);
    EXPECT_EQ(c->next, b);
    EXPECT_EQ(b->next, a);
    EXPECT_EQ(a->previous, b);
    EXPECT_EQ(b->previous, c);
    EXPECT_EQ(c->previous, nullptr);
    EXPECT_EQ(listMemberCount(), before + 3);

    listFreeMember(&head, b);  // from the middle
    EXPECT_EQ(c->next, a);
    EXPECT_EQ(a->previous, c);
    listFreeMember(&head, c);  // the head
    EXPECT_EQ(head, a);
    EXPECT_EQ(a->previous, nullptr);
    listFreeMember(&head, a);
    EXPECT_EQ(head, nullptr);
    EXPECT_EQ(listMemberCount(), before);

    // Members are never smaller than their two links.
    ListMember* small = nullptr;
    ASSERT_NE(listAddNewMember(&small, 1), nullptr);
    listFreeMember(&small, small);
    EXPECT_EQ(listAddNewMember(static_cast<ListMember**>(nullptr), 16), nullptr);
}

TEST(LinkList, UnlinkedMembersKeepTheirBlockAndCount) {
    int before = listMemberCount();
    Callback* head = nullptr;
    Callback* a = listAddNewMember(&head, sizeof(Callback));
    EXPECT_EQ(head, a);
    EXPECT_EQ(a->next, nullptr);
    EXPECT_EQ(a->previous, nullptr);
    Callback* b = listAddNewMember(&head, sizeof(Callback));
    Callback* c = listAddNewMember(&head, sizeof(Callback));

    listUnlink(b, &head);  // from the middle
    EXPECT_EQ(c->next, a);
    EXPECT_EQ(a->previous, c);
    EXPECT_EQ(b->next, nullptr);
    EXPECT_EQ(b->previous, nullptr);
    listUnlink(c, &head);  // the head
    EXPECT_EQ(head, a);
    EXPECT_EQ(a->previous, nullptr);
    listUnlink(static_cast<Callback*>(nullptr), &head);
    EXPECT_EQ(head, a);
    EXPECT_EQ(listMemberCount(), before + 3);
    listFreeMember(&head, a);
    listFreeMember(static_cast<Callback**>(nullptr), b);
    listFreeMember(static_cast<Callback**>(nullptr), c);
    EXPECT_EQ(head, nullptr);
    EXPECT_EQ(listMemberCount(), before);
}

}  // namespace
