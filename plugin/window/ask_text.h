// The text entry dialog: a small fixed-size modal window with one labelled text field and the
// buttons "OK" and "Cancel".
#pragma once

#include <cstdint>

#include "plugin/abi/kxtools3.h"

// One per call of AskText, in the call's own frame.
struct TextDialog {
    WObjHandle window;
    WPaneHandle pane;       // fills the window and holds both components
    ICompHandle buttons;    // button 0 "OK", button 1 "Cancel"
    ICompHandle textField;  // the one-line field
    char* buffer;           // the caller's: shown first, the text taken back into it; not owned
    std::int32_t size;      // the buffer's size, terminator included
    std::int32_t result;    // 1 once the text has been accepted
};

// AskText's answer when its dialog could not be built; the buffer is then unchanged.
constexpr std::int32_t kAskTextFailed = -1;

// Shows the dialog with buffer's text and runs its input until it closes. 1: accepted (buffer holds
// the text); 0: cancelled or closed by other means; kAskTextFailed. Title and label may be null.
std::int32_t AskText(const char* title, const char* label, char* buffer, std::int32_t size);

// The dialog pane's component event function: data is the TextDialog. Answers 1.
std::int32_t HOST_CALL AskTextEvent(void* data, ICompHandle component, void* unused, const std::int32_t* value);
