/*
 * Builders and small adjustments for common controls: named line edits and buttons, a combo box
 * that signals before each drop-down, a minimum width from sample text, and Qt's own file dialog
 * fitted to the screen.
 */
#include "platform/formwidgets.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScreen>
#include <QTreeView>
#include <QLineEdit>
#include <QPushButton>

void DropDownCombo::showPopup()
{
    // Emitted before the list opens, so a handler connected to dropDown can refill the entries
    // that the popup then shows.
    emit dropDown();
    QComboBox::showPopup();
}

namespace Form {
QLineEdit *edit(QWidget *parent, const QString &name, bool readOnly)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    return e;
}

void showText(QLineEdit *box, const QString &text)
{
    if (box && box->text() != text)
        box->setText(text);
}

QPushButton *button(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

void fitText(QWidget *input, const QString &sample)
{
    // The frame, margins and any button of the input come on top of the text.
    const int chrome = qMax(input->minimumSizeHint().width(), 12);
    // Example: a sample 150 pixels wide on an input whose size hint is 30 wide gives a minimum of
    // 180; a larger minimum already set is kept.
    input->setMinimumWidth(qMax(input->minimumWidth(), input->fontMetrics().horizontalAdvance(sample) + chrome));
}

void sizeFileDialog(QFileDialog *dialog)
{
    // Qt's own dialog is needed for the column settings below, which look for its treeView child.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setViewMode(QFileDialog::Detail);
    dialog->setSizeGripEnabled(true);
    QSize size(860, 520);
    // A screen with 800 by 560 available gives 760 by 500; a larger one leaves 860 by 520 as it
    // is.
    if (const QScreen *s = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(s->availableGeometry().size() - QSize(40, 60));
    dialog->resize(size);
    // Qt's own dialog: the file list gives the name column the room left
    // after the others have what their texts need.
    if (auto *list = dialog->findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *h = list->header();
        h->setStretchLastSection(false);
        h->setSectionResizeMode(QHeaderView::ResizeToContents);
        h->setSectionResizeMode(0, QHeaderView::Stretch);
    }
}

QHBoxLayout *centredRow(std::initializer_list<QWidget *> widgets)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QWidget *w : widgets)
        row->addWidget(w);
    row->addStretch();
    return row;
}
}  // namespace Form
