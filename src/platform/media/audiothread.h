// Scheduling of the audio thread: the real-time class when the system grants it.
#pragma once

// Puts the calling thread in the first-in-first-out real-time class at its lowest priority.
// 0 on success, else the error number (EPERM for an unprivileged user: it stays as it was).
int audioThreadRaisePriority();
