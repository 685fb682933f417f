/*
 * Drives the FileCompare dialog against a Tessary window under QtTest; the FileDialog and
 * MessageBox calls take scripted answers through setNextFileName and setNextAnswer, and record
 * captions, titles and counts for the checks. Each test builds a fresh window and dialog in init
 * and drops the dialog before the window in cleanup, so a request the dialog queued in the
 * window's controller can outlive the dialog. The three input files are written once into a
 * temporary folder. settle must run before any result is read. The last test runs the CLI_PATH
 * executable and compares its printout and files with the dialog's.
 */
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QProgressBar>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QtTest>

#include "FileCompare.h"
#include "FileDialog.h"
#include "FileHelpers.h"
#include "Gbk.h"
#include "HeldPipe.h"
#include "MessageBox.h"
#include "Tessary.h"

// The compare dialog: its guards, its workers reporting into the result list, loading a result,
// closing while a worker runs; and tessary-cli writing the same bytes.
class TestFileCompare : public QObject
{
    Q_OBJECT

private:
    // Holds the inputs for the whole run; each test writes its outputs into a subfolder of its own
    // (reported, queued, orphan, dialog-*, cli-*), so tests never overwrite each other's results.
    QTemporaryDir m_dir;
    // The dialog's requests run in the window's queue; the window shows their errors.
    std::unique_ptr<Tessary> m_window;
    // Members are destroyed in reverse order, so the dialog goes before the window it was built
    // from.
    std::unique_ptr<FileCompare> m_dialog;

    QString path(const QString& name) const { return m_dir.path() + "/" + name; }

    // The right-hand result list; the cast relies on the dialog's view being backed by a
    // QStringListModel, as every test here does.
    QStringList results() const
    {
        return static_cast<QStringListModel*>(m_dialog->listView_2->model())->stringList();
    }
    // The files queued for onZhengHe, in the order onAddFile accepted them.
    QStringList mergeList() const
    {
        return static_cast<QStringListModel*>(m_dialog->listView->model())->stringList();
    }

    // Waits for the last worker to finish and its reports to arrive.
    void settle()
    {
        // Both checks are needed: the queue can be empty before the last report reaches the
        // dialog. QTRY_* spins the event loop while waiting, so queued signals are delivered
        // meanwhile; the progress check uses the default QTRY timeout.
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->hasPendingWork(), 30000);
        QTRY_COMPARE(m_dialog->progressBar->value(), 100);
    }

    // lineEdit holds the main file, lineEdit_2 the auxiliary file and lineEdit_3 the output
    // folder, as the export and merge slots read them.
    void fillCompare(const QString& main, const QString& aux, const QString& folder)
    {
        m_dialog->lineEdit->setText(main);
        m_dialog->lineEdit_2->setText(aux);
        m_dialog->lineEdit_3->setText(folder);
    }

    // The chooser's answer must be set before onAddFile opens it; an empty name behaves as a
    // cancelled chooser.
    void addFile(const QString& file)
    {
        FileDialog::setNextFileName(file);
        m_dialog->onAddFile();
    }

    // name -> bytes of every file in a folder.
    static QMap<QString, QByteArray> contents(const QString& folder)
    {
        QMap<QString, QByteArray> files;
        for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files)) {
            QByteArray bytes;
            FileHelpers::readWholeFile(info.filePath(), bytes);
            files.insert(info.fileName(), bytes);
        }
        return files;
    }

private slots:
    void initTestCase()
    {
        // Silences debug output from the code under test, so the log holds only QtTest's own
        // lines.
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
        QVERIFY(m_dir.isValid());
        // Main list: a duplicated number, a line with a leading space, one with full-width digits,
        // a ten-digit number and plain eleven-digit numbers. It goes through Gbk::encode because
        // of the full-width characters.
        QVERIFY(FileHelpers::writeWholeFile(
            path("main.txt"), Gbk::encode(QStringLiteral(
                                  "13800138000\r\n13800138000\r\n15912345678\r\n 13700000000\r\n"
                                  "13８００１３８０００\r\n1380013800\r\n18612345678\r\n"))));
        // ASCII bytes written as they are; the last line ends in a bare LF, unlike the CRLF lines
        // before it.
        QVERIFY(FileHelpers::writeWholeFile(path("aux.txt"),
                                            "13800138000\r\n18612345678\r\n18612345678\r\n"
                                            "13512345678\r\n13512345678\n"));
        // Shares 15912345678 with main.txt and 13800138000 with both other files, which the merge
        // output in operationsReportEveryFile checks.
        QVERIFY(FileHelpers::writeWholeFile(path("third.txt"),
                                            "15912345678\r\n13900000000\r\n13800138000\r\n"));
    }
    void init()
    {
        m_window = std::make_unique<Tessary>(nullptr, QUrl("about:blank"));
        // The dialog sends its work through the window's controller, so the window's
        // hasPendingWork tells when the dialog's operations are done.
        m_dialog = std::make_unique<FileCompare>(m_window->controller());
    }
    void cleanup()
    {
        // The dialog is built from the window's controller, so it goes first.
        m_dialog.reset();
        m_window.reset();
    }

    void opensEmpty();
    void compareNeedsAllThreeFields_data();
    void compareNeedsAllThreeFields();
    void mergeListGuards();
    void operationsReportEveryFile();
    void folderThatCannotBeMadeIsShown();
    void loadResult_data();
    void loadResult();
    void waitsForTheWindowsRequests();
    void closedWhileWorkerRuns();
    void cliWritesTheSameFiles_data();
    void cliWritesTheSameFiles();
};

void TestFileCompare::opensEmpty()
{
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("文件对比"));
    QCOMPARE(m_dialog->size(), QSize(573, 490));
    QCOMPARE(m_dialog->progressBar->value(), 0);
    // The default output folder is built from the desktop directory that FileDialog reports.
    QCOMPARE(m_dialog->lineEdit_3->text(), FileDialog::desktopDir() + "/Tessary文件对比");
    QVERIFY(results().isEmpty() && mergeList().isEmpty());
    // The placeholder entry shows that getNumbers replaces the list's contents rather than
    // appending to them, and it returns true while nothing has been loaded.
    QStringList numbers{"x"};
    QVERIFY(m_dialog->getNumbers(numbers));
    QVERIFY(numbers.isEmpty());

    // The choosers fill their fields; cancelling leaves them.
    FileDialog::setNextFileName(path("main.txt"));
    m_dialog->onOpenFile1();
    QCOMPARE(FileDialog::lastCaption(), QStringLiteral("打开文件"));
    // An empty answer acts as a cancel: lineEdit keeps the main.txt path from the call before, as
    // checked below.
    FileDialog::setNextFileName(QString());
    m_dialog->onOpenFile1();
    // The folder chooser has its own caption and writes into lineEdit_3, replacing the desktop
    // default.
    FileDialog::setNextFileName(m_dir.path());
    m_dialog->onOpenFile3();
    QCOMPARE(FileDialog::lastCaption(), QStringLiteral("打开文件夹"));
    QCOMPARE(m_dialog->lineEdit->text(), path("main.txt"));
    QCOMPARE(m_dialog->lineEdit_3->text(), m_dir.path());
}

void TestFileCompare::compareNeedsAllThreeFields_data()
{
    QTest::addColumn<QString>("main");
    QTest::addColumn<QString>("aux");
    QTest::addColumn<QString>("folder");
    // Each row leaves exactly one of the three fields empty; the test makes the other names
    // absolute and keeps the empty one empty.
    QTest::addRow("no main") << ""
                             << "aux.txt"
                             << "out";
    QTest::addRow("no auxiliary") << "main.txt"
                                  << ""
                                  << "out";
    QTest::addRow("no folder") << "main.txt"
                               << "aux.txt"
                               << "";
}

void TestFileCompare::compareNeedsAllThreeFields()
{
    QFETCH(QString, main);
    QFETCH(QString, aux);
    QFETCH(QString, folder);
    fillCompare(main.isEmpty() ? "" : path(main), aux.isEmpty() ? "" : path(aux),
                folder.isEmpty() ? "" : path(folder));
    // Both export buttons are tried with the same incomplete fields; neither may queue work nor
    // create the output folder.
    m_dialog->onExport2File();
    m_dialog->onExport3File();
    QVERIFY(!m_window->hasPendingWork());
    QVERIFY(!QFileInfo::exists(path("out")));
}

void TestFileCompare::mergeListGuards()
{
    // Nothing to merge, or nowhere to write: nothing sent.
    m_dialog->onZhengHe();
    QVERIFY(!m_window->hasPendingWork());
    addFile(path("main.txt"));
    addFile(path("aux.txt"));
    // Adding main.txt a second time is ignored, and so is the cancelled chooser below, leaving two
    // entries in insertion order.
    addFile(path("main.txt"));
    FileDialog::setNextFileName(QString());
    m_dialog->onAddFile();
    QCOMPARE(mergeList(), (QStringList{path("main.txt"), path("aux.txt")}));
    // With no output folder, even a non-empty list sends nothing.
    m_dialog->lineEdit_3->clear();
    m_dialog->onZhengHe();
    QVERIFY(!m_window->hasPendingWork());

    // Delete removes the current entry only; with none current, nothing.
    m_dialog->onDeleteFile();
    QCOMPARE(mergeList().size(), 2);
    // Row 0 is main.txt, so removing it leaves aux.txt alone.
    m_dialog->listView->setCurrentIndex(m_dialog->listView->model()->index(0, 0));
    m_dialog->onDeleteFile();
    QCOMPARE(mergeList(), QStringList{path("aux.txt")});
}

void TestFileCompare::operationsReportEveryFile()
{
    // Two operations one after the other both report into the right-hand list, in order.
    const QString out = path("reported");
    // All three operations write into the same folder, so their reports pile up in one list.
    fillCompare(path("main.txt"), path("aux.txt"), out);
    m_dialog->onExport2File();
    settle();
    m_dialog->onExport3File();
    settle();
    addFile(path("main.txt"));
    addFile(path("aux.txt"));
    addFile(path("third.txt"));
    m_dialog->onZhengHe();
    settle();
    // Expected order: the two files from onExport2File, the three from onExport3File, then the
    // three from onZhengHe. The count suffixes are part of the names the dialog produces.
    QCOMPARE(results(),
             (QStringList{out + "/main-相同号码文件.txt", out + "/main-不同号码文件.txt",
                          out + "/文件交集_2条.txt", out + "/main-去除文件交集_3条.txt",
                          out + "/aux-去除文件交集_2条.txt", out + "/文件并集.txt",
                          out + "/只出现过一次数据.txt", out + "/至少重复一次号码文件.txt"}));
    // Every reported path must exist as a file, not merely be listed.
    for (const QString& file : results())
        QVERIFY2(QFileInfo(file).isFile(), qPrintable(file));
    QByteArray repeated;
    FileHelpers::readWholeFile(out + "/至少重复一次号码文件.txt", repeated);
    // One CRLF line for each number found in more than one place. 13512345678 is absent: of its
    // two lines in aux.txt only one ends in CRLF.
    QCOMPARE(repeated, QByteArray("15912345678\r\n18612345678\r\n13800138000\r\n"));
    QCOMPARE(MessageBox::count(), 0);
}

void TestFileCompare::folderThatCannotBeMadeIsShown()
{
    // The error box closes with this answer, so no user is needed.
    MessageBox::setNextAnswer(QMessageBox::Close);
    const int before = MessageBox::count();
    // The output folder lies under main.txt, a regular file, so it cannot be created. The error
    // reaches a message box through the window and names that path, and no result is listed.
    fillCompare(path("main.txt"), path("aux.txt"), path("main.txt") + "/out");
    m_dialog->onExport2File();
    settle();
    QCOMPARE(MessageBox::count(), before + 1);
    QCOMPARE(MessageBox::lastTitle(), QStringLiteral("错误"));
    QVERIFY(MessageBox::lastText().contains(path("main.txt") + "/out"));
    QVERIFY(results().isEmpty());
}

void TestFileCompare::loadResult_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("numbers");
    // Only lines that are exactly the bare number after CRLF splitting are loaded: the lines with
    // a leading or trailing space and the ten-digit line are dropped, while the duplicate
    // 18612345678 is kept.
    QTest::addRow("exact lines only")
        << QByteArray("13800138000\r\n 13800138000\r\n1380013800\r\n13800138000 \r\n"
                      "18612345678\r\n18612345678\r\n")
        << QStringList{"13800138000", "18612345678", "18612345678"};
    // With LF endings the whole file is one piece, which matches no number, so nothing loads.
    QTest::addRow("LF line ends are one piece")
        << QByteArray("13800138000\n18612345678\n") << QStringList{};
    // Empty content means the file is not written at all, so reflash names a missing file.
    QTest::addRow("unreadable") << QByteArray() << QStringList{};
}

void TestFileCompare::loadResult()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, numbers);
    const QString file = path("result.txt");
    // Rows share this path, and the unreadable row needs it absent.
    QFile::remove(file);
    if (!content.isEmpty())
        QVERIFY(FileHelpers::writeWholeFile(file, content));
    m_dialog->show();
    // No item chosen: nothing happens and the dialog stays.
    m_dialog->reflash(file);
    m_dialog->onAddSrcNum();
    QVERIFY(m_dialog->isVisible());
    // Selecting row 0, the file reflash just listed, lets onAddSrcNum load it and hide the dialog,
    // even when the file is missing or yields no numbers.
    m_dialog->listView_2->setCurrentIndex(m_dialog->listView_2->model()->index(0, 0));
    m_dialog->onAddSrcNum();
    QVERIFY(!m_dialog->isVisible());
    QStringList loaded;
    // After a load, getNumbers hands back the loaded numbers and returns false in every row.
    QVERIFY(!m_dialog->getNumbers(loaded));
    QCOMPARE(loaded, numbers);
}

void TestFileCompare::waitsForTheWindowsRequests()
{
    // The window is busy with a long import: a compare clicked meanwhile waits its turn, and
    // two clicks run one after the other instead of writing the same files at once.
    HeldPipe pipe(path("busy"));
    // HeldPipe keeps this import blocked until finish is called, so the window's queue stays busy
    // for as long as the test wants.
    m_window->controller().submit(WorkRequest::importFile(pipe.path, false));
    const QString out = path("queued");
    fillCompare(path("main.txt"), path("aux.txt"), out);
    m_dialog->onExport2File();
    m_dialog->onExport2File();
    // Gives a compare that did not wait 300 ms to show itself; its folder and its results must
    // still be absent.
    QTest::qWait(300);
    QVERIFY(!QFileInfo::exists(out));
    QVERIFY(results().isEmpty());
    // Ending the import lets the queue run: the import first, then each compare in turn.
    pipe.finish("13700137000\r\n");
    settle();
    const QStringList once{out + "/main-相同号码文件.txt", out + "/main-不同号码文件.txt"};
    // Each click reports its own two files, so the same pair appears twice.
    QCOMPARE(results(), once + once);
    // The import itself completed with the single number written to the pipe.
    QCOMPARE(m_window->lists().snapshot(NumberLists::Which::Source), QStringList{"13700137000"});
}

void TestFileCompare::closedWhileWorkerRuns()
{
    // The request finishes its files after the dialog is gone, and reports to nobody.
    const QString out = path("orphan");
    fillCompare(path("main.txt"), path("aux.txt"), out);
    m_dialog->onExport3File();
    // The dialog is destroyed right after queuing; the request still runs in the window's queue.
    m_dialog.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->hasPendingWork(), 30000);
    // All three output files still appear.
    QCOMPARE(QDir(out).entryList(QDir::Files).size(), 3);
    m_dialog = std::make_unique<FileCompare>(m_window->controller());
}

void TestFileCompare::cliWritesTheSameFiles_data()
{
    QTest::addColumn<QString>("command");
    // Row names are the dialog's operations; the column holds the CLI command for each.
    QTest::addRow("导出两个文件") << "compare";
    QTest::addRow("导出三个文件") << "split3";
    QTest::addRow("整合文件") << "merge";
}

void TestFileCompare::cliWritesTheSameFiles()
{
    QFETCH(QString, command);
    // Separate output folders per command and per side, so the two runs never share files.
    const QString byDialog = path("dialog-" + command);
    const QString byCli = path("cli-" + command);
    const QStringList inputs{path("main.txt"), path("aux.txt"), path("third.txt")};
    if (command == "merge") {
        m_dialog->lineEdit_3->setText(byDialog);
        for (const QString& file : inputs)
            addFile(file);
        m_dialog->onZhengHe();
    } else {
        fillCompare(inputs[0], inputs[1], byDialog);
        // compare matches onExport2File and split3 matches onExport3File; both use only main and
        // aux.
        command == "compare" ? m_dialog->onExport2File() : m_dialog->onExport3File();
    }
    settle();

    QProcess cli;
    // CLI_PATH is a preprocessor macro naming the tool's executable. merge gets all three inputs
    // and the other commands the first two; --to names the output folder.
    cli.start(QStringLiteral(CLI_PATH),
              QStringList{command} << (command == "merge" ? inputs : QStringList(inputs.mid(0, 2)))
                                   << "--to" << byCli);
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 0);
    // It names each file as it writes it, in the dialog's order.
    QStringList printed = QString::fromLocal8Bit(cli.readAllStandardOutput()).split('\n');
    printed.removeAll(QString());
    QStringList expected = results();
    // The dialog's reported paths, with its folder swapped for the CLI's, give the list the CLI
    // must print.
    expected.replaceInStrings(byDialog, byCli);
    QCOMPARE(printed, expected);
    const QMap<QString, QByteArray> dialogFiles = contents(byDialog);
    // compare writes two files and the other commands three, which also keeps two empty folders
    // from comparing equal.
    QCOMPARE(dialogFiles.size(), command == "compare" ? 2 : 3);
    QCOMPARE(contents(byCli), dialogFiles);
}

QTEST_MAIN(TestFileCompare)
#include "test_filecompare.moc"
