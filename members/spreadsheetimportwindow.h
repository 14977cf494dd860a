#pragma once
// The spreadsheet import window shared by the member and the goods import:
// notes, the links to the template folder and to the conversion document,
// the workbook path and worksheet name, and the import button.
#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class SpreadsheetImportWindow : public QDialog
{
    Q_OBJECT
public:
    // The import itself: path and sheet name in, the number of rows
    // imported out, or no value with the error text. A "%1" in the success
    // text becomes that number.
    using Import = std::function<std::optional<int>(const QString &path, const QString &sheet, QString *error)>;

    SpreadsheetImportWindow(const QString &objectName, const QString &caption, const QString &notes,
                            const QString &successText, Import import, QWidget *parent = nullptr);

    void FormShow();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void Label4Click();
    void Label3Click();
    void BitBtn1Click();  // 开始导入
    void BitBtn2Click();  // 退出

    // Runs after a successful import, before the window closes.
    std::function<void()> afterImport;

    // The open dialog (title, filter) → the chosen file, empty when
    // cancelled. Tests replace it; an empty function restores the real one.
    using OpenDialog = std::function<QString(QWidget *parent, const QString &title, const QString &filter)>;
    static void setOpenDialog(OpenDialog dialog);
    static QString defaultSheetName();

    QLineEdit *Edit2 = nullptr;  // 文件路径
    QLineEdit *Edit1 = nullptr;  // 工作表名称
    QToolButton *SpeedButton1 = nullptr;
    QToolButton *SpeedButton2 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label3 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    QString m_successText;
    Import m_import;
};
