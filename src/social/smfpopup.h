// The rich-text pop-up: formatted texts queued and shown one at a time, tabbed texts in
// window 78 with a tab per section, others in an OK dialog.
#pragma once

#include <string>
#include <vector>

inline constexpr int kSmfPopupWindow = 78;
// Texts come from the servers: past this many waiting, more are dropped, not kept.
inline constexpr int kSmfPopupQueueMax = 32;

struct SmfPopupSection {
    std::string name;
    std::string content;
};

// False when the text was already queued or the queue is full.
bool smfPopupQueue(const char* text);
void smfPopupShowNext();
void smfPopupDone();
void smfPopupClear();
int smfPopupWindow();
// The window's OK: closes window 78 and shows the next text.
void smfPopupOk();

bool smfPopupIsTabbed(const char* text);
std::vector<SmfPopupSection> smfPopupSections(const char* text);
const std::vector<std::string>& smfPopupQueued();
const std::vector<SmfPopupSection>& smfPopupShownSections();
int smfPopupSelectedTab();
// What window 78 shows: the selected section's text and the tabs.
struct UITabControl;
const char* smfPopupShownText();
const UITabControl* smfPopupTabs();
void smfPopupDrawResetForTests();
void smfPopupSelectTab(int tab);
