#pragma once
// The goods import window: picks an .xls workbook and a worksheet and adds
// every goods row of it to the catalogue.
#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class Tdaoru1 : public QDialog
{
    Q_OBJECT
public:
    explicit Tdaoru1(QWidget *parent = nullptr);

    void FormShow();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void Label4Click();
    void Label3Click();
    void BitBtn1Click();  // 开始导入
    void BitBtn2Click();  // 退出

    // The open dialog (title, filter) → the chosen file, empty when
    // cancelled. Tests replace it; an empty function restores the real one.
    using OpenDialog = std::function<QString(QWidget *parent, const QString &title, const QString &filter)>;
    static void setOpenDialog(OpenDialog dialog);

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
};
