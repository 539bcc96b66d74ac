// The user agreement of login state 1, once per account name and run, and the step of state 4
// that hands on to the queue or the character select. Main thread only.
#pragma once

#include <cstdint>

// The agreement screen's keys for the region: agree, reject, back, the reject dialog, the text.
struct AgreementKeys {
    const char* agree;
    const char* reject;
    const char* back;
    const char* rejectDialog;
    const char* text;
};
const AgreementKeys& agreementKeys();

// Whether the agreement was accepted in this run for exactly this name.
bool agreementAcceptedFor(const char* accountName);
void agreementAccept(const char* accountName);
// Forgets the acceptance (the developer command that clears the signatures).
void agreementClear();

void agreementScreen();  // states 1 and 2, every frame
void ndaStep();          // state 4
void agreementResetForTests();
