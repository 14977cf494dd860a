/*
 * Runs the dialog that imports goods items from an .xls workbook. The user gives a file path and a
 * worksheet name, and the start button hands both to Goods::importWorkbook, then reloads the
 * catalogue and closes. Each time the dialog is shown, the path is cleared and the sheet name is
 * reset to the default. The file chooser can be replaced through setOpenDialog. The two links open
 * the program folder or a help document, and the second tool button opens another window through
 * Registry.
 */
#include "points/daoru1.h"

#include "app/dm1frm.h"
#include "app/registry.h"
#include "platform/formkeys.h"
#include "platform/formwidgets.h"
#include "platform/msgbox.h"
#include "platform/programfolder.h"
#include "platform/shellopen.h"
#include "platform/textutil.h"
#include "points/goodscatalogue.h"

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
// The chooser set through setOpenDialog; while it is empty, SpeedButton1Click falls back to
// realOpenDialog.
Tdaoru1::OpenDialog g_openDialog;

// No directory is passed, so the dialog starts in its default folder; an empty result means the
// user cancelled.
QString realOpenDialog(QWidget *parent, const QString &title, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, title, QString(), filter);
}

QLabel *linkLabel(QWidget *parent, const char *name, const QString &text)
{
    // The caption is HTML-escaped before it goes inside the anchor, so characters such as < show
    // as typed; the href is only a placeholder, and clicks arrive through linkActivated.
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

// The chooser is one file-level value, so replacing it affects every Tdaoru1; an empty function
// brings back the file dialog.
void Tdaoru1::setOpenDialog(OpenDialog dialog) { g_openDialog = std::move(dialog); }

Tdaoru1::Tdaoru1(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("daoru1"));
    setWindowTitle(QStringLiteral("批量导入商品档案"));

    auto *about = new QGroupBox(QStringLiteral("说明"), this);
    auto *aboutText = new QLabel(QStringLiteral("  1、可以从EXCEL文件中批量导入商品档案。\n"
                                                "  2、EXCEL文件的格式请严格按照软件安装目录下的“商品档案.xls”文件的格式编辑，\n"
                                                "否则格式不正确，无法导入。"),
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

    // Enter moves from the path to the sheet name and from the sheet name to the start button, and
    // Enter on the start button clicks it.
    auto *keys = new FormKeys(this);
    keys->link(Edit2, Edit1);
    keys->link(Edit1, BitBtn1);
    keys->clickOnEnter(BitBtn1);
    connect(SpeedButton1, &QToolButton::clicked, this, &Tdaoru1::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &Tdaoru1::SpeedButton2Click);
    connect(Label4, &QLabel::linkActivated, this, &Tdaoru1::Label4Click);
    connect(Label3, &QLabel::linkActivated, this, &Tdaoru1::Label3Click);
    connect(BitBtn1, &QPushButton::clicked, this, &Tdaoru1::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tdaoru1::BitBtn2Click);
}

void Tdaoru1::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

// Runs on every show, not only the first, so a reopened dialog never keeps the path of an earlier
// import.
void Tdaoru1::FormShow()
{
    Edit2->clear();
    Edit2->setFocus();
    Edit1->setText(Goods::defaultSheetName());
}

void Tdaoru1::SpeedButton1Click()
{
    // An empty result, such as a cancelled choice, leaves the path as it was.
    const OpenDialog dialog = g_openDialog ? g_openDialog : OpenDialog(realOpenDialog);
    const QString file = dialog(this, QStringLiteral("请选择相应的Excel文件"), QStringLiteral("Excel表格(*.xls)"));
    if (!file.isEmpty())
        Edit2->setText(file);
}

void Tdaoru1::SpeedButton2Click() { Registry::open(QStringLiteral("Tgongzuobiao")); }

void Tdaoru1::Label4Click() { Shell::open(ProgramFolder::path()); }

void Tdaoru1::Label3Click()
{
    const QString document = ProgramFolder::file(QStringLiteral("转换表格为2003格式.DOC"));
    // The box also appears when the file exists but the shell cannot open it; it tells the user to
    // save the workbook in the older .xls format instead.
    if (!QFileInfo::exists(document) || !Shell::open(document))
        Msg::box(this, QStringLiteral("提示"),
                 QStringLiteral("无法打开说明文档“转换表格为2003格式.DOC”！请在EXCEL中用“另存为”把表格保存为"
                                "“Excel 97-2003 工作簿(*.xls)”格式后再导入。"),
                 Msg::Icon::Information);
}

void Tdaoru1::BitBtn1Click()
{
    // Both fields are trimmed in place first, so a field of blanks alone counts as empty, and the
    // trimmed text is what the import receives.
    Edit1->setText(Text::trim(Edit1->text()));
    Edit2->setText(Text::trim(Edit2->text()));
    if (Edit2->text().isEmpty()) {
        Msg::box(this, QStringLiteral("警告"), QStringLiteral("请正确选择相关EXCEL文件的路径！"), Msg::Icon::Warning);
        Edit2->setFocus();
        return;
    }
    // An empty sheet name falls back to the default rather than being refused, and the field then
    // shows the name used.
    if (Edit1->text().isEmpty())
        Edit1->setText(Goods::defaultSheetName());
    QString error;
    // A failed import keeps the dialog open with its fields, so the user can correct the path or
    // sheet and try again.
    if (!Goods::importWorkbook(Edit2->text(), Edit1->text(), &error)) {
        Msg::box(this, QStringLiteral("错误"), error, Msg::Icon::Error);
        return;
    }
    Msg::autoCloseInfo(this, QStringLiteral("提示"), QStringLiteral("从EXCEL批量导入商品档案成功!"));
    // The import has already succeeded by now, so a failed catalogue reload is shown but the
    // dialog still closes.
    if (!Goods::refreshCatalogue(&error))
        Msg::box(this, QStringLiteral("错误"), error, Msg::Icon::Error);
    close();
}

void Tdaoru1::BitBtn2Click() { close(); }
