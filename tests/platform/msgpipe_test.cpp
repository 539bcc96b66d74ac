// Message pipes: a peer's messages keep their boundaries, hang-ups and new peers, the socket's
// mode, one owner per name, and peers of another user refused.
#include "platform/msgpipe.h"

#include "support/child.h"
#include "support/lockfolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The fixture creates its pipe under this one name for each test, which works because TearDown
// gives the name up again.
constexpr const char* kName = "Tervalo_Pipe";

// The buffer is as large as sun_path, so a path that fits here also fits the socket addresses
// built from it. The check is an EXPECT because an ASSERT cannot be used in a function that
// returns a value.
std::string pathOf(const char* name) {
    char path[sizeof(sockaddr_un::sun_path)];
    EXPECT_TRUE(platMsgPipePath(name, path, sizeof path));
    return path;
}

// The helper program's end: -1 when it cannot connect.
int connectPeer(const std::string& path) {
    // SOCK_SEQPACKET is what keeps the boundaries: one send arrives as one message, never joined
    // with the next.
    int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    // The descriptor now belongs to the caller, who has to close it.
    return fd;
}

// The terminating null travels with the text, so "END" is a message of 4 bytes. MSG_NOSIGNAL turns
// a send to a closed peer into an error instead of a SIGPIPE that would end the test program.
void sendText(int fd, const std::string& text) {
    ASSERT_EQ(::send(fd, text.c_str(), text.size() + 1, MSG_NOSIGNAL), ssize_t(text.size() + 1));
}

// Folds both outcomes into one string to compare: the message's bytes, null included, or the count
// in angle brackets. "<0>" means a peer is there but nothing waits, "<-1>" that there is no peer
// to read from.
std::string readMessage(PlatMsgPipe* pipe) {
    char buf[64];
    int n = platMsgPipeRead(pipe, buf, sizeof buf);
    return n > 0 ? std::string(buf, std::size_t(n)) : "<" + std::to_string(n) + ">";
}

class MsgPipe : public ::testing::Test {
protected:
    void SetUp() override {
        (void)vtrtest::kLockRuntimeIsolated;
        int error = -1;
        pipe = platMsgPipeCreate(kName, &error);
        ASSERT_NE(pipe, nullptr) << error;
    }
    // Runs even when an ASSERT left the test early, so the name is free for the next test.
    void TearDown() override { platMsgPipeDestroy(pipe); }
    PlatMsgPipe* pipe = nullptr;
};

TEST_F(MsgPipe, APeersMessagesArriveWholeAndInOrderAndAnswersReachIt) {
    EXPECT_FALSE(platMsgPipeConnect(pipe));  // nobody yet
    int peer = connectPeer(pathOf(kName));
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(platMsgPipeConnect(pipe));
    EXPECT_EQ(readMessage(pipe), "<0>");  // connected, nothing waiting: never blocks
    sendText(peer, "echo Veraviri");
    sendText(peer, "END");
    // The length is given because a string built from the bare literal would stop at the null: 13
    // characters and the null make 14.
    EXPECT_EQ(readMessage(pipe), std::string("echo Veraviri\0", 14));
    EXPECT_EQ(readMessage(pipe), std::string("END\0", 4));
    EXPECT_EQ(readMessage(pipe), "<0>");

    ASSERT_TRUE(platMsgPipeWrite(pipe, "reply Veraviri", 15, nullptr));
    char buf[64];
    // The 14 characters of the reply and its null make 15 bytes, and that null lets buf be
    // compared as a C string.
    EXPECT_EQ(::recv(peer, buf, sizeof buf, 0), 15);
    EXPECT_STREQ(buf, "reply Veraviri");
    ::close(peer);
}

TEST_F(MsgPipe, WhatAPeerSentBeforeHangingUpIsReadThenItCountsAsGoneAndTheNextOneIsTaken) {
    int peer = connectPeer(pathOf(kName));
    ASSERT_TRUE(platMsgPipeConnect(pipe));
    sendText(peer, "last words");
    ::close(peer);
    EXPECT_TRUE(platMsgPipeConnect(pipe));  // its message still waits
    EXPECT_EQ(readMessage(pipe), std::string("last words\0", 11));
    // Only once the last message is read does the hang-up show: the read gives -1, and connecting
    // and writing fail from then on.
    EXPECT_EQ(readMessage(pipe), "<-1>");
    EXPECT_FALSE(platMsgPipeConnect(pipe));
    int error = 0;
    EXPECT_FALSE(platMsgPipeWrite(pipe, "x", 2, &error));

    // The gone peer is dropped first, so that the next platMsgPipeConnect can take a new one.
    platMsgPipeDisconnect(pipe);
    int next = connectPeer(pathOf(kName));
    ASSERT_GE(next, 0);
    EXPECT_TRUE(platMsgPipeConnect(pipe));
    EXPECT_TRUE(platMsgPipeWrite(pipe, "x", 2, &error));
    ::close(next);
}

TEST_F(MsgPipe, TheSocketIsTheUsersAloneAndANameHasOneOwnerWhileItLives) {
    struct stat st{};
    // lstat does not follow links, so a symbolic link at this path would fail the socket check.
    ASSERT_EQ(lstat(pathOf(kName).c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_uid, getuid());

    int error = 0;
    EXPECT_EQ(platMsgPipeCreate(kName, &error), nullptr);
    EXPECT_EQ(error, EADDRINUSE);

    // A socket left by a process that ended is replaced.
    const char* stale = "Tervalo_Stale";
    // Closing a bound socket does not remove its file, so bind and close leave the same trace as a
    // process that ended without cleaning up.
    int leftover = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", pathOf(stale).c_str());
    ASSERT_EQ(::bind(leftover, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(leftover);
    PlatMsgPipe* fresh = platMsgPipeCreate(stale, &error);
    ASSERT_NE(fresh, nullptr) << error;
    platMsgPipeDestroy(fresh);
    EXPECT_NE(lstat(pathOf(stale).c_str(), &st), 0);  // removed with its pipe

    char path[sizeof(sockaddr_un::sun_path)];
    // An empty name, one with a slash and one too long are refused outright; a shortened path
    // could stand for another name.
    for (const char* bad : {"", "a/b", "Tervalo_Name_That_Goes_On_Far_Longer_Than_Any_Socket_Path_Could_Hold_x"})
        EXPECT_FALSE(platMsgPipePath(bad, path, sizeof path)) << bad;
}

// Even with the folder and the socket opened to everyone, a peer running as another user is
// closed at once and never heard.
TEST_F(MsgPipe, APeerOfAnotherUserIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run a peer as another user";
    const std::string path = pathOf(kName);
    // Cutting the last part off twice gives the socket's folder and then that folder's parent.
    // Another user needs search permission on both to reach the socket.
    const std::string folder = path.substr(0, path.rfind('/'));
    const std::string runtime = folder.substr(0, folder.rfind('/'));
    struct stat before{};
    ASSERT_EQ(stat(runtime.c_str(), &before), 0);
    ASSERT_EQ(chmod(runtime.c_str(), 0755), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    // On Linux, connecting needs write permission on the socket file. With that granted, only the
    // pipe's own check of the peer is left to refuse it.
    ASSERT_EQ(chmod(path.c_str(), 0777), 0);
    vtrtest::Child other([&] {
        // The group is changed first, because after setuid the process no longer has the right to
        // change it. The exit codes 3, 4 and 5 tell which step failed.
        if (setgid(65534) != 0 || setuid(65534) != 0) return 3;
        int fd = connectPeer(path);
        if (fd < 0) return 4;
        const char text[] = "Download Speed Check";
        ::send(fd, text, sizeof text, MSG_NOSIGNAL);
        char buf[8];
        // The pipe closes the connection: the read ends without an answer.
        return ::recv(fd, buf, sizeof buf, 0) <= 0 ? 0 : 5;
    });
    bool connected = false;
    // Polls for at most 500 rounds of 10 ms, about 5 seconds, and stops at the first refusal. The
    // flag connected stays true once set, so even a brief acceptance is caught.
    for (int i = 0; i < 500 && platMsgPipeRefusedPeers(pipe) == 0; ++i) {
        connected = connected || platMsgPipeConnect(pipe);
        usleep(10000);
    }
    EXPECT_EQ(platMsgPipeRefusedPeers(pipe), 1);
    EXPECT_FALSE(connected);
    EXPECT_EQ(readMessage(pipe), "<-1>");
    platMsgPipeDisconnect(pipe);  // a peer that was let in would otherwise wait on its read
    EXPECT_EQ(other.finish().exitCode, 0);
    chmod(folder.c_str(), 0700);
    // st_mode also carries the file type; the mask 07777 leaves the permission bits that chmod
    // takes.
    chmod(runtime.c_str(), before.st_mode & 07777);
}

}  // namespace
