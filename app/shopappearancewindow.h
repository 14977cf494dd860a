#pragma once
// The appearance window: shop name, background picture, scrolling text and
// the colours of the main window.
#include <QColor>
#include <QDialog>
#include <functional>
#include <optional>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;

class ShopAppearanceWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ShopAppearanceWindow(QWidget *parent = nullptr);

    void FormShow();
    void BitBtn1Click();       // 确定
    void BitBtn2Click();       // 退出
    void SpeedButton1Click();  // picture
    void SpeedButton2Click();  // tool-bar colour
    void SpeedButton3Click();  // middle-text colour

    // The file and colour dialogs (tests answer them themselves).
    std::function<QString(QWidget *)> pictureDialog;
    std::function<std::optional<QColor>(QWidget *, const QColor &)> colourDialog;

    QLineEdit *Edit5 = nullptr;  // 店铺名称
    QLineEdit *Edit1 = nullptr;  // 背景图片
    QLineEdit *Edit2 = nullptr;  // tool-bar colour
    QLineEdit *Edit3 = nullptr;  // middle-text colour
    QLineEdit *Edit4 = nullptr;  // 滚动字幕
    QGroupBox *RadioGroup1 = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QToolButton *SpeedButton2 = nullptr;
    QToolButton *SpeedButton3 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void pickColour(QLineEdit *edit);
};
