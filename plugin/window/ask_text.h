// The text entry dialog: a small fixed-size modal window with one labelled text field and the
// buttons "OK" and "Cancel".
#pragma once

#include <cstdint>

// AskText's answer when its dialog could not be built; the buffer is then unchanged.
constexpr std::int32_t kAskTextFailed = -1;

// Shows the dialog with buffer's text and runs its input until it closes. 1: accepted (buffer holds
// the text); 0: cancelled or closed by other means; kAskTextFailed. Title and label may be null.
std::int32_t AskText(const char* title, const char* label, char* buffer, std::int32_t size);
