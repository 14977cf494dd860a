#pragma once
// The message text dialog: the operator types the text of a hand-written message.
#include <QDialog>
#include <optional>

class QPlainTextEdit;
class QPushButton;

class SmsTextWindow : public QDialog
{
    Q_OBJECT
public:
    explicit SmsTextWindow(QWidget *parent = nullptr);
    ~SmsTextWindow() override;

    void confirm();

    QPlainTextEdit *textEdit = nullptr;
    QPushButton *okButton = nullptr;
    bool confirmed = false;

protected:
    void showEvent(QShowEvent *e) override;
};

extern SmsTextWindow *smsTextWindow;

namespace SmsText {
// The caller's side of the dialog: empties the text, shows the dialog and
// returns the trimmed text when "确定" was pressed on a text that is not blank.
std::optional<QString> ask();
}  // namespace SmsText
