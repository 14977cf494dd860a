#pragma once
// The receipt settings window: shop name, scrolling text, background picture,
// receipt footer and every receipt setting, with the test receipts.
#include <QDialog>
#include <QStringList>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// What the shop settings windows share.
namespace ShopSettings {
// A captioned group of radio buttons chosen by index; the buttons are named
// <group>_<index>.
QGroupBox *choiceGroup(QWidget *parent, const QString &name, const QString &caption, const QStringList &items,
                       int columns = 1);
int choiceIndex(const QGroupBox *group);  // -1 when none is chosen
void setChoice(QGroupBox *group, int index);

// The file dialog of the picture buttons (no filter); empty when cancelled.
QString askForPicture(QWidget *parent);

// Replaces the one row of 票尾. Call inside a transaction; throws DbError.
void replaceReceiptFooter(const QString &footer);
}  // namespace ShopSettings

class ReceiptSettingsWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ReceiptSettingsWindow(QWidget *parent = nullptr);

    void FormShow();
    void BitBtn1Click();  // 保存
    void BitBtn2Click();  // 退出
    void BitBtn3Click();  // 小票打印测试
    void Button1Click();  // browse for the background picture
    // Stores 背景 = Edit4 at once and shows the picture in the main window.
    void ApplyBackground();

    // The picture dialog (tests answer it themselves).
    std::function<QString(QWidget *)> OpenDialog2 = ShopSettings::askForPicture;

    QLineEdit *Edit1 = nullptr;       // 店铺名称
    QPlainTextEdit *Memo1 = nullptr;  // 滚动字幕
    QLineEdit *Edit4 = nullptr;       // 背景图片
    QPushButton *Button1 = nullptr;
    QGroupBox *RadioGroup3 = nullptr;  // receipt after sale and return
    QGroupBox *RadioGroup4 = nullptr;  // receipt after exchange
    QGroupBox *RadioGroup1 = nullptr;  // paper width
    QGroupBox *RadioGroup5 = nullptr;  // left margin
    QPlainTextEdit *Memo2 = nullptr;   // receipt footer
    QGroupBox *RadioGroup2 = nullptr;  // preview
    QLineEdit *Edit2 = nullptr;        // copies
    QCheckBox *CheckBox2 = nullptr;    // log-in hint
    QCheckBox *CheckBox3 = nullptr;    // backup hint on exit
    QPlainTextEdit *Memo3 = nullptr;   // help text
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;
    QPushButton *BitBtn3 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool writeSettings();
    bool m_shown = false;
};
