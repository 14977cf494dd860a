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

    void loadSettings();
    void save();
    void closeWindow();
    void printTestReceipt();
    void choosePicture();
    // Stores 背景 = pictureEdit at once and shows the picture in the main window.
    void applyBackground();

    // The picture dialog (tests answer it themselves).
    std::function<QString(QWidget *)> pictureDialog = ShopSettings::askForPicture;

    QLineEdit *shopNameEdit = nullptr;
    QPlainTextEdit *advertEdit = nullptr;
    QLineEdit *pictureEdit = nullptr;
    QPushButton *pictureButton = nullptr;
    QGroupBox *salePrintGroup = nullptr;  // receipt after sale and return
    QGroupBox *exchangePrintGroup = nullptr;
    QGroupBox *paperWidthGroup = nullptr;
    QGroupBox *leftMarginGroup = nullptr;
    QPlainTextEdit *footerEdit = nullptr;
    QGroupBox *previewGroup = nullptr;
    QLineEdit *copiesEdit = nullptr;
    QCheckBox *loginHintBox = nullptr;
    QCheckBox *backupHintBox = nullptr;
    QPlainTextEdit *helpText = nullptr;
    QPushButton *saveButton = nullptr;
    QPushButton *exitButton = nullptr;
    QPushButton *testPrintButton = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool writeSettings();
    bool m_shown = false;
};
