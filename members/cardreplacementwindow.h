#pragma once
// Card replacement: a lost card's member moves to a new card number with
// points and history; the old number is refused from then on.
#include <QDialog>

#include "members/lookuppanel.h"

class QLineEdit;
class QPushButton;
class QToolButton;

class CardReplacementWindow : public QDialog
{
    Q_OBJECT
public:
    explicit CardReplacementWindow(QWidget *parent = nullptr);
    ~CardReplacementWindow() override;

    MemberLookupPanel *panel() const { return m_panel; }

    QLineEdit *newCardEdit = nullptr;
    QPushButton *okButton = nullptr;
    QToolButton *exitButton = nullptr;

public slots:
    void reset();
    void replaceCard();
    void focusOkButton();
    void quit();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void refuse(const QString &text, QWidget *focus);

    MemberLookupPanel *m_panel = nullptr;
};

extern CardReplacementWindow *cardReplacementWindow;
