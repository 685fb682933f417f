/*
 * Drives the number workbench (Tessary) and its shell window (MainWindow) the way a user would, by
 * clicking buttons and calling slots, then checks the lists, the count labels and any files
 * written. init makes a new Tessary for each test, and setLists fills its source and destination
 * lists directly. File choosers and message boxes are answered ahead of time through FileDialog
 * and MessageBox static hooks, and a modal dialog is answered by a whenOpen poller registered
 * before the click that opens it. Work that runs on a worker is awaited with settle before the
 * results are read.
 */
#include <atomic>
#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeView>
#include <QtTest>

#include "ADUpdateThread.h"
#include "ExportAreaDialog.h"
#include "ExportBatchDialog.h"
#include "ExportSegDialog.h"
#include "FileCompare.h"
#include "FileDialog.h"
#include "FileHelpers.h"
#include "Gbk.h"
#include "ImportNum.h"
#include "IniFile.h"
#include "ListOps.h"
#include "MainWindow.h"
#include "MessageBox.h"
#include "MoveBySP.h"
#include "MoveByType.h"
#include "MoveOps.h"
#include "NumModel.h"
#include "PickupDialog.h"
#include "SegmentDatabase.h"
#include "SegmentDialog.h"
#include "Tessary.h"
#include "WebPane.h"
#include "WorkbookReader.h"
#include "moveByNum.h"

// Workbench flows driven through the window's buttons, offscreen.
class TestWorkbench : public QObject
{
    Q_OBJECT

private:
    // Made new in init and destroyed in cleanup, so no list, worker or dialog answer carries over
    // into another test.
    std::unique_ptr<Tessary> m_window;
    // Pollers of whenOpen() that found no dialog; dropped after each test.
    static QList<QPointer<QTimer>>& pollers()
    {
        // A function-local static, so every whenOpen call and cleanup share one list.
        static QList<QPointer<QTimer>> list;
        return list;
    }

    // TEST_DATA_DIR is a string literal macro, joined to "/" when the code is compiled.
    static QString data(const char* name) { return QStringLiteral(TEST_DATA_DIR "/") + name; }

    // Runs act on the next modal dialog of type D as soon as it is open.
    template <typename D> static void whenOpen(std::function<void(D*)> act)
    {
        // The modal dialog opens inside the click and blocks the test until it closes, so the
        // answer comes from a timer that fires inside the dialog's own event loop. It must be
        // registered before the call that opens the dialog.
        auto* poll = new QTimer;
        pollers().append(poll);
        QObject::connect(poll, &QTimer::timeout, [poll, act] {
            auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
            // Another modal widget, or none, leaves the timer polling; several pollers for
            // different dialog types can wait side by side, and only the one whose type matches
            // acts.
            if (!dialog)
                return;
            // Stopped before act runs, so events processed during act cannot fire this poller
            // again.
            poll->stop();
            // After the deferred delete the QPointer in pollers() becomes null, and cleanup's
            // delete of a null pointer does nothing.
            poll->deleteLater();
            act(dialog);
        });
        poll->start(10);
    }

    // Waits until the newest worker has finished and the window has taken in its results.
    void settle()
    {
        // Waits up to 30 seconds for the worker, then requires the progress bar to have reached
        // 100.
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->hasPendingWork(), 30000);
        QCOMPARE(m_window->form().progressBar->value(), 100);
    }

    // Copies of the lists at the moment of the call, compared as QStringList.
    QStringList source() { return m_window->lists().snapshot(NumberLists::Which::Source); }
    QStringList destination()
    {
        return m_window->lists().snapshot(NumberLists::Which::Destination);
    }
    void setLists(const QStringList& s, const QStringList& d)
    {
        m_window->lists().replace(NumberLists::Which::Source, s);
        m_window->lists().replace(NumberLists::Which::Destination, d);
    }
    // label shows the source count and label_2 the destination count, as the count-text checks
    // show.
    QString sourceCount() { return m_window->form().label->text(); }
    QString destinationCount() { return m_window->form().label_2->text(); }

private slots:
    // Turns off debug output for the whole run.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false")); }
    // about:blank, so creating the window starts no network load.
    void init() { m_window = std::make_unique<Tessary>(nullptr, QUrl("about:blank")); }
    void cleanup()
    {
        m_window.reset();
        // Deletes pollers that never found their dialog, so they cannot answer a dialog in a later
        // test.
        for (const QPointer<QTimer>& poll : qAsConst(pollers()))
            delete poll.data();
        pollers().clear();
    }

    void widgetTexts_data();
    void widgetTexts();
    void startsWithWebViewAndZeroCounts();
    void importFile_data();
    void importFile();
    void importUnreadableStartsNothing();
    void extractFromFile();
    void extractFromClipboard_data();
    void extractFromClipboard();
    void pickupCancelledStartsNothing();
    void segmentInput();
    void segmentTooShort();
    void copyNumbers_data();
    void copyNumbers();
    void moveAllBothWays();
    void moveAllFromEmptySourceSwapsViews();
    void clearLists();
    void exportEmptyListRefused_data();
    void exportEmptyListRefused();
    void exportAll_data();
    void exportAll();
    void exportAsWorkbooks_data();
    void exportAsWorkbooks();
    void linkLabelRotates();
    void listOperations_data();
    void listOperations();
    void filterByFile_data();
    void filterByFile();
    void movesThroughDialogs_data();
    void movesThroughDialogs();
    void moveCancelledStartsNothing();
    void segmentsOfACityThenExportByArea();
    void exportsThroughTheirDialogs_data();
    void exportsThroughTheirDialogs();
    void exportThatCannotWriteSaysSo_data();
    void exportThatCannotWriteSaysSo();
    void changeWhileRequestRuns_data();
    void changeWhileRequestRuns();
    void closingDuringLongRequest();
    void shellTitle_data();
    void shellTitle();
    void aboutBoxes();
    void harvesterLaunch();
    void fileCompareLoadsIntoSource();
    void noServicesUnlessAsked();
    void closesAtOnceWhileServicesWait();
    void numberingPlanSwitch();
};

void TestWorkbench::widgetTexts_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("text");
    const QList<QPair<const char*, const char*>> texts = {
        {"pushButton", "文件对比"},
        {"pushButton_25", "输入号段"},
        {"pushButton_4", "导入号段"},
        {"pushButton_5", "导入文件"},
        {"pushButton_6", "提取号码"},
        {"pushButton_7", "号码排序"},
        {"pushButton_26", "号码乱序"},
        {"pushButton_2", "滤除号码"},
        {"pushButton_8", "清除重号"},
        {"pushButton_27", "复制号码"},
        {"pushButton_10", "清空号码"},
        {"label_3", "按号码数值"},
        {"label_6", "按号码类型"},
        {"label_5", "按组合特征"},
        {"label_7", "全部号码"},
        {"pushButton_21", "↑↑↑↑"},
        {"pushButton_22", "↓↓↓↓"},
        {"pushButton_18", "↑↑↑↑"},
        {"pushButton_3", "↓↓↓↓"},
        {"pushButton_19", "↑↑↑↑"},
        {"pushButton_20", "↓↓↓↓"},
        {"pushButton_23", "↑↑↑↑"},
        {"pushButton_24", "↓↓↓↓"},
        {"label_8", "号"},
        {"label_9", "码"},
        {"label_10", "移"},
        {"label_11", "动"},
        {"pushButton_14", "号码排序"},
        {"pushButton_13", "号码乱序"},
        {"pushButton_15", "滤除号码"},
        {"pushButton_16", "清除重号"},
        {"pushButton_17", "清空号码"},
        {"radioButton", "原始号码"},
        {"radioButton_2", "目标号码"},
        {"pushButton_30", "按地区分类导出"},
        {"pushButton_31", "按运营商导出"},
        {"pushButton_28", "按号段导出"},
        {"pushButton_29", "按重复次数导出"},
        {"pushButton_32", "分批导出"},
        {"pushButton_33", "全部导出"},
        {"label", "当前原始号码共计0个号码"},
        {"label_2", "当前目标号码共计0个号码"},
        {"groupBox", "原始号码："},
        {"groupBox_2", "目标号码："},
        {"groupBox_3", "导出号码："},
    };
    // The row is named after the object; the texts are UTF-8 literals, hence fromUtf8.
    for (const auto& t : texts)
        QTest::newRow(t.first) << QString::fromLatin1(t.first) << QString::fromUtf8(t.second);
}

void TestWorkbench::widgetTexts()
{
    QFETCH(QString, object);
    QFETCH(QString, text);
    QWidget* widget = m_window->findChild<QWidget*>(object);
    // Names the missing object in the failure message.
    QVERIFY2(widget, qPrintable(object));
    // QAbstractButton covers both the push buttons and the radio buttons in the table.
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        QCOMPARE(button->text(), text);
    else if (auto* label = qobject_cast<QLabel*>(widget))
        QCOMPARE(label->text(), text);
    else if (auto* box = qobject_cast<QGroupBox*>(widget))
        QCOMPARE(box->title(), text);
    else
        QFAIL("unexpected widget kind");
}

void TestWorkbench::startsWithWebViewAndZeroCounts()
{
    // Shown so isVisible reflects the layout; the window is 925 by 550.
    m_window->show();
    TessaryClass& ui = m_window->form();
    QCOMPARE(m_window->size(), QSize(925, 550));
    QVERIFY(ui.tableView2->isHidden());
    QVERIFY(ui.webView->isVisible());
    QVERIFY(ui.tableView->isVisible());
    // The destination list is the chosen list at start, so exports work on it unless a test checks
    // radioButton.
    QVERIFY(ui.radioButton_2->isChecked());
    QCOMPARE(ui.progressBar->value(), 0);
    QVERIFY(!ui.progressBar->isTextVisible());
    // label_4 holds a link that opens in the external browser.
    QVERIFY(ui.label_4->text().contains("<a href"));
    QVERIFY(ui.label_4->openExternalLinks());
}

void TestWorkbench::importFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("imported");
    // A CR LF file yields its four numbers in order, repeat kept; a file with bare LF line ends
    // yields none.
    QTest::newRow("CR LF file") << data("numbers_crlf.txt")
                                << QStringList{"13800138000", "14512345678", "18912345678",
                                               "13800138000"};
    QTest::newRow("LF-only file") << data("numbers_lf.txt") << QStringList{};
}

void TestWorkbench::importFile()
{
    QFETCH(QString, file);
    QFETCH(QStringList, imported);
    setLists({"13000000000"}, {"13100000000"});
    // The next file chooser returns this name without showing anything; lastCaption records the
    // chooser's caption.
    FileDialog::setNextFileName(file);
    QTest::mouseClick(m_window->form().pushButton_5, Qt::LeftButton);
    QCOMPARE(FileDialog::lastCaption(), QStringLiteral("导入文件"));
    settle();
    // Imported numbers are appended after what the source held, and the destination is untouched.
    QCOMPARE(source(), QStringList{"13000000000"} + imported);
    QCOMPARE(destination(), QStringList{"13100000000"});
    // QTRY because the count label may update after the worker's results are taken in.
    QTRY_COMPARE(sourceCount(),
                 QStringLiteral("当前原始号码共计%1个号码").arg(1 + imported.size()));
    // The source table shows the list through a NumModel, starting with the number that was
    // already there.
    auto* model = qobject_cast<NumModel*>(m_window->form().tableView->model());
    QVERIFY(model);
    QCOMPARE(model->data(model->index(0, 0)).toString(), QStringLiteral("13000000000"));
}

void TestWorkbench::importUnreadableStartsNothing()
{
    QTemporaryDir dir;
    setLists({"13900000000"}, {});
    // Missing, a folder, cancelled: nothing starts and the list stays.
    for (const QString& path : {dir.path() + "/missing.txt", dir.path(), QString()}) {
        FileDialog::setNextFileName(path);
        m_window->importNum(false);
        QTRY_VERIFY(!m_window->hasPendingWork());
        // No worker was created at all, and the progress bar stays at 0.
        QVERIFY(!m_window->lastWorker());
        QCOMPARE(m_window->form().progressBar->value(), 0);
    }
    QCOMPARE(source(), QStringList{"13900000000"});
}

void TestWorkbench::extractFromFile()
{
    // A binary file first: extraction must survive it; then real GBK running text.
    QTemporaryDir dir;
    QByteArray binary;
    // 131 is odd, so i * 131 + 7 modulo 256 passes through all 256 byte values in each run of 256.
    for (int i = 0; i < 4096; ++i)
        binary.append(char((i * 131 + 7) % 256));
    // Explicit length 13: a NUL, a 0xff byte and eleven digits; the NUL would otherwise end the
    // literal there.
    binary.append("\x00\xff"
                  "13800138000",
                  13);
    QVERIFY(FileHelpers::writeWholeFile(dir.path() + "/binary.bin", binary));

    // slot_ok with the dialog's default choice, which reads the file named next in FileDialog.
    whenOpen<PickupDialog>([](PickupDialog* d) { d->slot_ok(); });
    FileDialog::setNextFileName(dir.path() + "/binary.bin");
    m_window->onPickupNum();
    settle();
    QVERIFY(source().contains("13800138000"));

    setLists({}, {});
    whenOpen<PickupDialog>([](PickupDialog* d) { d->slot_ok(); });
    FileDialog::setNextFileName(data("running_text_gbk.txt"));
    QTest::mouseClick(m_window->form().pushButton_6, Qt::LeftButton);
    settle();
    // Numbers come out in text order, with the repeat kept.
    QCOMPARE(source(), (QStringList{"13800138000", "18612345678", "15912345678", "13800138000"}));
}

void TestWorkbench::extractFromClipboard_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QStringList>("imported");
    QTest::newRow("running text") << QStringLiteral("请拨打13912345678或者18612345678")
                                  << QStringList{"13912345678", "18612345678"};
    QTest::newRow("empty clipboard") << QString() << QStringList{};
    QTest::newRow("no numbers") << QStringLiteral("没有号码") << QStringList{};
}

void TestWorkbench::extractFromClipboard()
{
    QFETCH(QString, clipboard);
    QFETCH(QStringList, imported);
    setLists({"13000000000"}, {});
    QApplication::clipboard()->setText(clipboard);
    whenOpen<PickupDialog>([](PickupDialog* d) {
        // radioButton_2 makes the dialog read the clipboard instead of a file.
        d->radioButton_2->setChecked(true);
        d->slot_ok();
    });
    QTest::mouseClick(m_window->form().pushButton_6, Qt::LeftButton);
    settle();
    // An empty clipboard or text without numbers still runs to 100 percent and adds nothing.
    QCOMPARE(source(), QStringList{"13000000000"} + imported);
    QCOMPARE(sourceCount(), QStringLiteral("当前原始号码共计%1个号码").arg(1 + imported.size()));
}

void TestWorkbench::pickupCancelledStartsNothing()
{
    QApplication::clipboard()->setText("13912345678");
    whenOpen<PickupDialog>([](PickupDialog* d) { d->slot_cancel(); });
    m_window->onPickupNum();
    // Checked at once: a cancelled dialog starts no worker to wait for.
    QVERIFY(!m_window->lastWorker());
    QVERIFY(source().isEmpty());
}

void TestWorkbench::segmentInput()
{
    setLists({"13000000000"}, {});
    whenOpen<SegmentDialog>([](SegmentDialog* d) {
        // A seven-digit prefix expands to all 10000 numbers with that prefix.
        QTest::keyClicks(d->lineEdit, "1380013");
        d->slot_ok();
    });
    QTest::mouseClick(m_window->form().pushButton_25, Qt::LeftButton);
    // No settle: the segment is added before the click returns, so the list is read right away.
    const QStringList list = source();
    // One number already there plus 10000, running in order from ...0000 to ...9999.
    QCOMPARE(list.size(), 10001);
    QCOMPARE(list.at(1), QStringLiteral("13800130000"));
    QCOMPARE(list.at(2), QStringLiteral("13800130001"));
    QCOMPARE(list.last(), QStringLiteral("13800139999"));
    QVERIFY(std::is_sorted(list.begin() + 1, list.end()));
    QCOMPARE(sourceCount(), QStringLiteral("当前原始号码共计10001个号码"));
}

void TestWorkbench::segmentTooShort()
{
    setLists({"13000000000"}, {});
    bool stayedOpen = false;
    whenOpen<SegmentDialog>([&stayedOpen](SegmentDialog* d) {
        // Six digits are one too few; the warning box is answered in advance with Cancel.
        QTest::keyClicks(d->lineEdit, "138001");
        MessageBox::setNextAnswer(QMessageBox::Cancel);
        d->slot_ok();
        // After the warning the dialog is still open, waiting for a corrected prefix.
        stayedOpen = d->isVisible();
        // Closes the dialog so setSegment can return.
        d->slot_cancel();
    });
    m_window->setSegment();
    QVERIFY(stayedOpen);
    QCOMPARE(MessageBox::lastText(),
             QStringLiteral("输入位数不足7位！\n\n请重新输入前7位号码段。"));
    QCOMPARE(source(), QStringList{"13000000000"});
}

void TestWorkbench::copyNumbers_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("clipboard");
    QTest::newRow("two numbers") << QStringList{"13800138000", "13900139000"}
                                 << "13800138000\n13900139000";
    QTest::newRow("empty list") << QStringList{} << "";
}

void TestWorkbench::copyNumbers()
{
    QFETCH(QStringList, list);
    QFETCH(QString, clipboard);
    setLists(list, {"15000000000"});
    // Text left on the clipboard shows that an empty list overwrites it with an empty string.
    QApplication::clipboard()->setText("left over");
    QTest::mouseClick(m_window->form().pushButton_27, Qt::LeftButton);
    // The list is joined with '\n' and no trailing newline.
    QCOMPARE(QApplication::clipboard()->text(), clipboard);
}

void TestWorkbench::moveAllBothWays()
{
    m_window->show();
    setLists({"13800138000", "13900139000"}, {"15000000000"});
    // pushButton_24 moves the whole source list to the end of the destination, then shows the
    // destination table in place of the web view.
    QTest::mouseClick(m_window->form().pushButton_24, Qt::LeftButton);
    QVERIFY(source().isEmpty());
    QCOMPARE(destination(), (QStringList{"15000000000", "13800138000", "13900139000"}));
    QCOMPARE(sourceCount(), QStringLiteral("当前原始号码共计0个号码"));
    QCOMPARE(destinationCount(), QStringLiteral("当前目标号码共计3个号码"));
    QVERIFY(m_window->form().tableView2->isVisible());
    QVERIFY(!m_window->form().webView->isVisible());

    QTest::mouseClick(m_window->form().pushButton_23, Qt::LeftButton);
    QCOMPARE(source(), (QStringList{"15000000000", "13800138000", "13900139000"}));
    QVERIFY(destination().isEmpty());
    QCOMPARE(sourceCount(), QStringLiteral("当前原始号码共计3个号码"));
    QCOMPARE(destinationCount(), QStringLiteral("当前目标号码共计0个号码"));
    auto* model = m_window->form().tableView->model();
    QCOMPARE(model->rowCount(), 3);
    // Rows of the source table are 21 pixels high.
    QCOMPARE(m_window->form().tableView->rowHeight(0), 21);
}

void TestWorkbench::moveAllFromEmptySourceSwapsViews()
{
    m_window->show();
    setLists({}, {"15000000000"});
    m_window->moveS2DAll();
    QVERIFY(m_window->form().tableView2->isVisible());
    QVERIFY(!m_window->form().webView->isVisible());
    QCOMPARE(destination(), QStringList{"15000000000"});
    // Nothing moved, so nothing was redrawn yet.
    QCOMPARE(destinationCount(), QStringLiteral("当前目标号码共计0个号码"));
}

void TestWorkbench::clearLists()
{
    setLists({"13800138000"}, {"13900139000", "13900139001"});
    // pushButton_10 clears only the source and pushButton_17 only the destination.
    QTest::mouseClick(m_window->form().pushButton_10, Qt::LeftButton);
    QVERIFY(source().isEmpty());
    QCOMPARE(destination().size(), 2);
    QCOMPARE(sourceCount(), QStringLiteral("当前原始号码共计0个号码"));
    QTest::mouseClick(m_window->form().pushButton_17, Qt::LeftButton);
    QVERIFY(destination().isEmpty());
    QCOMPARE(destinationCount(), QStringLiteral("当前目标号码共计0个号码"));
}

void TestWorkbench::exportEmptyListRefused_data()
{
    QTest::addColumn<bool>("sourceChosen");
    QTest::addColumn<QString>("button");
    for (const char* button : {"pushButton_30", "pushButton_31", "pushButton_28", "pushButton_29",
                               "pushButton_32", "pushButton_33"}) {
        QTest::addRow("source, %s", button) << true << button;
        QTest::addRow("destination, %s", button) << false << button;
    }
}

void TestWorkbench::exportEmptyListRefused()
{
    QFETCH(bool, sourceChosen);
    QFETCH(QString, button);
    // The other list has numbers; only the chosen one counts.
    if (sourceChosen) {
        setLists({}, {"13900139000"});
        // radioButton chooses the source list; otherwise radioButton_2, checked since init,
        // chooses the destination.
        m_window->form().radioButton->setChecked(true);
    } else {
        setLists({"13800138000"}, {});
    }
    const int boxes = MessageBox::count();
    // Answered with Close, so the box returns without waiting for a click.
    MessageBox::setNextAnswer(QMessageBox::Close);
    QTest::mouseClick(m_window->findChild<QPushButton*>(button), Qt::LeftButton);
    QCOMPARE(MessageBox::count(), boxes + 1);
    QCOMPARE(MessageBox::lastTitle(), QStringLiteral("错误"));
    // The same message is shown whichever list is empty.
    QCOMPARE(MessageBox::lastText(), QStringLiteral("目标号码为空！"));
    QVERIFY(!m_window->lastWorker());
}

void TestWorkbench::exportAll_data()
{
    QTest::addColumn<bool>("sourceChosen");
    QTest::addColumn<QString>("saveName");
    QTest::addColumn<QString>("written");
    QTest::newRow("destination") << false << "numbers.txt" << QStringLiteral("numbers_2条.txt");
    QTest::newRow("source") << true << "numbers.txt" << QStringLiteral("numbers_1条.txt");
    // A name without an extension still loses its last four characters: "numbers" becomes "num",
    // then "_2条.txt" is added.
    QTest::newRow("last four cut, not an extension")
        << false << "numbers" << QStringLiteral("num_2条.txt");
}

void TestWorkbench::exportAll()
{
    QFETCH(bool, sourceChosen);
    QFETCH(QString, saveName);
    QFETCH(QString, written);
    QTemporaryDir dir;
    setLists({"13800138000"}, {"13900139000", "18612345678"});
    m_window->form().radioButton->setChecked(sourceChosen);
    m_window->form().radioButton_2->setChecked(!sourceChosen);
    FileDialog::setNextFileName(dir.path() + '/' + saveName);
    QTest::mouseClick(m_window->form().pushButton_33, Qt::LeftButton);
    QCOMPARE(FileDialog::lastCaption(), QStringLiteral("导出号码"));
    QCOMPARE(FileDialog::lastFilter(), QStringLiteral("Txt Files(*.txt);;Excel 工作簿 (*.xlsx)"));
    settle();
    QByteArray bytes;
    QVERIFY(FileHelpers::readWholeFile(dir.path() + '/' + written, bytes));
    // Each number is followed by CR LF, including the last.
    QCOMPARE(bytes,
             QByteArray(sourceChosen ? "13800138000\r\n" : "13900139000\r\n18612345678\r\n"));
}

void TestWorkbench::exportAsWorkbooks_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("saveName");
    // Each file written and its cells.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QList<QStringList>>("cells");
    // Three numbers with a repeat: a workbook holds them in order, each in a cell of its own.
    QTest::addRow("全部导出") << "pushButton_33"
                              << "numbers.xlsx" << QStringList{"numbers_3条.xlsx"}
                              << QList<QStringList>{{"13900139000", "18612345678", "13900139000"}};
    // An upper-case extension still gives workbooks, named with a lower-case .xlsx.
    QTest::addRow("extension in capitals")
        << "pushButton_33"
        << "numbers.XLSX" << QStringList{"numbers_3条.xlsx"}
        << QList<QStringList>{{"13900139000", "18612345678", "13900139000"}};
    QTest::addRow("按运营商导出") << "pushButton_31"
                                  << "c.xlsx"
                                  << QStringList{"c_移动号码_2条.xlsx", "c_联通号码_1条.xlsx"}
                                  << QList<QStringList>{{"13900139000", "13900139000"},
                                                        {"18612345678"}};
    QTest::addRow("按重复次数导出")
        << "pushButton_29"
        << "r.xlsx" << QStringList{"r-重复1次_1条.xlsx", "r-重复2次_1条.xlsx"}
        << QList<QStringList>{{"18612345678"}, {"13900139000"}};
}

void TestWorkbench::exportAsWorkbooks()
{
    // The chooser offers workbooks beside text; a name of that type makes every file of the
    // export a workbook, named as a text file would be but ending in .xlsx.
    QFETCH(QString, button);
    QFETCH(QString, saveName);
    QFETCH(QStringList, files);
    QFETCH(QList<QStringList>, cells);
    QTemporaryDir dir;
    setLists({}, {"13900139000", "18612345678", "13900139000"});
    m_window->form().radioButton->setChecked(false);
    m_window->form().radioButton_2->setChecked(true);
    FileDialog::setNextFileName(dir.path() + '/' + saveName);
    QTest::mouseClick(m_window->findChild<QPushButton*>(button), Qt::LeftButton);
    QCOMPARE(FileDialog::lastFilter(), QStringLiteral("Txt Files(*.txt);;Excel 工作簿 (*.xlsx)"));
    settle();
    // Hidden files are listed too, so a leftover temporary file would show up; sorted by name to
    // match the expected order.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), files);
    for (int i = 0; i < files.size(); ++i) {
        const Workbook book = WorkbookReader::read(dir.path() + '/' + files[i]);
        QVERIFY2(book.ok(), qPrintable(book.error));
        QCOMPARE(book.allTexts(), cells[i]);
        // notText 0: every cell was written as text.
        QCOMPARE(book.sheets[0].notText, 0);
    }
}

void TestWorkbench::linkLabelRotates()
{
    QLabel* label = m_window->form().label_4;
    const QString first = label->text();
    m_window->onChangeSite();
    const QString second = label->text();
    m_window->onChangeSite();
    const QString third = label->text();
    m_window->onChangeSite();
    // Three calls bring the first text back, and the three texts differ, so the label cycles
    // through three links.
    QCOMPARE(label->text(), first);
    QVERIFY(first != second && second != third && third != first);
}

void TestWorkbench::listOperations_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("onSource");
    QTest::addColumn<QString>("operation");
    QTest::newRow("sort source") << "pushButton_7" << true << "sort";
    QTest::newRow("sort destination") << "pushButton_14" << false << "sort";
    QTest::newRow("shuffle source") << "pushButton_26" << true << "shuffle";
    QTest::newRow("shuffle destination") << "pushButton_13" << false << "shuffle";
    QTest::newRow("de-duplicate source") << "pushButton_8" << true << "dedup";
    QTest::newRow("de-duplicate destination") << "pushButton_16" << false << "dedup";
}

void TestWorkbench::listOperations()
{
    QFETCH(QString, button);
    QFETCH(bool, onSource);
    QFETCH(QString, operation);
    const QStringList numbers{"18912345678", "13800138000", "15000000000", "13800138000",
                              "14512345678"};
    const QStringList other{"13100000000", "13000000000"};
    setLists(onSource ? numbers : other, onSource ? other : numbers);
    // The expected list comes from ListOps on a copy; for shuffle this matches only if randomNum
    // gives the same order for the same input.
    NumberList expected = numbers;
    if (operation == "sort")
        ListOps::sortNum(expected);
    else if (operation == "shuffle")
        ListOps::randomNum(expected);
    else
        ListOps::repeatFilter(expected);
    // Each operation must change this input, or the comparison after the click would prove
    // nothing.
    QVERIFY(expected != numbers);

    QTest::mouseClick(m_window->findChild<QPushButton*>(button), Qt::LeftButton);
    settle();
    QCOMPARE(onSource ? source() : destination(), expected);
    QCOMPARE(onSource ? destination() : source(), other);
    const QString count = QString::number(expected.size());
    // QTRY because the label may update after the list does.
    QTRY_VERIFY((onSource ? sourceCount() : destinationCount()).contains(count));
}

void TestWorkbench::filterByFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("remaining");
    // One removal per filter line, the first occurrence still there; the rest keep order.
    QTest::newRow("filter file") << data("filter_crlf.txt")
                                 << QStringList{"13900139000", "13800138000", "18612345678"};
    QTest::newRow("LF-only filter removes nothing")
        << data("numbers_lf.txt")
        << QStringList{"13800138000", "13900139000", "18912345678", "13800138000", "18612345678"};
    QTest::newRow("unreadable filter removes nothing")
        << QStringLiteral("/nonexistent/filter.txt")
        << QStringList{"13800138000", "13900139000", "18912345678", "13800138000", "18612345678"};
}

void TestWorkbench::filterByFile()
{
    QFETCH(QString, file);
    QFETCH(QStringList, remaining);
    const QStringList numbers{"13800138000", "13900139000", "18912345678", "13800138000",
                              "18612345678"};
    // Each case runs on both lists, with the other list empty.
    for (bool onSource : {true, false}) {
        setLists(onSource ? numbers : QStringList(), onSource ? QStringList() : numbers);
        FileDialog::setNextFileName(file);
        // pushButton_2 filters the source and pushButton_15 the destination.
        QTest::mouseClick(onSource ? m_window->form().pushButton_2 : m_window->form().pushButton_15,
                          Qt::LeftButton);
        QCOMPARE(FileDialog::lastCaption(), QStringLiteral("打开过滤文件"));
        settle();
        QCOMPARE(onSource ? source() : destination(), remaining);
    }
}

void TestWorkbench::movesThroughDialogs_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("source");
    QTest::addColumn<QStringList>("destination");
    QTest::addColumn<QStringList>("sourceAfter");
    QTest::addColumn<QStringList>("destinationAfter");
    // Mask of digit 3 in position 2 and digit 8 in position 11: only 13800138008 matches, and it
    // goes to the end of the other list.
    QTest::newRow("digit mask, down")
        << "pushButton_22" << QStringList{"13800138008", "15000000008", "13912345670"}
        << QStringList{"18600000000"} << QStringList{"15000000008", "13912345670"}
        << QStringList{"18600000000", "13800138008"};
    QTest::newRow("digit mask, up")
        << "pushButton_21" << QStringList{"18600000000"}
        << QStringList{"13800138008", "15000000008", "13912345670"}
        << QStringList{"18600000000", "13800138008"} << QStringList{"15000000008", "13912345670"};
    // Three 8s in a row: 13888012345 matches and 18080808080 does not.
    QTest::newRow("pattern, up") << "pushButton_18" << QStringList{"13000000000"}
                                 << QStringList{"18080808080", "13888012345"}
                                 << QStringList{"13000000000", "13888012345"}
                                 << QStringList{"18080808080"};
    QTest::newRow("pattern, down")
        << "pushButton_3" << QStringList{"18080808080", "13888012345"} << QStringList{}
        << QStringList{"18080808080"} << QStringList{"13888012345"};
    // The carrier choice takes 13812345678 and leaves the numbers that begin with 183 and 186.
    QTest::newRow("carrier, down")
        << "pushButton_20" << QStringList{"18312345678", "13812345678", "18612345678"}
        << QStringList{} << QStringList{"18312345678", "18612345678"} << QStringList{"13812345678"};
    QTest::newRow("carrier, up") << "pushButton_19" << QStringList{}
                                 << QStringList{"18312345678", "13812345678"}
                                 << QStringList{"13812345678"} << QStringList{"18312345678"};
}

void TestWorkbench::movesThroughDialogs()
{
    QFETCH(QString, button);
    QFETCH(QStringList, source);
    QFETCH(QStringList, destination);
    QFETCH(QStringList, sourceAfter);
    QFETCH(QStringList, destinationAfter);
    setLists(source, destination);
    // Each dialog is filled the same way for both directions: digit 3 in position 2 and 8 in
    // position 11; three 8s in a row; China Mobile.
    whenOpen<moveByNum>([](moveByNum* d) {
        QTest::keyClicks(d->findChild<QLineEdit*>("lineEdit"), "3");
        QTest::keyClicks(d->findChild<QLineEdit*>("lineEdit_10"), "8");
        d->onMoveByNum();
    });
    whenOpen<MoveByType>([](MoveByType* d) {
        d->findChild<QCheckBox*>("checkBox_3")->setChecked(true);
        d->findChild<QSpinBox*>("spinBox")->setValue(3);
        QTest::keyClicks(d->findChild<QLineEdit*>("lineEdit_2"), "8");
        d->onMoveByType();
    });
    whenOpen<MoveBySP>([](MoveBySP* d) {
        d->findChild<QRadioButton*>("radioButton")->setChecked(true);
        d->onMoveBySP();
    });
    // Only the dialog that this button opens is answered; the other two pollers wait until cleanup
    // deletes them.
    QTest::mouseClick(m_window->findChild<QPushButton*>(button), Qt::LeftButton);
    settle();
    QCOMPARE(this->source(), sourceAfter);
    QCOMPARE(this->destination(), destinationAfter);
    QTRY_COMPARE(sourceCount(), QStringLiteral("当前原始号码共计%1个号码").arg(sourceAfter.size()));
    QCOMPARE(destinationCount(),
             QStringLiteral("当前目标号码共计%1个号码").arg(destinationAfter.size()));
    // isVisibleTo, because the window itself is never shown here.
    QVERIFY(m_window->form().tableView2->isVisibleTo(m_window.get()));
}

void TestWorkbench::moveCancelledStartsNothing()
{
    setLists({"13800138000"}, {"13900139000"});
    whenOpen<MoveBySP>([](MoveBySP* d) { d->onCancel(); });
    m_window->onMoveS2DBySP();
    // Cancelling the dialog starts no worker and both lists stay as they were.
    QVERIFY(!m_window->lastWorker());
    QCOMPARE(source(), QStringList{"13800138000"});
    QCOMPARE(destination(), QStringList{"13900139000"});
}

namespace {

// name -> line count of the files in folder.
QMap<QString, int> filesIn(const QString& folder)
{
    // Counts '\n', so a file of CR LF lines counts one per number; a file that cannot be read
    // counts 0.
    QMap<QString, int> files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files)) {
        QByteArray bytes;
        FileHelpers::readWholeFile(dir.filePath(name), bytes);
        files.insert(name, bytes.count('\n'));
    }
    return files;
}

} // namespace

void TestWorkbench::segmentsOfACityThenExportByArea()
{
    // Segment data of the test's own, handed to the window as the shell window hands it the
    // program's.
    QTemporaryDir segmentData;
    const QString database = segmentData.filePath("sms.db");
    const QString outline = segmentData.filePath("sms.dat");
    // Only paths are given here; both files are written below, before the dialog that reads them
    // opens.
    m_window->setSegmentData(database, outline);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "window-fixture");
        db.setDatabaseName(database);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("create table smssegment (num text, cardtype text, city text, "
                       "province text)"));
        // Each entry is a seven-digit prefix, a city and a province; cardtype is left empty.
        for (const char* row :
             {"1380013,深圳,广东", "1890013,深圳,广东", "1390013,广州,广东", "1860000,北京,北京"}) {
            const QStringList v = QString::fromUtf8(row).split(',');
            q.prepare("insert into smssegment values (?, '', ?, ?)");
            q.addBindValue(v[0]);
            q.addBindValue(v[1]);
            q.addBindValue(v[2]);
            QVERIFY(q.exec());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("window-fixture");
    // GBK outline with CR LF lines: provinces at the left, their cities indented below them.
    QVERIFY(FileHelpers::writeWholeFile(
        outline,
        Gbk::encode(QStringLiteral("北京\r\n    北京\r\n广东\r\n    广州\r\n    深圳\r\n"))));

    // 导入号段: 广东 > 深圳, every segment selected.
    whenOpen<ImportNum>([](ImportNum* dialog) {
        QAbstractItemModel* tree = dialog->treeView->model();
        // Row 1 of the top level is the second province in the outline, and its row 1 is its
        // second city.
        const QModelIndex guangdong = tree->index(1, 0);
        dialog->selectNums(tree->index(1, 0, guangdong));
        // The city's segments are read off the GUI thread.
        while (dialog->lookupPending())
            QVERIFY(QSignalSpy(dialog, &ImportNum::lookupFinished).wait(60000));
        dialog->tableView->selectAll();
        dialog->onClicked();
    });
    setLists({"13000000000"}, {});
    QTest::mouseClick(m_window->form().pushButton_4, Qt::LeftButton);
    // Segments are added by the window itself, no worker.
    QVERIFY(!m_window->hasPendingWork());
    const QStringList source = this->source();
    // Two prefixes of that city, each expanded to 10000 numbers, after the one number already
    // there.
    QCOMPARE(source.size(), 1 + 20000);
    QCOMPARE(source.at(1), QStringLiteral("13800130000"));
    QCOMPARE(source.at(10000), QStringLiteral("13800139999"));
    QCOMPARE(source.last(), QStringLiteral("18900139999"));
    QCOMPARE(sourceCount(), QStringLiteral("当前原始号码共计20001个号码"));

    // 按地区分类导出 of the source list, by city and then by province.
    QTemporaryDir dir;
    m_window->form().radioButton->setChecked(true);
    // The same source exported by city and then by province; 13000000000 belongs to no prefix and
    // goes to the "其他" file.
    for (const bool byProvince : {false, true}) {
        whenOpen<ExportAreaDialog>([byProvince](ExportAreaDialog* dialog) {
            (byProvince ? dialog->radioButton : dialog->radioButton_2)->setChecked(true);
            dialog->slot_ok();
        });
        FileDialog::setNextFileName(dir.path() + (byProvince ? "/p.txt" : "/c.txt"));
        QTest::mouseClick(m_window->form().pushButton_30, Qt::LeftButton);
        settle();
    }
    QCOMPARE(filesIn(dir.path()), (QMap<QString, int>{{"c-深圳_20000条.txt", 20000},
                                                      {"c-其他_1条.txt", 1},
                                                      {"p-广东_20000条.txt", 20000},
                                                      {"p-其他_1条.txt", 1}}));
    // Exporting by area leaves the source list as it was.
    QCOMPARE(this->source().size(), 20001);
}

void TestWorkbench::exportsThroughTheirDialogs_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("names");
    // Three numbers in batches of 2 give a file of 2 and a file of 1, each name carrying the total
    // and the batch number.
    QTest::addRow("batches of 2") << "pushButton_32"
                                  << QStringList{"b[3_1]_2条.txt", "b[3_2]_1条.txt"};
    QTest::addRow("prefix of 3") << "pushButton_28"
                                 << QStringList{"b-138_2条.txt", "b-189_1条.txt"};
    QTest::addRow("carrier") << "pushButton_31"
                             << QStringList{"b_电信号码_1条.txt", "b_移动号码_2条.txt"};
    QTest::addRow("repeat") << "pushButton_29"
                            << QStringList{"b-重复1次_1条.txt", "b-重复2次_1条.txt"};
}

void TestWorkbench::exportsThroughTheirDialogs()
{
    QFETCH(QString, button);
    QFETCH(QStringList, names);
    QTemporaryDir dir;
    setLists({}, {"13800138000", "18912345678", "13800138000"});
    // Both dialogs are answered: batches of 2 with the checkbox on, and a prefix length of 3; only
    // the one the button opens acts.
    whenOpen<ExportBatchDialog>([](ExportBatchDialog* dialog) {
        QTest::keyClicks(dialog->lineEdit, "2");
        dialog->checkBox->setChecked(true);
        dialog->slot_ok();
    });
    whenOpen<ExportSegDialog>([](ExportSegDialog* dialog) {
        QTest::keyClicks(dialog->lineEdit, "3");
        dialog->slot_ok();
    });
    FileDialog::setNextFileName(dir.path() + "/b.txt");
    QTest::mouseClick(m_window->findChild<QPushButton*>(button), Qt::LeftButton);
    settle();
    // QMap keys come sorted by name, matching the expected order.
    QCOMPARE(QStringList(filesIn(dir.path()).keys()), names);
}

void TestWorkbench::exportThatCannotWriteSaysSo_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("firstFile");
    QTest::addRow("all") << "pushButton_33"
                         << "out_3条.txt";
    // These two change their list when they succeed: a failure must leave it as it was.
    QTest::addRow("carrier") << "pushButton_31"
                             << "out_移动号码_3条.txt";
    QTest::addRow("repeat count") << "pushButton_29"
                                  << "out-重复1次_1条.txt";
}

void TestWorkbench::exportThatCannotWriteSaysSo()
{
    QFETCH(QString, button);
    QFETCH(QString, firstFile);
    const QStringList numbers{"13900139000", "13800138000", "13900139000"};
    setLists({}, numbers);
    const int boxes = MessageBox::count();
    MessageBox::setNextAnswer(QMessageBox::Close);
    // A folder that does not exist, so writing the first file fails.
    FileDialog::setNextFileName("/nonexistent/folder/out.txt");
    QTest::mouseClick(m_window->findChild<QPushButton*>(button), Qt::LeftButton);
    settle();
    // QTRY because the error box appears only after the worker fails.
    QTRY_COMPARE(MessageBox::count(), boxes + 1);
    QCOMPARE(MessageBox::lastTitle(), QStringLiteral("错误"));
    // The message names the full path of the first file that could not be written.
    QVERIFY(MessageBox::lastText().contains("/nonexistent/folder/" + firstFile));
    // The list and its count stay as they were before the failed export.
    QCOMPARE(destination(), numbers);
    QCOMPARE(destinationCount(), QStringLiteral("当前目标号码共计3个号码"));
}

void TestWorkbench::changeWhileRequestRuns_data()
{
    // X is a request on a large list, Y a change the user makes before X ends; the result is
    // X's then Y's, never X undoing or doubling Y.
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("change");
    QTest::addRow("sort, then clear") << "pushButton_7"
                                      << "pushButton_10";
    QTest::addRow("export all, then clear") << "pushButton_33"
                                            << "pushButton_10";
    QTest::addRow("sort, then move all down") << "pushButton_7"
                                              << "pushButton_24";
    QTest::addRow("shuffle, then segment") << "pushButton_26"
                                           << "pushButton_25";
    QTest::addRow("de-duplicate, then copy") << "pushButton_8"
                                             << "pushButton_27";
    QTest::addRow("mask move down, then clear destination") << "pushButton_22"
                                                            << "pushButton_17";
    QTest::addRow("sort destination, then move all up") << "pushButton_14"
                                                        << "pushButton_23";
    QTest::addRow("import, then clear") << "pushButton_5"
                                        << "pushButton_10";
    QTest::addRow("sort, then sort again") << "pushButton_7"
                                           << "pushButton_26";
}

void TestWorkbench::changeWhileRequestRuns()
{
    QFETCH(QString, request);
    QFETCH(QString, change);
    QTemporaryDir dir;
    // A million numbers in each list, with repeats, in no order.
    NumberList source, destination;
    for (int i = 0; i < 1000000; ++i) {
        // 7919 and 104729 spread i over 300000 and 999983 values, so each list of a million holds
        // repeats in no order.
        source.appendCode(13000000000ULL + (NumberList::Code(i) * 7919) % 300000);
        destination.appendCode(18600000000ULL + (NumberList::Code(i) * 104729) % 999983);
    }
    m_window->lists().replace(NumberLists::Which::Source, source);
    m_window->lists().replace(NumberLists::Which::Destination, destination);
    m_window->reflash(0);
    const QString importFile = dir.path() + "/import.txt";
    QVERIFY(FileHelpers::writeWholeFile(importFile, "13900139000\r\n13900139001\r\n"));

    // What the lists must hold: X's result, then Y's.
    NumberList s = source, d = destination;
    const QString exported = dir.path() + "/out";
    if (request == "pushButton_7")
        ListOps::sortNum(s);
    else if (request == "pushButton_26")
        ListOps::randomNum(s);
    else if (request == "pushButton_8")
        ListOps::repeatFilter(s);
    else if (request == "pushButton_14")
        ListOps::sortNum(d);
    else if (request == "pushButton_5")
        s += NumberList{"13900139000", "13900139001"};
    else if (request == "pushButton_22") {
        const MoveOps::MoveResult r = MoveOps::moveByNum(s, "0,,,,,,,,,7");
        s = r.unselected;
        d += r.selected;
    }
    // What the lists hold after X and before Y; a copy as the change must put exactly this on the
    // clipboard.
    const NumberList beforeChange = s;
    if (change == "pushButton_10")
        s.clear();
    else if (change == "pushButton_17")
        d.clear();
    else if (change == "pushButton_24") {
        d += s;
        s.clear();
    } else if (change == "pushButton_23") {
        s += d;
        d.clear();
    } else if (change == "pushButton_25") {
        for (int i = 0; i < 10000; ++i)
            s.appendCode(13800130000ULL + NumberList::Code(i));
    } else if (change == "pushButton_26") {
        ListOps::randomNum(s);
    }

    // Answers prepared in advance for the chooser or dialog that the request opens.
    if (request == "pushButton_33") {
        m_window->form().radioButton->setChecked(true);
        FileDialog::setNextFileName(exported + ".txt");
    } else if (request == "pushButton_5") {
        FileDialog::setNextFileName(importFile);
    } else if (request == "pushButton_22") {
        whenOpen<moveByNum>([](moveByNum* dialog) {
            QTest::keyClicks(dialog->findChild<QLineEdit*>("lineEdit"), "0");
            QTest::keyClicks(dialog->findChild<QLineEdit*>("lineEdit_10"), "7");
            dialog->onMoveByNum();
        });
    }
    if (change == "pushButton_25") {
        whenOpen<SegmentDialog>([](SegmentDialog* dialog) {
            QTest::keyClicks(dialog->lineEdit, "1380013");
            dialog->slot_ok();
        });
    }
    // Emptied so that only a copy during the test can put text there.
    QApplication::clipboard()->clear();

    QTest::mouseClick(m_window->findChild<QPushButton*>(request), Qt::LeftButton);
    // The request must still be running when the change is clicked, or the test would not cover
    // overlap.
    QVERIFY(m_window->hasPendingWork());
    QTest::mouseClick(m_window->findChild<QPushButton*>(change), Qt::LeftButton);
    settle();

    QVERIFY(m_window->lists().snapshot(NumberLists::Which::Source) == s);
    QVERIFY(m_window->lists().snapshot(NumberLists::Which::Destination) == d);
    QCOMPARE(sourceCount(), QStringLiteral("当前原始号码共计%1个号码").arg(s.size()));
    QCOMPARE(destinationCount(), QStringLiteral("当前目标号码共计%1个号码").arg(d.size()));
    if (request == "pushButton_33")
        QVERIFY(QFile::exists(exported + QStringLiteral("_%1条.txt").arg(source.size())));
    if (change == "pushButton_27")
        QCOMPARE(QApplication::clipboard()->text(), beforeChange.join('\n'));
}

void TestWorkbench::closingDuringLongRequest()
{
    // Four equal digits by back-reference is the slowest move there is; the window goes while
    // it runs, and neither it nor the list outlives the window.
    NumberList numbers;
    // Two million numbers, so the move is still running when the window goes.
    for (int i = 0; i < 2000000; ++i)
        numbers.appendCode(13000000000ULL + NumberList::Code(i) * 4567);
    m_window->lists().replace(NumberLists::Which::Source, numbers);
    whenOpen<MoveByType>([](MoveByType* dialog) {
        // checkBox_2 with spinBox_2 at 4 asks for four equal digits in a row.
        dialog->findChild<QCheckBox*>("checkBox_2")->setChecked(true);
        dialog->findChild<QSpinBox*>("spinBox_2")->setValue(4);
        dialog->onMoveByType();
    });
    m_window->onMoveS2DByType();
    QPointer<NumProcessThread> worker = m_window->lastWorker();
    QVERIFY(worker);
    m_window.reset();
    // The QPointer is null: the worker was deleted together with the window.
    QVERIFY(!worker);
}

void TestWorkbench::shellTitle_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("toolbar");
    // The version value is appended to the title; a GBK value is decoded; Oem=yes removes the
    // about bar, while "Yes", "no" and an empty value keep it.
    QTest::newRow("version") << QByteArray("[SystemInfo]\r\nversion=2.3\r\n") << "Tessary2.3"
                             << true;
    QTest::newRow("GBK version") << (QByteArray("[SystemInfo]\r\nversion=") +
                                     Gbk::encode("3.0专业版") + "\r\n")
                                 << "Tessary3.0专业版" << true;
    QTest::newRow("OEM edition") << QByteArray("[SystemInfo]\r\nOem=yes\r\n") << "Tessary" << false;
    QTest::newRow("Oem Yes") << QByteArray("[SystemInfo]\r\nOem=Yes\r\nversion=1\r\n") << "Tessary1"
                             << true;
    QTest::newRow("Oem no") << QByteArray("[SystemInfo]\r\nOem=no\r\n") << "Tessary" << true;
    QTest::newRow("Oem empty") << QByteArray("[SystemInfo]\r\nOem=\r\n") << "Tessary" << true;
    QTest::newRow("no file") << QByteArray() << "Tessary" << true;
}

void TestWorkbench::shellTitle()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, title);
    QFETCH(bool, toolbar);
    // sys.ini is read from the program's own folder.
    const QString path = QCoreApplication::applicationDirPath() + "/sys.ini";
    QFile::remove(path);
    if (!ini.isEmpty())
        QVERIFY(FileHelpers::writeWholeFile(path, ini));
    MainWindow window(nullptr, QUrl("about:blank"));
    QFile::remove(path);
    QCOMPARE(window.windowTitle(), title);
    QCOMPARE(window.centralWidget(), window.workbench());
    // The shell window is placed at 20,50 and sized 950 by 600, with the workbench as its central
    // widget.
    QCOMPARE(window.geometry(), QRect(20, 50, 950, 600));
    QCOMPARE(window.aboutBar() != nullptr, toolbar);
    // The numbering plan's bar is there in every edition.
    QCOMPARE(window.findChildren<QToolBar*>().size(), toolbar ? 2 : 1);
    QVERIFY(window.planBar());
    if (toolbar) {
        QCOMPARE(window.aboutBar()->windowTitle(), QStringLiteral("关于"));
        QStringList captions;
        for (QAction* action : window.aboutBar()->actions())
            captions << action->text();
        QCOMPARE(captions, (QStringList{"Kestrawl", "短信群发", "代理加盟", "关于我们"}));
    }
    // The shell window has no menu bar.
    QVERIFY(!window.menuWidget());
}

void TestWorkbench::aboutBoxes()
{
    // The texts are found relative to the working directory, GBK, markup kept.
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/Text");
    const QString us = "<p>我们的产品</p>";
    QVERIFY(FileHelpers::writeWholeFile(dir.path() + "/Text/aboutus.txt", Gbk::encode(us)));
    QVERIFY(FileHelpers::writeWholeFile(dir.path() + "/Text/aboutvelto.txt", Gbk::encode("加盟")));
    const QString previous = QDir::currentPath();
    // The texts are read from Text/ under the working directory, so it is switched to the
    // temporary one and restored at the end.
    QDir::setCurrent(dir.path());
    MainWindow window(nullptr, QUrl("about:blank"));
    const QList<QAction*> actions = window.aboutBar()->actions();
    struct Case
    {
        int action;
        QString title;
        QString text;
    };
    // "短信群发" has no file here: the heading alone.
    for (const Case& c :
         {Case{1, "短信群发", ""}, Case{2, "代理加盟", "加盟"}, Case{3, "关于我们", us}}) {
        MessageBox::setNextAnswer(QMessageBox::Ok);
        actions[c.action]->trigger();
        QCOMPARE(MessageBox::lastTitle(), c.title);
        QCOMPARE(MessageBox::lastHeading(), "<h3>" + c.title + "</h3>");
        QCOMPARE(MessageBox::lastText(), c.text);
    }
    QDir::setCurrent(previous);
}

void TestWorkbench::harvesterLaunch()
{
    // A stand-in harvester beside the program notes each start in the working directory, where
    // popen.log is created anew on every launch.
    const QString harvester = QCoreApplication::applicationDirPath() + "/Kestrawl";
    // Each run appends "started\n" (8 bytes) and "ended\n" (6 bytes) to starts.txt and writes
    // "output\n" (7 bytes) to standard output.
    QVERIFY(FileHelpers::writeWholeFile(harvester,
                                        "#!/bin/sh\necho started >> starts.txt\necho "
                                        "output\nsleep 0.2\necho ended >> starts.txt\n"));
    // Owner read, write and execute, so the program can be run directly.
    QFile::setPermissions(harvester, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    {
        MainWindow window(nullptr, QUrl("about:blank"));
        QVERIFY(FileHelpers::writeWholeFile("popen.log", "old output"));
        // Two launches, one right after the other.
        window.aboutBar()->actions().first()->trigger();
        window.aboutBar()->actions().first()->trigger();
        // Both ran to their end; each launch truncated the log, so it holds one output.
        QTRY_COMPARE_WITH_TIMEOUT(QFile(dir.path() + "/starts.txt").size(), qint64(2 * (8 + 6)),
                                  20000);
        QCOMPARE(QFile(dir.path() + "/popen.log").size(), qint64(7));

        // Without a harvester nothing is shown, and the log is still made anew.
        QFile::remove(harvester);
        QVERIFY(FileHelpers::writeWholeFile("popen.log", "old output"));
        const int boxes = MessageBox::count();
        // With the program gone nothing runs and no box appears, yet the log is still truncated to
        // 0 bytes.
        window.onOpenSearch();
        QCOMPARE(QFile(dir.path() + "/popen.log").size(), qint64(0));
        QCOMPARE(MessageBox::count(), boxes);
    }
    QDir::setCurrent(previous);
}

void TestWorkbench::fileCompareLoadsIntoSource()
{
    // A result file chosen in the compare dialog lands behind the source list's numbers.
    QTemporaryDir dir;
    const QString file = dir.path() + "/r.txt";
    // The second line starts with a space and is not loaded, so only ...001 and ...003 arrive.
    QVERIFY(FileHelpers::writeWholeFile(file, "13800000001\r\n 13800000002\r\n13800000003\r\n"));
    setLists({"13900000000"}, {});
    whenOpen<FileCompare>([file](FileCompare* dialog) {
        // Loads the file into the dialog, then picks its first entry and adds that entry's numbers
        // to the source.
        dialog->reflash(file);
        dialog->listView_2->setCurrentIndex(dialog->listView_2->model()->index(0, 0));
        dialog->onAddSrcNum();
    });
    m_window->onFileCompare();
    QTRY_COMPARE(source(), (QStringList{"13900000000", "13800000001", "13800000003"}));
    QTRY_COMPARE(sourceCount(), QStringLiteral("当前原始号码共计3个号码"));

    // Closed without choosing: nothing added.
    whenOpen<FileCompare>([](FileCompare* dialog) { dialog->close(); });
    m_window->onFileCompare();
    // Gives queued events time to run before checking that nothing was added.
    QTest::qWait(50);
    QCOMPARE(source().size(), 3);
}

void TestWorkbench::noServicesUnlessAsked()
{
    // A reachable server and a config naming it: a window made without asking for the services
    // (as tests and the benchmark make them) neither calls it nor writes a log.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QTemporaryDir dir;
    // The config in the working directory names the listening server and its port.
    QVERIFY(FileHelpers::writeWholeFile(dir.path() + "/config",
                                        "Velto.Upgrade.IP=127.0.0.1\nVelto.Upgrade.Port=" +
                                            QByteArray::number(server.serverPort())));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    {
        MainWindow window(nullptr, QUrl("about:blank"));
        Tessary bench(nullptr, QUrl("about:blank"));
        QVERIFY(!window.services());
        // 300 ms is time enough for any connection attempt to reach the server.
        QTest::qWait(300);
    }
    QDir::setCurrent(previous);
    QVERIFY(!server.hasPendingConnections());
    QVERIFY(!QFileInfo::exists(dir.path() + "/Velto.log"));
}

void TestWorkbench::closesAtOnceWhileServicesWait()
{
    // An upgrade server that accepts the connection and never answers: the background services
    // are in the middle of a call when the window closes, and the close does not wait for it.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    QTemporaryDir dir;
    QVERIFY(FileHelpers::writeWholeFile(dir.path() + "/config",
                                        "Velto.Upgrade.IP=127.0.0.1\nVelto.Upgrade.Port=" +
                                            QByteArray::number(silent.serverPort())));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    // The workbench from init is dropped, so only this window exists while its services run.
    m_window.reset();
    auto window = std::make_unique<MainWindow>(nullptr, QUrl("about:blank"));
    window->startServices();
    ADUpdateThread* services = window->services();
    QVERIFY(services);
    // Set by the thread itself as it ends; it must have ended when the window is gone.
    std::atomic<bool> ended{false};
    // A direct connection runs the lambda in the ending thread itself, since the main event loop
    // does not run during window.reset().
    connect(
        services, &QThread::finished, services, [&ended] { ended = true; }, Qt::DirectConnection);
    // The services have connected and are now waiting for an answer that never comes.
    QTRY_VERIFY(silent.hasPendingConnections());
    QVERIFY(services->isRunning());
    QElapsedTimer closing;
    closing.start();
    window.reset();
    QVERIFY(ended);
    // Closing must take under 2 seconds even though the services are blocked in a call.
    QVERIFY2(closing.elapsed() < 2000, qPrintable(QString::number(closing.elapsed())));
    QDir::setCurrent(previous);
    // The services logged where they were.
    QByteArray log;
    QVERIFY(FileHelpers::readWholeFile(dir.path() + "/Velto.log", log));
    // The log is GBK and records the connection to the upgrade server.
    QVERIFY(Gbk::decode(log).contains("连接升级服务器:UpgradeService:default -h 127.0.0.1 -p "));
}

void TestWorkbench::numberingPlanSwitch()
{
    // The setting lives in sys.ini beside the program and keeps what else is there.
    const QString ini = QCoreApplication::applicationDirPath() + "/sys.ini";
    QFile::remove(ini);
    QVERIFY(FileHelpers::writeWholeFile(ini, "[SystemInfo]\r\nversion=2.0\r\n"));
    QTemporaryDir dir;
    const QString file = dir.path() + "/today.txt";
    // Five numbers: the classic plan imports only 13812345678; the current plan adds the 166, 170
    // and 192 blocks; 14012345678 is refused under both.
    QVERIFY(FileHelpers::writeWholeFile(file, "16612345678\r\n17031234567\r\n19212345678\r\n"
                                              "13812345678\r\n14012345678\r\n"));
    m_window.reset();
    MainWindow window(nullptr, QUrl("about:blank"));
    Tessary* bench = window.workbench();
    const auto source = [bench] { return bench->lists().snapshot(NumberLists::Which::Source); };
    // Imports the file through the workbench and waits up to 30 seconds for the worker.
    const auto import = [&] {
        FileDialog::setNextFileName(file);
        bench->importNum();
        QTRY_VERIFY_WITH_TIMEOUT(!bench->hasPendingWork(), 30000);
    };
    QCOMPARE(window.planBox()->currentText(), QStringLiteral("经典规则"));
    import();
    QCOMPARE(source(), QStringList{"13812345678"});

    // 现行规则: today's blocks come in (not the 13-digit range's), and 中国广电 can be moved.
    window.planBox()->setCurrentIndex(1);
    // Choosing the plan writes "current" under [Numbers] Plan in sys.ini, and the title still
    // shows the version read from that file.
    window.onPlanChosen(1);
    QCOMPARE(IniFile::readValue(ini, "Numbers", "Plan"), QStringLiteral("current"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Tessary2.0"));
    bench->lists().replace(NumberLists::Which::Source, QStringList{});
    import();
    QCOMPARE(source(), (QStringList{"16612345678", "17031234567", "19212345678", "13812345678"}));
    whenOpen<MoveBySP>([](MoveBySP* dialog) {
        // radioButton_5 is the carrier choice that takes the 192 number and nothing else from the
        // imported list.
        dialog->findChild<QRadioButton*>("radioButton_5")->setChecked(true);
        dialog->findChild<QPushButton*>("pushButton")->click();
    });
    bench->onMoveS2DBySP();
    QTRY_VERIFY_WITH_TIMEOUT(!bench->hasPendingWork(), 30000);
    QCOMPARE(bench->lists().snapshot(NumberLists::Which::Destination), QStringList{"19212345678"});
    // 输入号段 takes a segment of a block opened since the classic patterns.
    bench->lists().replace(NumberLists::Which::Source, QStringList{});
    whenOpen<SegmentDialog>([](SegmentDialog* d) {
        QTest::keyClicks(d->lineEdit, "1921234");
        d->slot_ok();
    });
    bench->setSegment();
    QTRY_VERIFY_WITH_TIMEOUT(!bench->hasPendingWork(), 30000);
    // The segment gives 10000 numbers, starting at the prefix followed by 0000.
    QCOMPARE(source().size(), 10000);
    QCOMPARE(source().first(), QStringLiteral("19212340000"));

    // Back to 经典规则: exactly the classic import again.
    window.onPlanChosen(0);
    bench->lists().replace(NumberLists::Which::Source, QStringList{});
    import();
    QCOMPARE(source(), QStringList{"13812345678"});
    // Removed so later tests start without a sys.ini.
    QFile::remove(ini);
}

// A full application object, since the workbench, dialogs and clipboard need one.
QTEST_MAIN(TestWorkbench)
#include "test_workbench.moc"
