/*
 * Builds and drives the compare-and-merge dialog. The top group sends a two-file comparison, the
 * lower group collects files to merge, and the bottom row names the output folder both use.
 * Requests go to the shared WorkbenchController. Its fileWritten signal appends each written file
 * to the right-hand list, and its progress signal moves the bar. Picking a written file and
 * pressing the load button reads its numbers into m_numbers and confirms the dialog, after which
 * getNumbers hands them out.
 */
#include "FileCompare.h"

#include <type_traits>

#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

#include "CompareOps.h"
#include "FileDialog.h"
#include "FormWidgets.h"
#include "OfficeReader.h"
#include "WorkbenchController.h"

using FormWidgets::make;

namespace {

// A widget at geometry whose children line up in a row or a column, without margins.
template <typename Layout>
QBoxLayout* lineUp(QWidget* parent, const char* name, const QRect& geometry)
{
    // The container widget is a child of parent, and constructing the layout on it installs the
    // layout there. With zero margins, the children fill the given geometry exactly.
    auto* layout = new Layout(make<QWidget>(parent, name, geometry));
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// The next widget of such a row.
template <typename W> W* add(QBoxLayout* row, const char* name, const QString& text = QString())
{
    auto* widget = make<W>(row->parentWidget(), name);
    // QListView has no setText, so this branch is discarded at compile time for it. For other
    // widgets, an empty text leaves their own default text in place.
    if constexpr (!std::is_same<W, QListView>::value) {
        if (!text.isEmpty())
            widget->setText(text);
    }
    row->addWidget(widget);
    return widget;
}

} // namespace

FileCompare::FileCompare(WorkbenchController& controller, QWidget* parent)
    : OptionDialog("FileCompareDialog", QStringLiteral("文件对比"), QSize(573, 490), parent),
      m_controller(controller)
{
    // The buttons and views are created in buildForm, so it must run before any of the connects
    // below dereference them.
    buildForm();
    connect(pushButton, &QPushButton::clicked, this, &FileCompare::onOpenFile1);
    connect(pushButton_2, &QPushButton::clicked, this, &FileCompare::onOpenFile2);
    connect(pushButton_3, &QPushButton::clicked, this, &FileCompare::onExport2File);
    connect(pushButton_4, &QPushButton::clicked, this, &FileCompare::onExport3File);
    connect(pushButton_5, &QPushButton::clicked, this, &FileCompare::onOpenFile3);
    connect(pushButton_6, &QPushButton::clicked, this, &FileCompare::onAddSrcNum);
    connect(pushButton_7, &QPushButton::clicked, this, &FileCompare::onAddFile);
    connect(pushButton_8, &QPushButton::clicked, this, &FileCompare::onDeleteFile);
    connect(pushButton_9, &QPushButton::clicked, this, &FileCompare::onZhengHe);
    progressBar->setValue(0);
    // The output field starts filled, so comparing or merging needs only the input paths.
    lineEdit_3->setText(defaultOutputFolder());
    // Both models are children of the dialog and are deleted with it. The views only display them.
    m_leftModel = new QStringListModel(this);
    m_rightModel = new QStringListModel(this);
    listView->setModel(m_leftModel);
    listView_2->setModel(m_rightModel);
    // Errors are the window's to show, as for its own requests.
    connect(&m_controller, &WorkbenchController::fileWritten, this, &FileCompare::reflash);
    // Progress updates come from the controller rather than from the request, so the bar also
    // moves for work the window itself queued.
    connect(&m_controller, &WorkbenchController::progress, this, &FileCompare::onProgress);
}

void FileCompare::buildForm()
{
    groupBox = make<QGroupBox>(this, "groupBox", QRect(10, 10, 551, 151));
    groupBox->setTitle(QStringLiteral("两个文件对比"));
    label = make<QLabel>(groupBox, "label", QStringLiteral("主文件："), QPoint(20, 32));
    lineEdit = make<QLineEdit>(groupBox, "lineEdit", QRect(90, 30, 370, 20));
    pushButton =
        make<QPushButton>(groupBox, "pushButton", QStringLiteral("浏览.."), QRect(470, 28, 71, 24));
    label_2 = make<QLabel>(groupBox, "label_2", QStringLiteral("辅助文件："), QPoint(20, 67));
    lineEdit_2 = make<QLineEdit>(groupBox, "lineEdit_2", QRect(90, 65, 370, 20));
    pushButton_2 = make<QPushButton>(groupBox, "pushButton_2", QStringLiteral("浏览.."),
                                     QRect(470, 63, 71, 24));
    QBoxLayout* row = lineUp<QHBoxLayout>(groupBox, "layoutWidget", QRect(90, 100, 370, 36));
    pushButton_3 = add<QPushButton>(row, "pushButton_3", QStringLiteral("导出两个文件"));
    pushButton_4 = add<QPushButton>(row, "pushButton_4", QStringLiteral("导出三个文件"));

    groupBox_2 = make<QGroupBox>(this, "groupBox_2", QRect(10, 170, 551, 251));
    groupBox_2->setTitle(QStringLiteral("整合多个文件"));
    label_4 =
        make<QLabel>(groupBox_2, "label_4", QStringLiteral("要转化的文件(*.txt)"), QPoint(12, 22));
    label_5 =
        make<QLabel>(groupBox_2, "label_5", QStringLiteral("转化后的文件(*.txt)"), QPoint(252, 22));
    row = lineUp<QHBoxLayout>(groupBox_2, "layoutWidget_2", QRect(10, 40, 440, 165));
    listView = add<QListView>(row, "listView");
    label_3 = add<QLabel>(row, "label_3", QStringLiteral(">>"));
    listView_2 = add<QListView>(row, "listView_2");
    pushButton_6 =
        make<QPushButton>(groupBox_2, "pushButton_6", QStringLiteral("选中文件加入到原始数据中"),
                          QRect(250, 212, 200, 28));
    row = lineUp<QVBoxLayout>(groupBox_2, "layoutWidget_3", QRect(462, 40, 80, 120));
    pushButton_7 = add<QPushButton>(row, "pushButton_7", QStringLiteral("加入文件"));
    pushButton_8 = add<QPushButton>(row, "pushButton_8", QStringLiteral("删除文件"));
    pushButton_9 = add<QPushButton>(row, "pushButton_9", QStringLiteral("整合文件"));

    row = lineUp<QHBoxLayout>(this, "layoutWidget_4", QRect(10, 430, 521, 25));
    lineEdit_3 = add<QLineEdit>(row, "lineEdit_3");
    pushButton_5 = add<QPushButton>(row, "pushButton_5", QStringLiteral("浏览"));
    progressBar = make<QProgressBar>(this, "progressBar", QRect(10, 460, 551, 23));
}

QString FileCompare::defaultOutputFolder()
{
    return FileDialog::desktopDir() + QStringLiteral("/Tessary文件对比");
}

bool FileCompare::getNumbers(QStringList& numbers) const
{
    // Converts the compact list on every call. Before a file is loaded, m_numbers is
    // default-constructed and cancelled is still set.
    numbers = m_numbers.toStringList();
    return cancelled;
}

bool FileCompare::getNumbers(NumberList& numbers) const
{
    numbers = m_numbers;
    return cancelled;
}

NumberList FileCompare::readNumberFile(const QString& path)
{
    NumberList numbers;
    // Any read failure leaves numbers as constructed, so the caller cannot tell an unreadable file
    // from a file with no valid numbers.
    CompareOps::readNumberFile(path, numbers);
    return numbers;
}

QString FileCompare::chooseFile()
{
    return FileDialog::getOpenFileName(this, QStringLiteral("打开文件"), FileDialog::desktopDir(),
                                       OfficeReader::fileFilter(), QStringLiteral("compare"));
}

void FileCompare::onOpenFile1()
{
    const QString file = chooseFile();
    if (!file.isEmpty())
        lineEdit->setText(file);
}

void FileCompare::onOpenFile2()
{
    const QString file = chooseFile();
    if (!file.isEmpty())
        lineEdit_2->setText(file);
}

void FileCompare::onOpenFile3()
{
    const QString folder =
        FileDialog::getExistingDirectory(this, QStringLiteral("打开文件夹"),
                                         FileDialog::desktopDir(), QStringLiteral("compare-out"));
    if (!folder.isEmpty())
        lineEdit_3->setText(folder);
}

void FileCompare::compare(WorkRequest::Operation operation)
{
    // Any empty path field makes the click do nothing, with no message. The paths are sent as
    // typed and are not checked for existence.
    if (lineEdit->text().isEmpty() || lineEdit_2->text().isEmpty() || lineEdit_3->text().isEmpty())
        return;
    m_controller.submit(
        WorkRequest::compare(operation, lineEdit->text(), lineEdit_2->text(), lineEdit_3->text()));
}

void FileCompare::onExport2File()
{
    compare(WorkRequest::Operation::Compare2);
}

void FileCompare::onExport3File()
{
    compare(WorkRequest::Operation::Compare3);
}

void FileCompare::onZhengHe()
{
    // Merging needs at least one listed file and an output folder. Otherwise the click is ignored.
    if (m_mergeList.isEmpty() || lineEdit_3->text().isEmpty())
        return;
    m_controller.submit(WorkRequest::merge(m_mergeList, lineEdit_3->text()));
}

void FileCompare::onAddFile()
{
    const QString file = chooseFile();
    // A cancelled chooser and an already listed path are both dropped, so m_mergeList holds each
    // path at most once and never an empty one.
    if (file.isEmpty() || m_mergeList.contains(file))
        return;
    m_mergeList.append(file);
    m_leftModel->setStringList(m_mergeList);
}

void FileCompare::onDeleteFile()
{
    // With no current row, the index is invalid and its data reads as an empty string. Since the
    // list never holds an empty path, removeOne then removes nothing.
    const QString current = listView->currentIndex().data().toString();
    if (m_mergeList.removeOne(current))
        m_leftModel->setStringList(m_mergeList);
}

void FileCompare::onAddSrcNum()
{
    const QString file = listView_2->currentIndex().data().toString();
    if (file.isEmpty())
        return;
    // A written file with no readable numbers still confirms the dialog, handing out an empty
    // list.
    m_numbers = readNumberFile(file);
    confirm();
}

void FileCompare::reflash(const QString& file)
{
    // Results accumulate in arrival order for the dialog's lifetime and are never cleared, so
    // repeated runs list the same path again.
    m_resultList.append(file);
    m_rightModel->setStringList(m_resultList);
}

void FileCompare::onProgress(int nPos)
{
    progressBar->setValue(nPos);
}
