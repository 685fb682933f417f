/*
 * Qt Test checks of a Tessary window's comfort features and of UndoHistory on its own. init builds
 * a fresh window before each test function and cleanup destroys it, so list and history state
 * never carries over. Tests first queue what the next file dialog returns
 * (FileDialog::setNextFileName) or how the next message box is answered, then trigger the action.
 * After each action, settle waits for background work to finish, and the result is read back
 * through list snapshots.
 */
#include <functional>

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include "FileDialog.h"
#include "FileHelpers.h"
#include "MessageBox.h"
#include "NumberLists.h"
#include "StandardTexts.h"
#include "Tessary.h"
#include "UndoHistory.h"

// Undo and redo, drag and drop, the keyboard, remembered folders.
class TestComforts : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Tessary> m_window;
    // One temporary folder for the whole test object, so test files from every test and data row
    // are written into it.
    QTemporaryDir m_dir;

    // Returns the full path so it can be passed to a file dialog or a drop URL.
    QString file(const QString& name, const QByteArray& content)
    {
        const QString path = m_dir.path() + "/" + name;
        FileHelpers::writeWholeFile(path, content);
        return path;
    }
    QStringList source() { return m_window->lists().snapshot(NumberLists::Which::Source); }
    QStringList destination()
    {
        return m_window->lists().snapshot(NumberLists::Which::Destination);
    }
    // QTRY polls while processing events, so queued work can finish; after 30 seconds still
    // pending, the check fails.
    void settle() { QTRY_VERIFY_WITH_TIMEOUT(!m_window->hasPendingWork(), 30000); }
    // Settling after every click makes the next step see the finished result of this one.
    void click(QPushButton* button)
    {
        button->click();
        settle();
    }

private slots:
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
        // Sends standard locations to test folders, so settings written here stay out of the
        // user's real ones.
        QStandardPaths::setTestModeEnabled(true);
    }
    void init() { m_window = std::make_unique<Tessary>(nullptr, QUrl("about:blank")); }
    void cleanup() { m_window.reset(); }

    void historyKeepsStepsWithinLimits();
    void undoRedo_data();
    void undoRedo();
    void dropFilesAndText();
    void shortcuts();
    void rememberedFolders();
    void qtTextsInChinese();
};

void TestComforts::historyKeepsStepsWithinLimits()
{
    NumberList big;
    // 100000 codes, so that big's storage dominates the byte counts below.
    for (int i = 0; i < 100000; ++i)
        big.appendCode(13800000000ULL + NumberList::Code(i));
    // b and c each add one code, so b is bigger than big and c is bigger than b; big + b fits the
    // limit, while big + b + c does not.
    NumberList b = big;
    b.appendCode(13900000000ULL);
    NumberList c = b;
    c.appendCode(13900000001ULL);
    // Room for b and c but not for big as well: the oldest step goes first.
    UndoHistory history(50, b.storageBytes() + c.storageBytes());
    QVERIFY(history.record(NumberList(), NumberList()));
    // A state identical to the current one is not recorded, and record returns false.
    QVERIFY(!history.record(NumberList(), NumberList()));
    QVERIFY(history.record(big, NumberList()));
    // The same storage in both lists is counted once.
    QVERIFY(history.record(big, big));
    // The empty first state costs nothing, and big is counted once across both steps that hold it.
    QCOMPARE(history.bytes(), big.storageBytes());
    QVERIFY(history.record(b, NumberList()));
    // Recording c exceeds the limit, so the oldest steps are dropped (empty, then both big steps)
    // until only b and c remain, exactly at the limit.
    QVERIFY(history.record(c, NumberList()));
    QCOMPARE(history.bytes(), b.storageBytes() + c.storageBytes());
    QCOMPARE(history.steps(), 2);
    QCOMPARE(history.undo().source.size(), b.size());
    // b is now the oldest state, so there is nothing left to undo.
    QVERIFY(!history.canUndo());
    QCOMPARE(history.redo().source.size(), c.size());

    // At most maxSteps states, the current one always kept.
    UndoHistory short3(3);
    for (int i = 0; i < 6; ++i)
        short3.record(NumberList{QString::number(13800000000LL + i)}, NumberList());
    // Six distinct states with a limit of three leave the last three, so the current state is the
    // one with i = 5.
    QCOMPARE(short3.steps(), 3);
    QCOMPARE(short3.current().source.first(), QStringLiteral("13800000005"));
    // A one-byte limit is smaller than any non-empty list, yet the current state is kept, leaving
    // exactly one step.
    UndoHistory tiny(50, 1);
    tiny.record(big, NumberList());
    tiny.record(b, NumberList());
    QCOMPARE(tiny.steps(), 1);
    QCOMPARE(tiny.current().source.size(), b.size());
}

void TestComforts::undoRedo_data()
{
    // Each row lists step names to replay, then the expected source and destination afterwards;
    // the imported file's order is 139…, 138…, 186….
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("source");
    QTest::addColumn<QStringList>("destination");
    QTest::addRow("clear, undo") << QStringList{"import", "clear", "undo"}
                                 << QStringList{"13900000000", "13800000000", "18612345678"}
                                 << QStringList{};
    QTest::addRow("clear, undo, redo")
        << QStringList{"import", "clear", "undo", "redo"} << QStringList{} << QStringList{};
    QTest::addRow("sort, move all, undo twice")
        << QStringList{"import", "sort", "moveAll", "undo", "undo"}
        << QStringList{"13900000000", "13800000000", "18612345678"} << QStringList{};
    QTest::addRow("move all, undo")
        << QStringList{"import", "moveAll", "undo"}
        << QStringList{"13900000000", "13800000000", "18612345678"} << QStringList{};
    QTest::addRow("export by carrier, undo")
        << QStringList{"import", "exportSP", "undo"}
        << QStringList{"13900000000", "13800000000", "18612345678"} << QStringList{};
    // Exporting by carrier takes the exported numbers out of the source, so the source ends empty.
    QTest::addRow("export takes every carrier's numbers")
        << QStringList{"import", "exportSP"} << QStringList{} << QStringList{};
    // exportAll records no step, so the undo reverts the sort and restores file order.
    QTest::addRow("export all is no step")
        << QStringList{"import", "sort", "exportAll", "undo"}
        << QStringList{"13900000000", "13800000000", "18612345678"} << QStringList{};
    QTest::addRow("a new change clears redo")
        << QStringList{"import", "sort", "undo", "clear", "redo"} << QStringList{} << QStringList{};
    QTest::addRow("undo at the start does nothing")
        << QStringList{"undo", "import", "undo", "undo"} << QStringList{} << QStringList{};
}

void TestComforts::undoRedo()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, source);
    QFETCH(QStringList, destination);
    // CRLF line ends, with the numbers deliberately out of sorted order so that sorting is
    // visible.
    const QString numbers = file("list.txt", "13900000000\r\n13800000000\r\n18612345678\r\n");
    const QString exported = m_dir.path() + "/out.txt";
    const TessaryClass& ui = m_window->form();
    // Step names that match no branch are ignored.
    for (const QString& step : steps) {
        if (step == "import") {
            FileDialog::setNextFileName(numbers);
            click(ui.pushButton_5);
        } else if (step == "clear") {
            click(ui.pushButton_10);
        } else if (step == "sort") {
            click(ui.pushButton_7);
        } else if (step == "moveAll") {
            click(ui.pushButton_24);
        } else if (step == "exportSP" || step == "exportAll") {
            // Both exports run with this option checked, so they differ only in the button
            // pressed.
            ui.radioButton->setChecked(true);
            FileDialog::setNextFileName(exported);
            click(step == "exportSP" ? ui.pushButton_31 : ui.pushButton_33);
        } else if (step == "undo") {
            m_window->undo();
            settle();
        } else if (step == "redo") {
            m_window->redo();
            settle();
        }
    }
    QCOMPARE(this->source(), source);
    QCOMPARE(this->destination(), destination);
}

void TestComforts::dropFilesAndText()
{
    // Three files in the order dropped, an unreadable one named and skipped.
    const QString a = file("a.txt", "13800000001\r\n");
    // The indented second line is expected not to be imported; only 13800000002 comes from b.
    const QString b = file("b.txt", "13800000002\r\n 13800000009\r\n");
    const QString c = file("c.txt", "13800000003\r\n");
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(c), QUrl::fromLocalFile(m_dir.path() + "/none.txt"),
                   QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
    QWidget* target = m_window->form().tableView->viewport();
    // Answers the error box raised for the missing file.
    MessageBox::setNextAnswer(QMessageBox::Close);
    // Counting before and after proves that exactly one box appeared for the whole drop.
    const int boxes = MessageBox::count();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // The view must accept the enter, or the drop would not be delivered to it.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    settle();
    // Files load in the order they were dropped (c, a, b), not by name, and the missing one adds
    // nothing.
    QCOMPARE(source(), (QStringList{"13800000003", "13800000001", "13800000002"}));
    QCOMPARE(MessageBox::count(), boxes + 1);
    QCOMPARE(MessageBox::lastTitle(), QStringLiteral("错误"));
    QVERIFY(MessageBox::lastText().contains("none.txt"));

    // Text: its numbers extracted, as from the clipboard.
    QMimeData text;
    // Full-width punctuation around the numbers checks that extraction finds numbers inside
    // running text.
    text.setText(QStringLiteral("电话：13900000001，13900000002"));
    // As a real drag does, the enter comes first and makes the view the drop's target.
    QDragEnterEvent enterText(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enterText);
    QDropEvent dropText(QPointF(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropText);
    settle();
    // The first three entries come from the dropped files, and the text's numbers are appended
    // after them in order.
    QCOMPARE(source().mid(3).join(","), QStringLiteral("13900000001,13900000002"));
}

void TestComforts::shortcuts()
{
    // Shortcuts reach the window only once it is shown and active.
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    const QString numbers = file("keys.txt", "13800000001\r\n13800000002\r\n");

    FileDialog::setNextFileName(numbers);
    QTest::keyClick(m_window.get(), Qt::Key_O, Qt::ControlModifier);
    settle();
    QCOMPARE(source(), (QStringList{"13800000001", "13800000002"}));

    QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
    settle();
    QVERIFY(source().isEmpty());
    // Undo also reports itself in the status label.
    QVERIFY(m_window->form().label->text().startsWith(QStringLiteral("已撤销")));
    QTest::keyClick(m_window.get(), Qt::Key_Y, Qt::ControlModifier);
    settle();
    QCOMPARE(source().size(), 2);

    // On a list view: Ctrl+C copies that list, Ctrl+V extracts the clipboard into the source.
    QTableView* view = m_window->form().tableView;
    // Focus on the view routes Ctrl+C and Ctrl+V to the list, not to the window.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    settle();
    // Lines are joined by a bare newline, with none after the last.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("13800000001\n13800000002"));
    QApplication::clipboard()->setText(QStringLiteral("新号码 13900000009"));
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    settle();
    QCOMPARE(source().last(), QStringLiteral("13900000009"));

    FileDialog::setNextFileName(file("text.txt", "见13700000007。"));
    // Shift turns open into extraction, so only the number is taken from the sentence.
    QTest::keyClick(m_window.get(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    settle();
    QCOMPARE(source().last(), QStringLiteral("13700000007"));
    QVERIFY(m_window->form().pushButton_5->toolTip().contains("Ctrl+O"));
}

void TestComforts::rememberedFolders()
{
    // Each chooser by itself: import, export and extraction each reopen in their own folder.
    QSettings(QStringLiteral("Tessary"), QCoreApplication::applicationName()).clear();
    QTemporaryDir a;
    QTemporaryDir b;
    const QString numbers = a.filePath("n.txt");
    FileHelpers::writeWholeFile(numbers, "13800000001\r\n");
    FileDialog::setNextFileName(numbers);
    // false imports; true, used below, extracts.
    m_window->importNum(false);
    settle();
    FileDialog::setNextFileName(b.filePath("out.txt"));
    m_window->form().radioButton->setChecked(true);
    m_window->onExportAll();
    settle();

    // A new window (as after a restart) finds them in the user's settings.
    m_window = std::make_unique<Tessary>(nullptr, QUrl("about:blank"));
    // An empty name still opens the dialog; only the folder it started in is checked.
    FileDialog::setNextFileName(QString());
    m_window->importNum(false);
    QCOMPARE(FileDialog::lastDir(), a.path());
    // A non-empty source gives the export something to write.
    m_window->lists().replace(NumberLists::Which::Source, NumberList{"13800000001"});
    m_window->form().radioButton->setChecked(true);
    FileDialog::setNextFileName(QString());
    m_window->onExportAll();
    QCOMPARE(FileDialog::lastDir(), b.path());
    // Extraction has its own, not yet used: the desktop.
    FileDialog::setNextFileName(QString());
    m_window->importNum(true);
    QCOMPARE(FileDialog::lastDir(), FileDialog::desktopDir());
}

void TestComforts::qtTextsInChinese()
{
    // Message boxes and file dialogs speak the windows' language, not English.
    QVERIFY(StandardTexts::installChinese(qApp));
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(box.button(QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));
    QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
}

// Creates the application object and runs every private slot as a test.
QTEST_MAIN(TestComforts)
#include "test_comforts.moc"
