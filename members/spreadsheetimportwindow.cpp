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
SpreadsheetImportWindow::OpenDialog g_openDialog;

QString realOpenDialog(QWidget *parent, const QString &title, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, title, QString(), filter);
}

QLabel *linkLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    return l;
}

QToolButton *toolButton(QWidget *parent, const char *name, const QString &text)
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
    templateFolderLink = linkLabel(about, "templateFolderLink", QStringLiteral("打开表格格式文件所在目录"));
    conversionHelpLink = linkLabel(about, "conversionHelpLink", QStringLiteral("如何导入用EXCEL2007(2010)等编辑的表格?"));
    auto *aboutLayout = new QVBoxLayout(about);
    aboutLayout->addWidget(aboutText);
    aboutLayout->addWidget(templateFolderLink);
    aboutLayout->addWidget(conversionHelpLink);

    auto *choose = new QGroupBox(QStringLiteral("选择EXCEL文件"), this);
    pathEdit = Form::edit(choose, QStringLiteral("pathEdit"));
    sheetEdit = Form::edit(choose, QStringLiteral("sheetEdit"));
    chooseFileButton = toolButton(choose, "chooseFileButton", QStringLiteral("选择EXCEL表格"));
    sheetHelpButton = toolButton(choose, "sheetHelpButton", QStringLiteral("什么是工作表名？"));
    auto *grid = new QGridLayout(choose);
    grid->addWidget(new QLabel(QStringLiteral("文件路径"), choose), 0, 0);
    grid->addWidget(pathEdit, 0, 1);
    grid->addWidget(chooseFileButton, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("工作表名称"), choose), 1, 0);
    grid->addWidget(sheetEdit, 1, 1);
    grid->addWidget(sheetHelpButton, 1, 2);

    importButton = Form::button(this, QStringLiteral("importButton"), QStringLiteral("开始导入"));
    exitButton = Form::button(this, QStringLiteral("exitButton"), QStringLiteral("退出"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(about);
    layout->addWidget(choose);
    layout->addLayout(Form::centredRow({importButton, exitButton}));

    auto *keys = new FormKeys(this);
    keys->link(pathEdit, sheetEdit);
    keys->link(sheetEdit, importButton);
    connect(chooseFileButton, &QToolButton::clicked, this, &SpreadsheetImportWindow::chooseFile);
    connect(sheetHelpButton, &QToolButton::clicked, this, &SpreadsheetImportWindow::explainSheetName);
    connect(templateFolderLink, &QLabel::linkActivated, this, &SpreadsheetImportWindow::openTemplateFolder);
    connect(conversionHelpLink, &QLabel::linkActivated, this, &SpreadsheetImportWindow::openConversionHelp);
    connect(importButton, &QPushButton::clicked, this, &SpreadsheetImportWindow::startImport);
    connect(exitButton, &QPushButton::clicked, this, &SpreadsheetImportWindow::closeWindow);
}

void SpreadsheetImportWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    clearForm();
}

void SpreadsheetImportWindow::clearForm()
{
    pathEdit->clear();
    pathEdit->setFocus();
    sheetEdit->setText(defaultSheetName());
}

void SpreadsheetImportWindow::chooseFile()
{
    const OpenDialog dialog = g_openDialog ? g_openDialog : OpenDialog(realOpenDialog);
    const QString file = dialog(this, QStringLiteral("请选择相应的Excel文件"), QStringLiteral("Excel表格(*.xls)"));
    if (!file.isEmpty())
        pathEdit->setText(file);
}

void SpreadsheetImportWindow::explainSheetName() { Navigator::openWindow(QStringLiteral("SheetNameHelpWindow")); }

void SpreadsheetImportWindow::openTemplateFolder() { Shell::open(ProgramFolder::path()); }

void SpreadsheetImportWindow::openConversionHelp()
{
    const QString document = ProgramFolder::file(QStringLiteral("转换表格为2003格式.DOC"));
    if (!QFileInfo::exists(document) || !Shell::open(document))
        Msg::box(this, QStringLiteral("提示"),
                 QStringLiteral("无法打开说明文档“转换表格为2003格式.DOC”！请在EXCEL中用“另存为”把表格保存为"
                                "“Excel 97-2003 工作簿(*.xls)”格式后再导入。"),
                 Msg::Icon::Information);
}

void SpreadsheetImportWindow::startImport()
{
    sheetEdit->setText(Text::trim(sheetEdit->text()));
    pathEdit->setText(Text::trim(pathEdit->text()));
    if (pathEdit->text().isEmpty()) {
        Msg::box(this, QStringLiteral("警告"), QStringLiteral("请正确选择相关EXCEL文件的路径！"), Msg::Icon::Warning);
        pathEdit->setFocus();
        return;
    }
    if (sheetEdit->text().isEmpty())
        sheetEdit->setText(defaultSheetName());
    QString error;
    const std::optional<int> imported = m_import(pathEdit->text(), sheetEdit->text(), &error);
    if (!imported) {
        Msg::box(this, QStringLiteral("错误"), error.isEmpty() ? QStringLiteral("导入失败！") : error, Msg::Icon::Error);
        return;
    }
    Msg::autoCloseInfo(this, QStringLiteral("提示"),
                       m_successText.contains(QLatin1String("%1")) ? m_successText.arg(*imported) : m_successText);
    if (afterImport)
        afterImport();
    close();
}

void SpreadsheetImportWindow::closeWindow() { close(); }
