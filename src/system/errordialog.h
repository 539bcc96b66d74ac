// The error dialog for developers and the alert box for players: modal boxes shown on the
// desktop through the presenter the application installs, and printed where there is none.
#pragma once

inline constexpr const char kErrorDialogDefaultCaption[] = "Program Error";
inline constexpr const char kAlertPlainCaption[] = "Alert";   // the plain box of the wrapper
inline constexpr const char kErrorDialogCopyText[] = "Copy to Clipboard";
inline constexpr int kErrorDialogCaptionMax = 1023;
inline constexpr int kErrorDialogMessageMax = 4095;

// Button ids of every modal box, numbered as the system's own.
inline constexpr int kDialogIdOk = 1;
inline constexpr int kDialogIdCancel = 2;
inline constexpr int kErrorDialogIdCopy = 12;

// A rectangle in pixels of the dialog's client area.
struct DialogRect {
    int x, y, width, height;
};

// Where the error dialog and its controls stand once it has grown with its message. The
// dialog's x and y are its offset from the centred place (it moves left as it widens).
struct ErrorDialogLayout {
    DialogRect dialog;
    DialogRect message;
    DialogRect responsible;     // hidden (and the message in its place) without a line
    DialogRect okButton;
    DialogRect copyButton;
    bool responsibleShown;
    int extraWidth;             // 0 to 300
    int extraHeight;            // 0 to 200
};
inline constexpr int kErrorDialogGrowWidthMax = 300;
inline constexpr int kErrorDialogGrowHeightMax = 200;

// The layout for a message: pure, it depends on nothing but the text and whether a
// responsible line is shown.
ErrorDialogLayout errorDialogLayout(const char* message, bool hasResponsible);

// The desktop. The utilities library cannot open windows itself: the application installs a
// presenter at start-up, and until it does (tests, tools, headless runs) boxes are printed.
enum class DialogIcon { None, Information, Warning, Error, Question };

struct DialogButton {
    int id;
    const char* text;
    bool returnKey;   // Enter presses it
    bool escapeKey;   // Escape presses it
};

struct DialogBoxRequest {
    const char* caption;
    const char* text;                   // the message
    const char* headline;               // the responsible line above it, or null
    bool headlineHighlighted;           // drawn in red on the dialog face
    DialogIcon icon;
    const DialogButton* buttons;
    int buttonCount;
    const ErrorDialogLayout* layout;    // the error dialog's controls, or null
};

struct DialogPresenter {
    // Shows the box modally: true with *pressed the button's id (-1 when the box was closed
    // without one); false when no box could be shown.
    bool (*showBox)(const DialogBoxRequest* request, int* pressed);
    // Puts the text on the clipboard; false when it could not.
    bool (*copyToClipboard)(const char* text);
};
// The record must stay valid while installed; null removes it.
void dialogSetPresenter(const DialogPresenter* presenter);
// Shows a box through the presenter; false when there is none or it could not show one.
bool dialogShowBox(const DialogBoxRequest* request, int* pressed);

// Whether Shift is held now; the input layer installs it (unset: never held).
void dialogSetShiftHeldHook(bool (*shiftHeld)());
bool dialogShiftHeld();

// Shows the error dialog (caption null: "Program Error") with an optional responsible line,
// highlighted in red on request, and blocks until it is closed. In no-GUI mode the text is
// printed on stderr and the process aborts; with Shift held, or at verbose level 2, nothing
// is shown.
void errorDialog(const char* caption, const char* message, const char* responsible, bool highlight);
// Shows the message in the error dialog with the default caption and no responsible line.
// In no-GUI mode it is printed on stderr and the process aborts; with Shift held it goes to
// the console.
void msgAlert(const char* message);
