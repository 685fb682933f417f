/*
 * Drives the extraction-source dialog and the segment dialog through QtTest with real clicks and
 * keystrokes, then reads each dialog's result after it closes. For the pickup dialog,
 * getFromFile's return value is expected to equal the cancelled flag, and its out-parameter is
 * expected to report the chosen source. For the segment dialog, keystrokes are typed under a
 * number plan chosen by name, and the text left behind is compared with what that plan admits.
 * MessageBox's running count and its preset answer show whether pressing OK raised an error box.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "MessageBox.h"
#include "NumberPlan.h"
#include "PickupDialog.h"
#include "SegmentDialog.h"

// The extraction-source dialog and the hand-typed segment dialog.
class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    void pickupChoices_data();
    void pickupChoices();
    void pickupLooks();
    void segmentTyping_data();
    void segmentTyping();
    void segmentAccepts();
    void segmentRefusesShortInput();
    void segmentCancelAndClose();
};

// Each row gives the clicks to make and what getFromFile should report. The file option is checked
// at start, so any row that never clicks the clipboard option expects fromFile to be true.
void TestDialogs::pickupChoices_data()
{
    QTest::addColumn<bool>("chooseClipboard");
    QTest::addColumn<QString>("finish");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<bool>("fromFile");
    QTest::newRow("confirmed at once") << false << "ok" << false << true;
    QTest::newRow("clipboard") << true << "ok" << false << false;
    QTest::newRow("cancel") << false << "cancel" << true << true;
    QTest::newRow("title-bar close") << true << "close" << true << false;
}

void TestDialogs::pickupChoices()
{
    QFETCH(bool, chooseClipboard);
    QFETCH(QString, finish);
    QFETCH(bool, cancelled);
    QFETCH(bool, fromFile);
    PickupDialog dialog;
    dialog.show();
    if (chooseClipboard)
        QTest::mouseClick(dialog.radioButton_2, Qt::LeftButton);
    if (finish == "ok")
        QTest::mouseClick(dialog.pushButton, Qt::LeftButton);
    else if (finish == "cancel")
        QTest::mouseClick(dialog.pushButton_2, Qt::LeftButton);
    else
        dialog.close();
    QVERIFY(!dialog.isVisible());
    // Seeded with the opposite of the expected value, so the comparison passes only if getFromFile
    // wrote the out-parameter. This holds even on cancel or close, where the source chosen at that
    // moment is still reported.
    bool chosenFromFile = !fromFile;
    QCOMPARE(dialog.getFromFile(chosenFromFile), cancelled);
    QCOMPARE(chosenFromFile, fromFile);
}

void TestDialogs::pickupLooks()
{
    PickupDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("提取号码"));
    // Besides the exact size, the check below requires the title bar to have no help button.
    QCOMPARE(dialog.size(), QSize(272, 150));
    QCOMPARE(dialog.radioButton->text(), QStringLiteral("从指定文本文件提取"));
    QCOMPARE(dialog.radioButton_2->text(), QStringLiteral("从粘贴板直接提取"));
    QVERIFY(dialog.radioButton->isChecked());
    QCOMPARE(dialog.pushButton->text(), QStringLiteral("确定"));
    QCOMPARE(dialog.pushButton_2->text(), QStringLiteral("取消"));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
}

void TestDialogs::segmentTyping_data()
{
    QTest::addColumn<QString>("plan");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("valid segment") << "classic"
                                   << "1391234"
                                   << "1391234";
    QTest::newRow("eighth digit dropped") << "classic"
                                          << "13912345"
                                          << "1391234";
    QTest::newRow("letters refused") << "classic"
                                     << "a13b80013"
                                     << "1380013";
    // Typing 1541234: 1 and 5 are kept and the 4 is refused. The remaining 1, 2, 3 and 4 then
    // extend 15, leaving 151234.
    QTest::newRow("154 refused at the 4") << "classic"
                                          << "1541234"
                                          << "151234";
    QTest::newRow("181 refused at the second 1") << "classic"
                                                 << "1812345"
                                                 << "182345";
    QTest::newRow("145 allowed") << "classic"
                                 << "1451234"
                                 << "1451234";
    // After 14 the 6 is refused. Each of the following 1, 2, 3 and 4 is also refused as a third
    // digit after 14, so only 14 remains.
    QTest::newRow("146 refused at the 6") << "classic"
                                          << "1461234"
                                          << "14";
    // Typing 1991234: the first 1 is kept, then 9, 9, 1 and 2 are each refused as a second digit.
    // The 3 and 4 are kept, giving 134.
    QTest::newRow("classic: 199 refused at the 9") << "classic"
                                                   << "1991234"
                                                   << "134";
    QTest::newRow("classic: 1349 allowed") << "classic"
                                           << "1349123"
                                           << "1349123";
    // Under 现行规则 the segment is one of a block in service today.
    QTest::newRow("current: 199 allowed") << "current"
                                          << "1991234"
                                          << "1991234";
    QTest::newRow("current: 1701 allowed") << "current"
                                           << "1701234"
                                           << "1701234";
    // Under the current plan, 4 after 14 is refused, and so are the later 1, 2, 3 and 4 in that
    // position.
    QTest::newRow("current: 144 (machines) refused") << "current"
                                                     << "1441234"
                                                     << "14";
    // The 9 is refused as the fourth digit after 134, and the following 1, 2 and 3 are accepted,
    // giving 134123.
    QTest::newRow("current: 1349 (satellite) refused") << "current"
                                                       << "1349123"
                                                       << "134123";
}

void TestDialogs::segmentTyping()
{
    QFETCH(QString, plan);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    // NumberPlan::planNamed maps the row's plan name to the plan the dialog checks each keystroke
    // against.
    SegmentDialog dialog(nullptr, NumberPlan::planNamed(plan));
    dialog.show();
    // keyClicks sends one key at a time, so every character passes the dialog's check separately.
    QTest::keyClicks(dialog.lineEdit, typed);
    QCOMPARE(dialog.lineEdit->text(), shown);
}

void TestDialogs::segmentAccepts()
{
    SegmentDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("输入号段"));
    QCOMPARE(dialog.label_2->text(), QStringLiteral("7位数字，不包括最后4位数字"));
    dialog.show();
    QTest::keyClicks(dialog.lineEdit, "1391234");
    // MessageBox's count is cumulative across tests, so only its change around the click is
    // compared.
    const int boxes = MessageBox::count();
    QTest::mouseClick(dialog.pushButton, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(MessageBox::count(), boxes);
    QString segment;
    // getSegment returns false on acceptance and fills in the seven typed digits.
    QCOMPARE(dialog.getSegment(segment), false);
    QCOMPARE(segment, QStringLiteral("1391234"));
}

void TestDialogs::segmentRefusesShortInput()
{
    SegmentDialog dialog;
    dialog.show();
    QTest::keyClicks(dialog.lineEdit, "139123");
    const int boxes = MessageBox::count();
    // Presets the answer the error box will give, so the click does not stay waiting on it.
    MessageBox::setNextAnswer(QMessageBox::Cancel);
    QTest::mouseClick(dialog.pushButton, Qt::LeftButton);
    QCOMPARE(MessageBox::count(), boxes + 1);
    QCOMPARE(MessageBox::lastTitle(), QStringLiteral("错误"));
    QCOMPARE(MessageBox::lastText(),
             QStringLiteral("输入位数不足7位！\n\n请重新输入前7位号码段。"));
    // The dialog stays open for a new entry. Its result still reads as cancelled, since getSegment
    // returns true.
    QVERIFY(dialog.isVisible());
    QString segment;
    QCOMPARE(dialog.getSegment(segment), true);
}

void TestDialogs::segmentCancelAndClose()
{
    // Covers both the Cancel button and a title-bar close. Each is done after typing a complete
    // seven-digit segment, so a valid entry alone does not make the result read as accepted.
    for (bool titleBar : {false, true}) {
        SegmentDialog dialog;
        dialog.show();
        QTest::keyClicks(dialog.lineEdit, "1391234");
        if (titleBar)
            dialog.close();
        else
            QTest::mouseClick(dialog.pushButton_2, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QString segment;
        QCOMPARE(dialog.getSegment(segment), true);
    }
}

// QTEST_MAIN creates the application object the widgets need.
QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
