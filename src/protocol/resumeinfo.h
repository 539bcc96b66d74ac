// The auto-resume login: the account name and the password of the last login kept between runs
// in a file of the user alone, so that the login screen starts filled in. The password is only
// ever stored protected for the current user (net/userprotect.h); a file that still holds the
// older plain form is read once, rewritten protected and its old contents wiped.
#pragma once

// In the settings folder ($XDG_CONFIG_HOME/vtr), mode 0600.
inline constexpr char kResumeInfoFile[] = "resume_info.txt";
// Bound into the protected block: no other stored secret can stand in for it.
inline constexpr char kResumeInfoPurpose[] = "vtr resume login password";
inline constexpr int kResumeInfoWords = 10;

// Writes the file from the login fields: line 1 the account name in double quotes, line 2 the
// protected password in hexadecimal (empty when it cannot be protected). Nothing happens when
// the file cannot be written.
void resumeInfoSave();
// Empties the password field, then fills the login fields from the file: 1 when it held both
// lines, else 0 (a first line alone still sets the account name).
int resumeInfoLoad();
