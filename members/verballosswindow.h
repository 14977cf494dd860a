#pragma once
// Verbal loss reports: blocks a lost card at once (the sale, return and
// exchange then refuse it), or lifts the block again.
#include <QDialog>

#include "members/lookuppanel.h"

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QToolButton;

class VerbalLossWindow : public QDialog
{
    Q_OBJECT
public:
    explicit VerbalLossWindow(QWidget *parent = nullptr);
    ~VerbalLossWindow() override;

    MemberLookupPanel *panel() const { return m_panel; }
    // The choice: 0 "口头挂失", 1 "取消口头挂失".
    int itemIndex() const;
    void setItemIndex(int index);

    QGroupBox *choiceGroup = nullptr;
    QPushButton *okButton = nullptr;
    QToolButton *exitButton = nullptr;

public slots:
    void reset();
    void apply();
    void quit();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void refuse(const QString &text);

    MemberLookupPanel *m_panel = nullptr;
    QButtonGroup *m_choice = nullptr;
};

extern VerbalLossWindow *verbalLossWindow;
