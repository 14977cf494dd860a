#pragma once
// Answers the modal dialogs of a hand-written message as an operator would,
// each only once it is really on screen (a timer that fires earlier, on a
// loaded machine, would answer a dialog that is not open yet).
#include <QString>

// The text dialog: types text, then "确定" (confirm) or the close box.
void answerTextDialog(const QString &text, bool confirm = true);
// The recipient chooser: "确定发送" with the ticks it opened with.
void sendFromChooserWhenShown();
