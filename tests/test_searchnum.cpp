/*
 * Exercises the SearchNum window through its form, its public slots and its file actions, calling
 * updateNumList and updateTextEdit directly as a running crawler would. init builds a new window
 * before each test and cleanup destroys it. The window points at a database file in the run's
 * temporary folder and at two hosts on a closed local port. No window state carries from one test
 * to the next, but files in that folder do. File choosers and message boxes go through the
 * FileDialog and MessageBox helpers, whose answers are queued before each click so nothing waits
 * on a user.
 */
#include <memory>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include "DownLoadHtml.h"
#include "FileDialog.h"
#include "FileHelpers.h"
#include "Gbk.h"
#include "MessageBox.h"
#include "SearchNum.h"
#include "SearchPages.h"

// The harvester window offscreen: its form, its slots fed as the crawler would, its files, and
// crawls against a closed local port so nothing leaves the machine.
class TestSearchNum : public QObject
{
    Q_OBJECT

private:
    // Made once with the test object and kept for the whole run, so files and folders written here
    // by one test, such as the ini file or the folder failedSaveIsReported makes, are still
    // present in later ones.
    QTemporaryDir m_dir;
    // Held through unique_ptr so a test can destroy the window mid-crawl or replace it to act out
    // a restart; cleanup's reset covers every other test.
    std::unique_ptr<SearchNum> m_window;

    // Both hosts are port 1 on the loopback address, where nothing is expected to listen, so a
    // crawl starts its fetches but none of them leaves the machine.
    static SearchPages::Hosts closedHosts()
    {
        return {QStringLiteral("127.0.0.1:1"), QStringLiteral("127.0.0.1:1")};
    }
    // Distinct numbers made of "1380000" and the index padded to four digits: numbers(3) is
    // 13800000000, 13800000001, 13800000002, already ascending, so a sorted result compares equal
    // to it directly.
    static QStringList numbers(int count)
    {
        QStringList list;
        for (int i = 0; i < count; ++i)
            list << QStringLiteral("1380000%1").arg(i, 4, 10, QLatin1Char('0'));
        return list;
    }
    // Names resolve inside m_dir, the folder shared by the whole run.
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // The form lives inside the window, so widget pointers taken from it are good only until
    // m_window is reset or replaced.
    SearchNumDialog& ui() { return m_window->form(); }

private slots:
    // Registers the resource compiled into the test binary so the window's icon and the resource
    // paths checked in window() resolve.
    void initTestCase() { Q_INIT_RESOURCE(kestrawl); }
    void init()
    {
        QVERIFY(m_dir.isValid());
        // The same database path serves every test, inside the shared folder.
        m_window = std::make_unique<SearchNum>(nullptr, path("Crawler.db"), closedHosts());
    }
    void cleanup() { m_window.reset(); }

    // Each row gives a widget's object name, the object name of its direct parent, its geometry in
    // that parent's coordinates and its fixed text; a null QString skips the text check, while an
    // empty one, as for the two text edits, requires blank text.
    void widgets_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parentName");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        const QString window = QStringLiteral("SearchNumDialog");
        QTest::newRow("lineEdit") << "lineEdit" << window << QRect(230, 17, 421, 20) << QString();
        QTest::newRow("pushButton_2")
            << "pushButton_2" << window << QRect(658, 15, 61, 23) << "访问";
        QTest::newRow("webView") << "webView" << window << QRect(230, 40, 501, 241) << QString();
        QTest::newRow("label_2") << "label_2" << window << QRect(230, 290, 341, 16)
                                 << "已经搜索[0]个网页,耗时[0]秒。";
        QTest::newRow("textEdit") << "textEdit" << window << QRect(230, 310, 501, 261) << "";
        QTest::newRow("listView") << "listView" << window << QRect(740, 20, 121, 451) << QString();
        QTest::newRow("label") << "label" << window << QRect(740, 480, 111, 16) << "总计：0个号码";
        QTest::newRow("pushButton") << "pushButton" << window << QRect(750, 510, 91, 21) << "复制";
        QTest::newRow("pushButton_3")
            << "pushButton_3" << window << QRect(750, 550, 91, 21) << "保存";
        QTest::newRow("groupBox") << "groupBox" << window << QRect(10, 10, 211, 271)
                                  << "1.关键字搜索：";
        QTest::newRow("textEdit_2") << "textEdit_2"
                                    << "groupBox" << QRect(10, 20, 191, 211) << "";
        QTest::newRow("pushButton_6") << "pushButton_6"
                                      << "groupBox" << QRect(20, 240, 61, 23) << "导入";
        QTest::newRow("pushButton_7") << "pushButton_7"
                                      << "groupBox" << QRect(110, 240, 61, 23) << "保存";
        QTest::newRow("groupBox_2")
            << "groupBox_2" << window << QRect(10, 290, 211, 81) << "2.整站搜索：";
        QTest::newRow("label_3") << "label_3"
                                 << "groupBox_2" << QRect(10, 20, 111, 16) << "要搜索的网站地址：";
        QTest::newRow("lineEdit_2") << "lineEdit_2"
                                    << "groupBox_2" << QRect(10, 45, 191, 21) << QString();
        QTest::newRow("groupBox_3")
            << "groupBox_3" << window << QRect(10, 390, 211, 81) << "开始搜索";
        QTest::newRow("radioButton_2") << "radioButton_2"
                                       << "groupBox_3" << QRect(10, 20, 89, 16) << "关键字搜索";
        QTest::newRow("radioButton") << "radioButton"
                                     << "groupBox_3" << QRect(110, 20, 89, 16) << "整站搜索";
        QTest::newRow("pushButton_4") << "pushButton_4"
                                      << "groupBox_3" << QRect(10, 50, 75, 23) << "开始搜索";
        QTest::newRow("pushButton_5") << "pushButton_5"
                                      << "groupBox_3" << QRect(110, 50, 75, 23) << "停止搜索";
    }
    void widgets()
    {
        QFETCH(QString, name);
        QFETCH(QString, parentName);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        // findChild searches the whole tree, so widgets inside group boxes are found too; the
        // parent check that follows pins which box holds each one.
        auto* widget = m_window->findChild<QWidget*>(name);
        QVERIFY(widget);
        QCOMPARE(widget->parentWidget()->objectName(), parentName);
        QCOMPARE(widget->geometry(), geometry);
        // A null text means the widget's text is not fixed by the form (addresses, views).
        if (text.isNull())
            return;
        QString shown;
        // Radio and push buttons both match QAbstractButton; a widget of none of these four kinds
        // leaves shown empty and can only match an empty expected text.
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            shown = button->text();
        else if (auto* label = qobject_cast<QLabel*>(widget))
            shown = label->text();
        else if (auto* box = qobject_cast<QGroupBox*>(widget))
            shown = box->title();
        else if (auto* edit = qobject_cast<QTextEdit*>(widget))
            shown = edit->toPlainText();
        QCOMPARE(shown, text);
    }

    void window()
    {
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Kestrawl"));
        QCOMPARE(m_window->size(), QSize(869, 585));
        QVERIFY(!(m_window->windowFlags() & Qt::WindowContextHelpButtonHint));
        QVERIFY(m_window->isSizeGripEnabled());
        QVERIFY(!m_window->isModal());
        QVERIFY(!m_window->windowIcon().isNull());
        QVERIFY(QFile::exists(QStringLiteral(":/Kestrawl/ico128.ico")));
        QVERIFY(QFile::exists(QStringLiteral(":/Kestrawl/img/pushbutton_pressed.png")));
        // The form places its widgets by fixed geometry with no layout, which is what lets
        // widgets() compare exact rectangles.
        QVERIFY(!m_window->layout());
        QVERIFY(ui().radioButton_2->isChecked());
        QVERIFY(!ui().radioButton->isChecked());
        QVERIFY(ui().textEdit_2->isUndoRedoEnabled());
        // Both address fields start with an address already filled in.
        QVERIFY(!ui().lineEdit->text().isEmpty());
        QVERIFY(!ui().lineEdit_2->text().isEmpty());
        // The list view shows the window's own number model, the one updateNumList fills and the
        // tests read back.
        QCOMPARE(ui().listView->model(), m_window->numberModel());
        // No crawler exists until the first start.
        QVERIFY(!m_window->crawler());
    }

    void configuredHosts_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("baidu");
        QTest::addColumn<QString>("google");
        const SearchPages::Hosts d = SearchPages::defaultHosts();
        QTest::newRow("no file") << QByteArray() << d.baidu << d.second;
        QTest::newRow("both") << QByteArray(
                                     "[Search]\r\nbaidu=127.0.0.1:1\r\ngoogle=localhost:2\r\n")
                              << "127.0.0.1:1"
                              << "localhost:2";
        QTest::newRow("one") << QByteArray("[Search]\ngoogle = 10.0.0.1\n") << d.baidu
                             << "10.0.0.1";
        QTest::newRow("other section") << QByteArray("[Other]\nbaidu=x\n") << d.baidu << d.second;
    }
    void configuredHosts()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, baidu);
        QFETCH(QString, google);
        const QString file = path("Kestrawl.ini");
        // The ini file sits in the shared folder, so it is removed first or the "no file" row
        // would read a file left by an earlier row.
        QFile::remove(file);
        if (!ini.isEmpty())
            QVERIFY(FileHelpers::writeWholeFile(file, ini));
        // configuredHosts is static and reads only the path given, with no window involved; the
        // google key comes back in the second field.
        const SearchPages::Hosts hosts = SearchNum::configuredHosts(file);
        QCOMPARE(hosts.baidu, baidu);
        QCOMPARE(hosts.second, google);
    }

    // Batches as the crawler reports them, and the list and total afterwards.
    void updateNumList_data()
    {
        QTest::addColumn<QList<QStringList>>("batches");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("one page") << QList<QStringList>{{"13800000001", "13800000002"}}
                                  << QStringList{"13800000001", "13800000002"};
        // Repeats collapse both within one batch and across batches: the four arrivals of "twice
        // by two pages" leave three numbers.
        QTest::newRow("twice by one page")
            << QList<QStringList>{{"13800000001", "13800000001"}} << QStringList{"13800000001"};
        QTest::newRow("twice by two pages")
            << QList<QStringList>{{"13800000002", "13800000001"}, {"13800000001", "15900000000"}}
            << QStringList{"13800000001", "13800000002", "15900000000"};
        // An empty batch adds nothing but still rewrites the total.
        QTest::newRow("empty batch") << QList<QStringList>{{}} << QStringList{};
    }
    void updateNumList()
    {
        QFETCH(QList<QStringList>, batches);
        QFETCH(QStringList, expected);
        for (const QStringList& batch : batches)
            m_window->updateNumList(batch);
        // The model does not keep arrival order, so the list is sorted before comparing.
        QStringList shown = m_window->numberModel()->stringList();
        shown.sort();
        QCOMPARE(shown, expected);
        // After an update the total is written with an ASCII colon, while the form's initial text
        // in widgets_data has a full-width one; even the empty batch turns it into "总计:0个号码".
        QCOMPARE(ui().label->text(), QStringLiteral("总计:%1个号码").arg(expected.size()));
    }

    // Before any start the window counts as stopped, so a log line neither bumps the page counter
    // nor reaches the log box.
    void logIgnoredWhenStopped()
    {
        m_window->updateTextEdit(QStringLiteral("正在解析网址:http://a/"));
        QCOMPARE(ui().label_2->text(), QStringLiteral("已经搜索[0]个网页,耗时[0]秒。"));
        QVERIFY(ui().textEdit->toPlainText().isEmpty());
    }

    // A crawl of two keywords (three lines, one empty) whose pages cannot be fetched: the window
    // counts the pages fed to it, stops at once, and after the stop ignores log lines but still
    // takes numbers. A second start replaces the crawler, keeps the numbers, resets the counter.
    void crawlStartStop()
    {
        // The empty middle line is dropped, leaving two keywords, so each engine gets 2 *
        // pagesPerEngine page addresses.
        ui().textEdit_2->setPlainText(QStringLiteral("手机\n\n批发"));
        ui().pushButton_4->click();
        QPointer<DownLoadHtml> first = m_window->crawler();
        QVERIFY(first);
        QCOMPARE(first->baiduPageUrls().size(), 2 * SearchPages::pagesPerEngine);
        QCOMPARE(first->googlePageUrls().size(), 2 * SearchPages::pagesPerEngine);
        QVERIFY(first->isRunning());

        // Each "正在解析网址:" line counts as one page: two lines give [2], and the seconds stay at 0
        // within this short test.
        m_window->updateTextEdit(QStringLiteral("正在解析网址:http://a/"));
        m_window->updateTextEdit(QStringLiteral("正在解析网址:http://b/"));
        QCOMPARE(ui().label_2->text(), QStringLiteral("已经搜索[2]个网页,耗时[0]秒。"));
        QCOMPARE(ui().textEdit->toPlainText(),
                 QStringLiteral("正在解析网址:http://a/\n正在解析网址:http://b/"));
        // loadUrl shows the address in the address field; the page itself cannot come from the
        // closed port.
        m_window->loadUrl(QStringLiteral("http://127.0.0.1:1/page"));
        QCOMPARE(ui().lineEdit->text(), QStringLiteral("http://127.0.0.1:1/page"));

        QElapsedTimer clock;
        clock.start();
        // Stopping must return within a second rather than wait for the crawler's thread; the
        // thread's own end is awaited separately below, for up to five seconds.
        ui().pushButton_5->click();
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        // After the stop the counter stays at 2 and the line is not logged, yet the number that
        // follows is still taken.
        m_window->updateTextEdit(QStringLiteral("正在解析网址:http://c/"));
        QCOMPARE(ui().label_2->text(), QStringLiteral("已经搜索[2]个网页,耗时[0]秒。"));
        m_window->updateNumList({QStringLiteral("13800000001")});
        QCOMPARE(ui().label->text(), QStringLiteral("总计:1个号码"));
        // QTRY polls while running the event loop, giving the stopped crawler time to finish.
        QTRY_VERIFY_WITH_TIMEOUT(first->isFinished(), 5000);

        // A second start makes a new crawler and deletes the old one, which the QPointer shows by
        // turning null; the counter restarts, so one line reads [1], and the earlier number is
        // kept.
        ui().pushButton_4->click();
        QVERIFY(m_window->crawler() != first);
        QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), 5000);
        m_window->updateTextEdit(QStringLiteral("正在解析网址:http://d/"));
        QCOMPARE(ui().label_2->text(), QStringLiteral("已经搜索[1]个网页,耗时[0]秒。"));
        QCOMPARE(m_window->numberModel()->stringList(), QStringList{"13800000001"});
    }

    // A crawl that reaches a bound: the log says so without counting it as a page, and the
    // window stops taking log lines, as after 停止搜索. The end of a crawl already replaced
    // changes nothing.
    void crawlEndedByBound()
    {
        ui().textEdit_2->setPlainText(QStringLiteral("手机"));
        ui().pushButton_4->click();
        QPointer<DownLoadHtml> first = m_window->crawler();
        QVERIFY(first);
        m_window->updateTextEdit(QStringLiteral("正在解析网址:http://a/"));
        const QString why = QStringLiteral("已达到页数上限 (MaxPages=7)，停止搜索");
        // The test emits the crawler's own crawlEnded signal, as the crawler does when it reaches
        // a bound.
        emit first->crawlEnded(why);
        // The reason is appended to the log as a line of its own but not counted as a page: the
        // counter stays at [1].
        QCOMPARE(ui().label_2->text(), QStringLiteral("已经搜索[1]个网页,耗时[0]秒。"));
        QCOMPARE(ui().textEdit->toPlainText(), QStringLiteral("正在解析网址:http://a/\n") + why);
        // After the end the window ignores log lines, as after a stop.
        m_window->updateTextEdit(QStringLiteral("正在解析网址:http://b/"));
        QCOMPARE(ui().label_2->text(), QStringLiteral("已经搜索[1]个网页,耗时[0]秒。"));

        ui().pushButton_4->click();
        QVERIFY(m_window->crawler() != first);
        const QString log = ui().textEdit->toPlainText();
        // The replaced crawler may already be deleted, so the late signal is sent only while it
        // still exists.
        if (first)
            emit first->crawlEnded(why);
        m_window->updateTextEdit(QStringLiteral("正在解析网址:http://c/"));
        // The stale end neither logged its reason again nor stopped the new crawl, whose line is
        // still appended.
        QCOMPARE(ui().textEdit->toPlainText(), log + QStringLiteral("\n正在解析网址:http://c/"));
    }

    // Starting over and over without waiting, then closing mid-crawl, must neither block
    // the window for long nor crash.
    void restartAndCloseWhileRunning_data()
    {
        QTest::addColumn<bool>("wholeSite");
        QTest::newRow("keywords") << false;
        QTest::newRow("whole site") << true;
    }
    void restartAndCloseWhileRunning()
    {
        QFETCH(bool, wholeSite);
        ui().textEdit_2->setPlainText(QStringLiteral("a"));
        ui().lineEdit_2->setText(QStringLiteral("http://127.0.0.1:1/"));
        (wholeSite ? ui().radioButton : ui().radioButton_2)->setChecked(true);
        QElapsedTimer clock;
        clock.start();
        // Three starts in a row, each replacing a crawler still running, must together take under
        // two seconds.
        for (int i = 0; i < 3; ++i)
            ui().pushButton_4->click();
        QVERIFY(m_window->crawler()->isRunning());
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        // Lets the last crawl run for a moment so that closing meets it mid-work.
        QTest::qWait(300);
        clock.restart();
        // Destroying the window with a crawl running must finish within five seconds and not
        // crash.
        m_window.reset();
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    }

    // Stopping before any start does nothing and creates no crawler.
    void stopWithoutCrawler()
    {
        ui().pushButton_5->click();
        QVERIFY(!m_window->crawler());
    }

    // Each row: how many numbers there are, the name answered to the save chooser (relative to the
    // current folder, which save() moves into a temporary one), the file expected with "_<count>条"
    // before ".txt", and its size. Numbers are 11 digits joined by CRLF with none after the last:
    // 25 give 25 * 11 + 24 * 2 = 323 bytes, 3 give 37. A null written name means no file:
    // "abcd.txt" is refused, a null answer cancels, and an empty list never opens the chooser.
    void save_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::addColumn<int>("bytes");
        QTest::newRow("25 numbers") << 25 << "out/list.txt"
                                    << "out/list_25条.txt" << 323;
        QTest::newRow("one number") << 1 << "单个号码文件.txt"
                                    << "单个号码文件_1条.txt" << 11;
        QTest::newRow("9 characters") << 3 << "abcde.txt"
                                      << "abcde_3条.txt" << 37;
        QTest::newRow("8 characters") << 3 << "abcd.txt" << QString() << 0;
        QTest::newRow("cancelled") << 3 << QString() << QString() << 0;
        QTest::newRow("empty list") << 0 << "empty.txt" << QString() << 0;
    }
    // Ctrl+C copies the numbers, Ctrl+S saves them; the save chooser reopens where it was used.
    void shortcutsAndRememberedFolder()
    {
        // Test mode moves QStandardPaths' writable locations to test folders, keeping anything the
        // window stores there out of the user's own.
        QStandardPaths::setTestModeEnabled(true);
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        // Key clicks reach shortcuts only on an active window, hence the show, activation and
        // wait.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_window->updateNumList(numbers(2));
        ui().listView->setFocus();
        QTest::keyClick(m_window.get(), Qt::Key_C, Qt::ControlModifier);
        // In the list's own order, which is not the order they arrived in.
        QStringList copied = QApplication::clipboard()->text().split('\n');
        copied.sort();
        QCOMPARE(copied, numbers(2));
        QTemporaryDir dir;
        // The chooser answers with this path; with two numbers the window writes found_2条.txt
        // beside it.
        FileDialog::setNextFileName(dir.filePath("found.txt"));
        QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(QFileInfo::exists(dir.filePath("found_2条.txt")));
        // The next save (after a restart too: the folder is in the user's settings) opens there.
        m_window = std::make_unique<SearchNum>(nullptr, path("Crawler.db"), closedHosts());
        m_window->updateNumList(numbers(1));
        // A null answer cancels, so onSave writes nothing and only the folder the chooser opened
        // in is checked.
        FileDialog::setNextFileName(QString());
        m_window->onSave();
        QCOMPARE(FileDialog::lastDir(), dir.path());
    }

    void save()
    {
        QFETCH(int, count);
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QFETCH(int, bytes);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("out"));
        const QString previous = QDir::currentPath();
        // Relative names now resolve inside the temporary folder; the old current folder comes
        // back right after the click, before any check can return early.
        QDir::setCurrent(dir.path());
        m_window->updateNumList(numbers(count));
        FileDialog::setNextFileName(chosen);
        ui().pushButton_3->click();
        QDir::setCurrent(previous);
        // An empty list asks for no file at all.
        QCOMPARE(FileDialog::pendingAnswers(), count == 0 ? 1 : 0);

        // Both the temporary folder and its "out" subfolder are listed, so a stray file in either
        // would show up.
        const QStringList files = QDir(dir.path()).entryList(QDir::Files) +
                                  QDir(dir.filePath("out")).entryList(QDir::Files);
        if (written.isNull()) {
            QVERIFY(files.isEmpty());
            return;
        }
        // Caption and filter are checked only where a file was written, which is where the chooser
        // opened.
        QCOMPARE(FileDialog::lastCaption(), QStringLiteral("导出号码"));
        QCOMPARE(FileDialog::lastFilter(), QStringLiteral("Txt Files(*.txt)"));
        QCOMPARE(files.size(), 1);
        QByteArray content;
        QVERIFY(FileHelpers::readWholeFile(dir.filePath(written), content));
        QCOMPARE(content.size(), bytes);
        QStringList expected = numbers(count);
        // Digits only, so Latin-1 decoding is exact; splitting on CRLF also proves the separator.
        QStringList saved = QString::fromLatin1(content).split(QStringLiteral("\r\n"));
        saved.sort();
        QCOMPARE(saved, expected);
    }

    void saveNumbersShortName_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("ok");
        QTest::newRow("4 characters") << "abcd" << false;
        QTest::newRow("5 characters") << "abcde" << true;
    }
    void saveNumbersShortName()
    {
        QFETCH(QString, base);
        QFETCH(bool, ok);
        QTemporaryDir dir;
        const QString previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        // saveNumbers takes the numbers already joined and counts them itself: two lines give the
        // "_2条" suffix. A base of four characters is refused and nothing is written; five are
        // accepted.
        const bool saved =
            SearchNum::saveNumbers(QStringLiteral("13800000000\r\n13800000001"), base);
        QDir::setCurrent(previous);
        QCOMPARE(saved, ok);
        QCOMPARE(QFile::exists(dir.filePath(base + QStringLiteral("_2条.txt"))), ok);
    }

    // Each row is the editor's text and the exact bytes saved: line feeds become CRLF, a trailing
    // newline is kept, and the text is GBK-encoded; the last row gives its expected bytes
    // literally.
    void keywordRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("lines") << "手机\n\n批发 市场"
                               << Gbk::encode(QStringLiteral("手机\r\n\r\n批发 市场"));
        QTest::newRow("ascii") << "a\nb\n" << QByteArray("a\r\nb\r\n");
        QTest::newRow("one line") << "号码" << QByteArray("\xba\xc5\xc2\xeb");
    }
    void keywordRoundTrip()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        const QString file = path("关键字.txt");
        ui().textEdit_2->setPlainText(text);
        FileDialog::setNextFileName(file);
        ui().pushButton_7->click();
        QCOMPARE(FileDialog::lastCaption(), QStringLiteral("保存关键字"));
        QCOMPARE(FileDialog::lastFilter(), QStringLiteral("Txt Files(*.txt)"));
        QByteArray content;
        QVERIFY(FileHelpers::readWholeFile(file, content));
        QCOMPARE(content, bytes);

        // Replacing the text first makes the import prove it read the file, turning CRLF back into
        // the editor's line feeds.
        ui().textEdit_2->setPlainText(QStringLiteral("old"));
        FileDialog::setNextFileName(file);
        ui().pushButton_6->click();
        QCOMPARE(FileDialog::lastCaption(), QStringLiteral("导入关键字"));
        QCOMPARE(ui().textEdit_2->toPlainText(), text);
    }

    // A save that cannot be written says so, naming the file; the harvest stays in the window.
    void failedSaveIsReported_data()
    {
        QTest::addColumn<bool>("keywords");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("reported");
        QTest::newRow("numbers, missing folder") << false << "nosuch/list.txt"
                                                 << "nosuch/list_3条.txt";
        QTest::newRow("numbers, a folder of that name") << false << "taken.txt"
                                                        << "taken_3条.txt";
        QTest::newRow("keywords, missing folder") << true << "nosuch/keys.txt"
                                                  << "nosuch/keys.txt";
        QTest::newRow("keywords, full disk") << true << "/dev/full"
                                             << "/dev/full";
    }
    void failedSaveIsReported()
    {
        QFETCH(bool, keywords);
        QFETCH(QString, chosen);
        QFETCH(QString, reported);
        // A folder carrying the name the numbers save would write, so that row's write meets a
        // directory; mkpath succeeds again on later rows because the shared folder keeps it.
        QVERIFY(QDir(m_dir.path()).mkpath("taken_3条.txt"));
        // Absolute names such as /dev/full are used as given; other names go into the shared
        // folder.
        const auto inDir = [this](const QString& name) {
            return name.startsWith('/') ? name : path(name);
        };
        m_window->updateNumList(numbers(3));
        ui().textEdit_2->setPlainText(QStringLiteral("手机\n号码"));
        const int before = MessageBox::count();
        // Answered in advance so the box returns at once.
        MessageBox::setNextAnswer(QMessageBox::Ok);
        FileDialog::setNextFileName(inDir(chosen));
        (keywords ? ui().pushButton_7 : ui().pushButton_3)->click();
        QCOMPARE(MessageBox::count(), before + 1);
        // The message names the file actually tried, with native separators: for numbers the name
        // with "_3条" inserted, for keywords the name as chosen.
        QCOMPARE(MessageBox::lastText(),
                 QStringLiteral("无法写入文件：\n") + QDir::toNativeSeparators(inDir(reported)));
        // A failed save leaves all three numbers in the list.
        QCOMPARE(m_window->numberModel()->rowCount(), 3);

        // Written where it can be, without a word (armed all the same, so a box would not
        // block the test).
        MessageBox::setNextAnswer(QMessageBox::Ok);
        FileDialog::setNextFileName(path("fine.txt"));
        (keywords ? ui().pushButton_7 : ui().pushButton_3)->click();
        // Still one box in all: a save that succeeds shows none.
        QCOMPARE(MessageBox::count(), before + 1);
    }

    void keywordEdgeCases()
    {
        // Nothing to save: no dialog at all.
        FileDialog::setNextFileName(path("never.txt"));
        ui().pushButton_7->click();
        QVERIFY(!QFile::exists(path("never.txt")));
        QCOMPARE(FileDialog::pendingAnswers(), 1);

        // A cancelled save writes nothing; asked again, the user picks a file.
        ui().textEdit_2->setPlainText(QStringLiteral("手机"));
        // Answers are used in order: the null one cancels this click, the path answers the next.
        FileDialog::setNextFileNames({QString(), path("keys.txt")});
        ui().pushButton_7->click();
        QVERIFY(!QFile::exists(path("keys.txt")));
        QCOMPARE(FileDialog::pendingAnswers(), 1);
        ui().pushButton_7->click();
        QVERIFY(QFile::exists(path("keys.txt")));
        QCOMPARE(FileDialog::pendingAnswers(), 0);

        // A cancelled import leaves the box; an unreadable file empties it.
        ui().textEdit_2->setPlainText(QStringLiteral("kept"));
        FileDialog::setNextFileName(QString());
        ui().pushButton_6->click();
        QCOMPARE(ui().textEdit_2->toPlainText(), QStringLiteral("kept"));
        FileDialog::setNextFileName(path("missing.txt"));
        ui().pushButton_6->click();
        // Importing a file that cannot be read leaves the editor empty rather than keeping the old
        // text.
        QCOMPARE(ui().textEdit_2->toPlainText(), QString());
    }

    void copy_data()
    {
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QString>("clipboard");
        // An empty list copies an empty text, and duplicates collapse to a single number.
        QTest::newRow("empty") << QStringList{} << "";
        QTest::newRow("one") << QStringList{"13800000001"} << "13800000001";
        QTest::newRow("duplicates") << QStringList{"13800000001", "13800000001"} << "13800000001";
    }
    void copy()
    {
        QFETCH(QStringList, found);
        QFETCH(QString, clipboard);
        // The leftover text shows that copying replaces the clipboard even when there is nothing
        // to copy.
        QApplication::clipboard()->setText(QStringLiteral("left over"));
        m_window->updateNumList(found);
        ui().pushButton->click();
        QCOMPARE(QApplication::clipboard()->text(), clipboard);
    }

    void copyJoinsWithLineFeeds()
    {
        m_window->updateNumList(numbers(3));
        ui().pushButton->click();
        // Copied numbers are joined with line feeds, unlike the CRLF of saved files.
        QStringList copied = QApplication::clipboard()->text().split(QLatin1Char('\n'));
        copied.sort();
        QCOMPARE(copied, numbers(3));
    }
};

// QTEST_MAIN creates the QApplication the window and clipboard need, then runs the private slots
// above.
QTEST_MAIN(TestSearchNum)
#include "test_searchnum.moc"
