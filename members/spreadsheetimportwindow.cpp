/*
 * A reusable import dialog: the caller supplies the captions, notes, success text and the import
 * function, and the dialog collects a workbook path and worksheet name and calls that function.
 * The open-file dialog goes through a replaceable function kept at file level; while it is empty
 * the Qt file dialog is used. Each time the window is shown the path is cleared and the sheet name
 * reset to "sheet1". On success a message is shown, afterImport runs and the window closes; on
 * failure it stays open with its entries.
 */
#include "members/spreadsheetimportwindow.h"

#include "platform/navigator.h"
#include "platform/formkeys.h"
#include "platform/formwidgets.h"
#include "platform/msgbox.h"
#include "platform/programfolder.h"
#include "platform/shellopen.h"
#include "platform/textutil.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Shared by every instance and empty until setOpenDialog sets it.
SpreadsheetImportWindow::OpenDialog g_openDialog;

QString realOpenDialog(QWidget *parent, const QString &title, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, title, QString(), filter);
}

QLabel *linkLabel(QWidget *parent, const char *name, const QString &text)
{
    // The text is escaped before going into the anchor, so characters such as < or & show
    // literally; the "#" target is never opened, the click only emits linkActivated.
    auto *l = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    return l;
}

QToolButton *speedButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}
}  // namespace

void SpreadsheetImportWindow::setOpenDialog(OpenDialog dialog) { g_openDialog = std::move(dialog); }

QString SpreadsheetImportWindow::defaultSheetName() { return QStringLiteral("sheet1"); }

SpreadsheetImportWindow::SpreadsheetImportWindow(const QString &objectName, const QString &caption,
                                                 const QString &notes, const QString &successText, Import import,
                                                 QWidget *parent)
    : QDialog(parent), m_successText(successText), m_import(std::move(import))
{
    setObjectName(objectName);
    setWindowTitle(caption);

    auto *about = new QGroupBox(QStringLiteral("说明"), this);
    auto *aboutText = new QLabel(notes,
                                 about);
    Label4 = linkLabel(about, "Label4", QStringLiteral("打开表格格式文件所在目录"));
    Label3 = linkLabel(about, "Label3", QStringLiteral("如何导入用EXCEL2007(2010)等编辑的表格?"));
    auto *aboutLayout = new QVBoxLayout(about);
    aboutLayout->addWidget(aboutText);
    aboutLayout->addWidget(Label4);
    aboutLayout->addWidget(Label3);

    auto *choose = new QGroupBox(QStringLiteral("选择EXCEL文件"), this);
    Edit2 = Form::edit(choose, QStringLiteral("Edit2"));
    Edit1 = Form::edit(choose, QStringLiteral("Edit1"));
    SpeedButton1 = speedButton(choose, "SpeedButton1", QStringLiteral("选择EXCEL表格"));
    SpeedButton2 = speedButton(choose, "SpeedButton2", QStringLiteral("什么是工作表名？"));
    auto *grid = new QGridLayout(choose);
    grid->addWidget(new QLabel(QStringLiteral("文件路径"), choose), 0, 0);
    grid->addWidget(Edit2, 0, 1);
    grid->addWidget(SpeedButton1, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("工作表名称"), choose), 1, 0);
    grid->addWidget(Edit1, 1, 1);
    grid->addWidget(SpeedButton2, 1, 2);

    BitBtn1 = Form::button(this, QStringLiteral("BitBtn1"), QStringLiteral("开始导入"));
    BitBtn2 = Form::button(this, QStringLiteral("BitBtn2"), QStringLiteral("退出"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(about);
    layout->addWidget(choose);
    layout->addLayout(Form::centredRow({BitBtn1, BitBtn2}));

    auto *keys = new FormKeys(this);
    keys->link(Edit2, Edit1);
    keys->link(Edit1, BitBtn1);
    connect(SpeedButton1, &QToolButton::clicked, this, &SpreadsheetImportWindow::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &SpreadsheetImportWindow::SpeedButton2Click);
    // linkActivated carries the link target, which the argument-less slots simply drop.
    connect(Label4, &QLabel::linkActivated, this, &SpreadsheetImportWindow::Label4Click);
    connect(Label3, &QLabel::linkActivated, this, &SpreadsheetImportWindow::Label3Click);
    connect(BitBtn1, &QPushButton::clicked, this, &SpreadsheetImportWindow::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &SpreadsheetImportWindow::BitBtn2Click);
}

// Runs FormShow on every show, so reopening the window starts with an empty path.
void SpreadsheetImportWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void SpreadsheetImportWindow::FormShow()
{
    Edit2->clear();
    Edit2->setFocus();
    Edit1->setText(defaultSheetName());
}

void SpreadsheetImportWindow::SpeedButton1Click()
{
    // An empty function falls back to the Qt dialog; an empty result (cancel) keeps the path
    // already typed.
    const OpenDialog dialog = g_openDialog ? g_openDialog : OpenDialog(realOpenDialog);
    // Only the older .xls format is offered; Label3 explains converting newer workbooks.
    const QString file = dialog(this, QStringLiteral("请选择相应的Excel文件"), QStringLiteral("Excel表格(*.xls)"));
    if (!file.isEmpty())
        Edit2->setText(file);
}

void SpreadsheetImportWindow::SpeedButton2Click() { Navigator::openWindow(QStringLiteral("SheetNameHelpWindow")); }

void SpreadsheetImportWindow::Label4Click() { Shell::open(ProgramFolder::path()); }

void SpreadsheetImportWindow::Label3Click()
{
    const QString document = ProgramFolder::file(QStringLiteral("转换表格为2003格式.DOC"));
    // A missing document shows the message without trying to open it; the same message appears
    // when opening fails.
    if (!QFileInfo::exists(document) || !Shell::open(document))
        Msg::box(this, QStringLiteral("提示"),
                 QStringLiteral("无法打开说明文档“转换表格为2003格式.DOC”！请在EXCEL中用“另存为”把表格保存为"
                                "“Excel 97-2003 工作簿(*.xls)”格式后再导入。"),
                 Msg::Icon::Information);
}

void SpreadsheetImportWindow::BitBtn1Click()
{
    // The trimmed values are written back, so the import and the user see the same text.
    Edit1->setText(Text::trim(Edit1->text()));
    Edit2->setText(Text::trim(Edit2->text()));
    if (Edit2->text().isEmpty()) {
        Msg::box(this, QStringLiteral("警告"), QStringLiteral("请正确选择相关EXCEL文件的路径！"), Msg::Icon::Warning);
        Edit2->setFocus();
        return;
    }
    // An emptied sheet name falls back to "sheet1" instead of being refused.
    if (Edit1->text().isEmpty())
        Edit1->setText(defaultSheetName());
    QString error;
    // No value means failure: the error text, or a general one when it is empty, is shown and the
    // window stays open.
    const std::optional<int> imported = m_import(Edit2->text(), Edit1->text(), &error);
    if (!imported) {
        Msg::box(this, QStringLiteral("错误"), error.isEmpty() ? QStringLiteral("导入失败！") : error, Msg::Icon::Error);
        return;
    }
    // With a success text of "导入%1条" and 12 rows this shows "导入12条"; a text without "%1" is shown
    // as it is.
    Msg::autoCloseInfo(this, QStringLiteral("提示"),
                       m_successText.contains(QLatin1String("%1")) ? m_successText.arg(*imported) : m_successText);
    // Runs while the window still exists, before close.
    if (afterImport)
        afterImport();
    close();
}

void SpreadsheetImportWindow::BitBtn2Click() { close(); }
