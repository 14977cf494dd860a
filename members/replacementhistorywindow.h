#pragma once
// The card-replacement history: lists the replacements by date or by part of
// a number or name, exports the list, and lets the administrator delete a
// replacement record so that its old card number can be used again.
#include "members/verballosshistorywindow.h"

class QAction;
class QLabel;
class QMenu;

class ReplacementHistoryWindow : public LossHistoryWindow
{
    Q_OBJECT
public:
    explicit ReplacementHistoryWindow(QWidget *parent = nullptr);
    ~ReplacementHistoryWindow() override;

    QLabel *Label12 = nullptr;  // "删除挂失/换卡记录、重新启用旧卡号"
    QMenu *PopupMenu1 = nullptr;
    QAction *N1 = nullptr;      // "删除该条记录、重新启用旧卡号"

public slots:
    void N1Click();
    void Label12Click();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
};

extern ReplacementHistoryWindow *guashilishi;
