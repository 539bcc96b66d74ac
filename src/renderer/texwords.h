// The texture-words thread: compositions of text-on-texture layouts run on it in the
// background, one at a time, in the order they were queued. Started once early in engine
// start-up; it does nothing but run the calls queued to it.
#pragma once

// Starts the thread (once; later calls do nothing). False when it could not start.
bool texWordsInit();
bool texWordsThreadRunning();
// Any thread: queues call(arg) for the texture-words thread and counts it pending until it has
// run. False (nothing queued) while the thread is not running.
bool texWordsPost(void (*call)(void* arg), void* arg);
// The calls queued and not yet finished.
int texWordsPendingCount();
// The thread's id, 0 while it is not running.
unsigned texWordsThreadId();
// Tests: runs what is queued, then ends the thread.
void texWordsStopForTests();
