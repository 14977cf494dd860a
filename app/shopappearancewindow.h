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

    void loadSettings();
    void save();
    void closeWindow();
    void choosePicture();
    void chooseToolBarColour();
    void chooseCentreColour();

    // The file and colour dialogs (tests answer them themselves).
    std::function<QString(QWidget *)> pictureDialog;
    std::function<std::optional<QColor>(QWidget *, const QColor &)> colourDialog;

    QLineEdit *shopNameEdit = nullptr;
    QLineEdit *pictureEdit = nullptr;
    QLineEdit *toolBarColourEdit = nullptr;
    QLineEdit *centreColourEdit = nullptr;
    QLineEdit *advertEdit = nullptr;
    QGroupBox *showCentreGroup = nullptr;
    QToolButton *pictureButton = nullptr;
    QToolButton *toolBarColourButton = nullptr;
    QToolButton *centreColourButton = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *exitButton = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void pickColour(QLineEdit *edit);
};
