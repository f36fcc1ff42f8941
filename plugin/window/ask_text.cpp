// The text entry dialog. Built inside a checkpoint like every construction, then run in a nested
// input loop of its own until its window closes.
#include "plugin/window/ask_text.h"

#include "plugin/abi/kxtools3.h"
#include "plugin/hierarchy/text_copy.h"

namespace {

// The dialog has one fixed size.
constexpr std::int32_t kDialogWidth = 394;
constexpr std::int32_t kDialogHeight = 76;
constexpr std::int32_t kButtonRegionWidth = 372;
constexpr std::int32_t kButtonRegionHeight = 64;
constexpr std::int32_t kButtonCount = 2;
constexpr std::int32_t kButtonOk = 0;
constexpr std::int32_t kButtonCancel = 1;
constexpr std::int32_t kButtonOkMode = 4;
constexpr std::int32_t kButtonCancelMode = 1;
constexpr CompBox kFieldPlace{8, 20, 248, 19, 0, 0};
constexpr std::int32_t kWindowClosed = -1;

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

// The field's text, cut to the caller's buffer.
void TakeFieldText(TextDialog* dialog) {
    const char* text = ICompText(dialog->textField);
    TextCopy(dialog->buffer, text != nullptr ? text : "", dialog->size);
}

// The dialog pane's component event function: data is the TextDialog. Answers 1.
std::int32_t HOST_CALL AskTextEvent(void* data, ICompHandle component, void*, const std::int32_t* value) {
    auto* dialog = static_cast<TextDialog*>(data);
    if (component == dialog->buttons) {
        // Both buttons take the text back; the result tells the caller whether to use it.
        dialog->result = *value == kButtonOk ? 1 : 0;
        TakeFieldText(dialog);
        WObjClose(dialog->window);
    } else if (component == dialog->textField) {
        // The field reports only when its text is committed, which accepts it.
        TakeFieldText(dialog);
        dialog->result = 1;
        WObjClose(dialog->window);
    }
    return 1;
}

}  // namespace

std::int32_t AskText(const char* title, const char* label, char* buffer, std::int32_t size) {
    TextDialog dialog{};
    CompBox box{};
    CKPT_BEGIN_OR_RETURN(kAskTextFailed);
    dialog.window = WObjCreate(&dialog);
    dialog.buffer = buffer;
    dialog.size = size;
    dialog.result = 0;
    CkptArm(CKPT_RELEASE(WObjDestroy), dialog.window, 0);
    WObjSetSize(dialog.window, kDialogWidth, kDialogHeight);
    if (title != nullptr) WObjSetTitle(dialog.window, title);
    WObjMinimumSize(dialog.window, kDialogWidth, kDialogHeight);
    WObjMaximumSize(dialog.window, kDialogWidth, kDialogHeight);

    dialog.pane = WPaneCreateComp();
    CkptArm(CKPT_RELEASE(WPaneDestroy), dialog.pane, 0);
    WPaneSetWindow(dialog.pane, dialog.window);
    WPaneAutoPosition(dialog.pane, 0, 0, 0, 0);
    WPaneDataSet(dialog.pane, &dialog);
    WPaneCompSetEventFunc(dialog.pane, AskTextEvent);

    dialog.buttons = WPaneCompAdd(dialog.pane, kCompButtonGroup);
    ICompContainerSetRegion(dialog.buttons, kButtonRegionWidth, kButtonRegionHeight);
    ICompDLGSetButtons(dialog.buttons, kButtonCount);
    ICompDLGSetItemLabel(dialog.buttons, kButtonOk, "OK");
    ICompDLGSetItemMode(dialog.buttons, kButtonOk, kButtonOkMode);
    ICompDLGSetItemLabel(dialog.buttons, kButtonCancel, "Cancel");
    ICompDLGSetItemMode(dialog.buttons, kButtonCancel, kButtonCancelMode);

    dialog.textField = WPaneCompAdd(dialog.pane, kCompTextField);
    if (label != nullptr) ICompSetLabel(dialog.textField, label);
    ICompIdealBox(dialog.textField, &box);  // its last two fields stay as the toolkit gives them
    box.x = kFieldPlace.x;
    box.y = kFieldPlace.y;
    box.width = kFieldPlace.width;
    box.height = kFieldPlace.height;
    ICompSetBox(dialog.textField, &box);
    ICompSetText(dialog.textField, buffer);
    WObjOpen(dialog.window);
    CkptEnd();

    while (WManGetInput(dialog.window, 1) != kWindowClosed) {}
    WObjDestroy(dialog.window);  // the pane and its components go with it
    return dialog.result;
}
