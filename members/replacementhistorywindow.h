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

    QLabel *deleteLink = nullptr;
    QMenu *gridMenu = nullptr;
    QAction *deleteAction = nullptr;

public slots:
    // Deletes the chosen replacement record (administrator only, asked three
    // times) so that its old card number can be used again.
    void deleteRecord();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
};

extern ReplacementHistoryWindow *replacementHistoryWindow;
