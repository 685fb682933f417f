/*
 * Builds each of the three move dialogs and drives it the way a user would, checking the window
 * frame, the input rules of its fields, the criteria list it hands back through getCriteria, and
 * how each way of closing sets the result. Every test creates its own dialog and shows it so key
 * and mouse events reach the widgets. It finds widgets by object name and reads the outcome
 * afterwards. getCriteria appends the dialog's fields to the caller's list and returns true when
 * the dialog was not accepted, so after OK the tests expect false together with the joined field
 * text. MessageBox's count, last title and last text show whether MoveBySP's range check raised a
 * refusal.
 */
#include <memory>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include "MessageBox.h"
#include "MoveBySP.h"
#include "MoveByType.h"
#include "moveByNum.h"

namespace {
// Which dialog class a data row builds; it is carried through QFETCH, hence the Q_DECLARE_METATYPE
// below.
enum class Kind { ByNum, BySP, ByType };
// The four ways closing() ends a dialog: the OK button, the cancel button, a close request as from
// the title bar, and the Escape key.
enum class Action { Ok, Cancel, TitleBarClose, Escape };

// Returns the dialog for a row as a caller-owned QDialog, so one test body serves all three
// classes; nullptr only for a value outside Kind.
std::unique_ptr<QDialog> makeDialog(Kind kind)
{
    switch (kind) {
    case Kind::ByNum:
        return std::make_unique<moveByNum>();
    case Kind::BySP:
        return std::make_unique<MoveBySP>();
    case Kind::ByType:
        return std::make_unique<MoveByType>();
    }
    return nullptr;
}

// getCriteria is reached on the concrete class, not through QDialog: tries moveByNum, then
// MoveBySP, and otherwise treats the dialog as MoveByType, passing the bool straight back.
bool criteriaOf(QDialog* dialog, QStringList& criteria)
{
    if (auto* d = qobject_cast<moveByNum*>(dialog))
        return d->getCriteria(criteria);
    if (auto* d = qobject_cast<MoveBySP*>(dialog))
        return d->getCriteria(criteria);
    return qobject_cast<MoveByType*>(dialog)->getCriteria(criteria);
}

// Looks a widget up by object name anywhere below parent; findChild yields nullptr when no child
// of that type has the name, which is why some tests check the pointer before using it.
template <class T> T* child(QWidget* parent, const QString& name)
{
    return parent->findChild<T*>(name);
}

// The exact text MoveBySP's error box must show after a refused range; rangeCheck compares it in
// full.
const QString rangeErrorText = QStringLiteral("号码范围输入错误！\n\n请重新输入号码范围。");
// Carrier prefixes as alternations of anchored regular expressions; carrierAndRange expects each
// string verbatim in its own slot of the criteria.
const QString mobile = QStringLiteral("^13[4-9]|^15[012789]|^18[278]|^147");
const QString unicom = QStringLiteral("^13[012]|^15[56]|^18[56]|^145");
const QString telecom = QStringLiteral("^13[3]|^15[3]|^18[09]");
} // namespace

// Lets Kind and Action be stored in test data columns and read back with QFETCH.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Action)

class TestMoveDialogs : public QObject
{
    Q_OBJECT

private slots:
    void frame_data();
    void frame();
    void freshDialogAppendsEmptyElements_data();
    void freshDialogAppendsEmptyElements();

    void digitMask_data();
    void digitMask();
    void digitFieldInput_data();
    void digitFieldInput();

    void carrierAndRange_data();
    void carrierAndRange();
    void rangeFieldInput_data();
    void rangeFieldInput();
    void rangeCheck_data();
    void rangeCheck();
    void correctedRangeCloses();

    void numberShape_data();
    void numberShape();
    void shapeFieldInput_data();
    void shapeFieldInput();

    void closing_data();
    void closing();
    void modalRun_data();
    void modalRun();
};

// One row per dialog with its object name, window title and fixed size; the object name also names
// the row.
void TestMoveDialogs::frame_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QSize>("size");
    const auto row = [](Kind kind, const QString& name, const QString& title, QSize size) {
        QTest::newRow(qPrintable(name)) << kind << name << title << size;
    };
    row(Kind::ByNum, "MoveByNumDialog", "设置", QSize(353, 200));
    row(Kind::BySP, "MoveBySPDialog", "号码范围", QSize(322, 196));
    row(Kind::ByType, "MoveByType", "选择类型", QSize(271, 196));
}

// Checks the frame without showing the dialog: top-level, a title and close button but no context
// help button, and the labels of pushButton and pushButton_2.
void TestMoveDialogs::frame()
{
    QFETCH(Kind, kind);
    QFETCH(QString, name);
    QFETCH(QString, title);
    QFETCH(QSize, size);

    const auto dialog = makeDialog(kind);
    QCOMPARE(dialog->objectName(), name);
    QCOMPARE(dialog->windowTitle(), title);
    QCOMPARE(dialog->size(), size);
    QVERIFY(!dialog->parent());
    QVERIFY(!(dialog->windowFlags() & Qt::WindowContextHelpButtonHint));
    QVERIFY(dialog->windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(dialog->windowFlags() & Qt::WindowTitleHint);
    QCOMPARE(child<QPushButton>(dialog.get(), "pushButton")->text(), QStringLiteral("确定"));
    QCOMPARE(child<QPushButton>(dialog.get(), "pushButton_2")->text(), QStringLiteral("取消"));
}

// Number of criteria each dialog appends: 10 digit positions, 5 carrier and range slots, 4 shape
// slots.
void TestMoveDialogs::freshDialogAppendsEmptyElements_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("elements");
    QTest::addRow("moveByNum") << Kind::ByNum << 10;
    QTest::addRow("MoveBySP") << Kind::BySP << 5;
    QTest::addRow("MoveByType") << Kind::ByType << 4;
}

// An untouched dialog must append empty strings after whatever the list already holds and report
// not accepted. Joining N empty strings gives N-1 commas, so for moveByNum the ten appended
// elements join to nine commas.
void TestMoveDialogs::freshDialogAppendsEmptyElements()
{
    QFETCH(Kind, kind);
    QFETCH(int, elements);

    const auto dialog = makeDialog(kind);
    QStringList criteria{QStringLiteral("kept")};
    QVERIFY(criteriaOf(dialog.get(), criteria));
    QCOMPARE(criteria.size(), 1 + elements);
    QCOMPARE(criteria.first(), QStringLiteral("kept"));
    criteria.removeFirst();
    QCOMPARE(criteria.join(','), QString(elements - 1, ','));
}

void TestMoveDialogs::digitMask_data()
{
    // One character per field for positions 2 to 11; "." leaves the field empty.
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("joined");
    const auto row = [](const char* name, const QString& mask, const QString& joined) {
        QTest::newRow(name) << mask << joined;
    };
    row("all free", "..........", ",,,,,,,,,");
    row("positions 2 and 11", "3........8", "3,,,,,,,,,8");
    row("position 7 only", ".....5....", ",,,,,5,,,,");
    row("every position", "0123456789", "0,1,2,3,4,5,6,7,8,9");
}

// Types each mask character into its own field, lineEdit for position 2 and lineEdit_2 to
// lineEdit_10 for positions 3 to 11, then presses OK. Criteria come back in field order, so
// "3........8" yields "3" first, "8" last and eight empty strings between.
void TestMoveDialogs::digitMask()
{
    QFETCH(QString, mask);
    QFETCH(QString, joined);

    moveByNum dialog;
    dialog.show();
    for (int i = 0; i < mask.size(); ++i) {
        const QString name =
            i == 0 ? QStringLiteral("lineEdit") : QStringLiteral("lineEdit_%1").arg(i + 1);
        auto* edit = child<QLineEdit>(&dialog, name);
        QVERIFY2(edit, qPrintable(name));
        // Every digit field has the same fixed 16 by 20 size.
        QCOMPARE(edit->size(), QSize(16, 20));
        if (mask.at(i) != '.')
            QTest::keyClicks(edit, mask.mid(i, 1));
    }
    QTest::mouseClick(child<QPushButton>(&dialog, "pushButton"), Qt::LeftButton);

    QStringList criteria;
    // False because OK accepted the dialog.
    QVERIFY(!dialog.getCriteria(criteria));
    QCOMPARE(criteria.size(), 10);
    QCOMPARE(criteria.join(','), joined);
}

void TestMoveDialogs::digitFieldInput_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    const auto row = [](const char* name, const QString& field, const QString& typed,
                        const QString& kept) { QTest::newRow(name) << field << typed << kept; };
    row("one digit", "lineEdit", "7", "7");
    row("second digit refused", "lineEdit", "78", "7");
    row("letter refused", "lineEdit_5", "a", "");
    row("sign, space and wildcards refused", "lineEdit_10", "- ?*[", "");
    row("digit after junk", "lineEdit_10", "x9", "9");
}

// Each digit field holds at most one character and only a digit; a refused key leaves the text as
// it was, so "78" keeps "7" and "x9" keeps "9".
void TestMoveDialogs::digitFieldInput()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, kept);

    moveByNum dialog;
    dialog.show();
    auto* edit = child<QLineEdit>(&dialog, field);
    QVERIFY(edit);
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), kept);
}

void TestMoveDialogs::carrierAndRange_data()
{
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("joined");
    const auto row = [](const char* name, const QString& radio, const QString& start,
                        const QString& end, const QString& joined) {
        QTest::newRow(name) << radio << start << end << joined;
    };
    row("nothing chosen", "", "", "", ",,,,");
    row("mobile", "radioButton", "", "", mobile + ",,,,");
    row("unicom", "radioButton_2", "", "", "," + unicom + ",,,");
    row("telecom", "radioButton_3", "", "", ",," + telecom + ",,");
    row("range", "radioButton_4", "13800000000", "13899999999", ",,,13800000000,13899999999");
    // "138" sorts before "13900" as text, so this short range passes the check and no box appears.
    row("partial range as typed", "radioButton_4", "138", "13900", ",,,138,13900");
    row("range ignored for a carrier", "radioButton_3", "13800000000", "13899999999",
        ",," + telecom + ",,");
    row("range ignored when nothing chosen", "", "13800000000", "13899999999", ",,,,");
}

// Clicks the chosen radio button, if any, types both range fields and presses OK; no row here may
// raise a message box. The slots are mobile, unicom, telecom, range start and range end, and a
// carrier's pattern fills only its own slot. The range fields reach the criteria only while
// radioButton_4 is chosen, exactly as typed, even when shorter than a full number.
void TestMoveDialogs::carrierAndRange()
{
    QFETCH(QString, radio);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, joined);

    MoveBySP dialog;
    dialog.show();
    if (!radio.isEmpty())
        child<QRadioButton>(&dialog, radio)->click();
    QTest::keyClicks(child<QLineEdit>(&dialog, "lineEdit"), start);
    QTest::keyClicks(child<QLineEdit>(&dialog, "lineEdit_2"), end);
    const int boxes = MessageBox::count();
    QTest::mouseClick(child<QPushButton>(&dialog, "pushButton"), Qt::LeftButton);
    QCOMPARE(MessageBox::count(), boxes);

    QStringList criteria;
    QVERIFY(!dialog.getCriteria(criteria));
    QCOMPARE(criteria.size(), 5);
    QCOMPARE(criteria.join(','), joined);
}

void TestMoveDialogs::rangeFieldInput_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    const auto row = [](const char* name, const QString& field, const QString& typed,
                        const QString& kept) { QTest::newRow(name) << field << typed << kept; };
    // The range fields take at most eleven digits, must start with 1 and allow only some second
    // and third digits; a refused key is dropped and typing goes on, so "9138" keeps "138" and
    // "146" stops at "14".
    row("full number", "lineEdit", "13800138000", "13800138000");
    row("twelfth digit refused", "lineEdit_2", "138001380001", "13800138000");
    row("145 allowed", "lineEdit", "14512345678", "14512345678");
    row("146 refused", "lineEdit", "146", "14");
    row("154 refused", "lineEdit_2", "154", "15");
    row("181 refused", "lineEdit", "181", "18");
    row("183 allowed", "lineEdit", "18312345678", "18312345678");
    row("second digit must fit", "lineEdit_2", "12", "1");
    row("must start with 1", "lineEdit", "9138", "138");
    row("letters refused", "lineEdit_2", "13a8b0", "1380");
}

void TestMoveDialogs::rangeFieldInput()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, kept);

    MoveBySP dialog;
    dialog.show();
    auto* edit = child<QLineEdit>(&dialog, field);
    QVERIFY(edit);
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), kept);
}

void TestMoveDialogs::rangeCheck_data()
{
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("refused");
    const auto row = [](const char* name, const QString& radio, const QString& start,
                        const QString& end,
                        bool refused) { QTest::newRow(name) << radio << start << end << refused; };
    // Text comparison: "139" sorts after "1380000000" although it is numerically smaller.
    row("compared as text", "radioButton_4", "139", "1380000000", true);
    row("start above end", "radioButton_4", "13900000000", "13800000000", true);
    // "138" is a prefix of the end, so it sorts first and passes.
    row("prefix sorts first", "radioButton_4", "138", "13800000000", false);
    row("start without end", "radioButton_4", "138", "", true);
    row("equal", "radioButton_4", "13800138000", "13800138000", false);
    row("ascending", "radioButton_4", "13800000000", "13899999999", false);
    // A start with an empty end is refused, while two empty fields pass.
    row("both empty", "radioButton_4", "", "", false);
    row("not checked for a carrier", "radioButton", "13900000000", "13800000000", false);
}

// With the range radio chosen, OK compares start and end as text. A refusal shows one error box,
// leaves the dialog open and unaccepted, and getCriteria still returns the typed start and end in
// slots 3 and 4. An accepted range hides the dialog with Accepted and raises no box.
void TestMoveDialogs::rangeCheck()
{
    QFETCH(QString, radio);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(bool, refused);

    MoveBySP dialog;
    dialog.show();
    child<QRadioButton>(&dialog, radio)->click();
    QTest::keyClicks(child<QLineEdit>(&dialog, "lineEdit"), start);
    QTest::keyClicks(child<QLineEdit>(&dialog, "lineEdit_2"), end);

    const int boxes = MessageBox::count();
    // The answer for the coming error box is set before the click that raises it.
    if (refused)
        MessageBox::setNextAnswer(QMessageBox::Cancel);
    QTest::mouseClick(child<QPushButton>(&dialog, "pushButton"), Qt::LeftButton);

    QStringList criteria;
    const bool cancelled = dialog.getCriteria(criteria);
    if (refused) {
        QCOMPARE(MessageBox::count(), boxes + 1);
        QCOMPARE(MessageBox::lastTitle(), QStringLiteral("错误"));
        QCOMPARE(MessageBox::lastText(), rangeErrorText);
        QVERIFY(dialog.isVisible());
        QVERIFY(cancelled);
        // The user's input stays for correction.
        QCOMPARE(criteria.mid(3), (QStringList{start, end}));
    } else {
        QCOMPARE(MessageBox::count(), boxes);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!cancelled);
    }
}

// After a refused range the dialog stays open with both fields as typed; correcting only the end
// to 13999999999, now after the start, lets a second OK close it, and the criteria carry the
// corrected pair.
void TestMoveDialogs::correctedRangeCloses()
{
    MoveBySP dialog;
    dialog.show();
    child<QRadioButton>(&dialog, "radioButton_4")->click();
    auto* start = child<QLineEdit>(&dialog, "lineEdit");
    auto* end = child<QLineEdit>(&dialog, "lineEdit_2");
    auto* ok = child<QPushButton>(&dialog, "pushButton");
    QTest::keyClicks(start, "13900000000");
    QTest::keyClicks(end, "13800000000");
    MessageBox::setNextAnswer(QMessageBox::Cancel);
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(dialog.isVisible());

    end->clear();
    QTest::keyClicks(end, "13999999999");
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QStringList criteria;
    QVERIFY(!dialog.getCriteria(criteria));
    QCOMPARE(criteria.join(','), QStringLiteral(",,,13900000000,13999999999"));
}

void TestMoveDialogs::numberShape_data()
{
    // Each box's tick and value(s); an unticked box's field is filled to show it is ignored.
    QTest::addColumn<bool>("containsOn");
    QTest::addColumn<QString>("contains");
    QTest::addColumn<bool>("runOn");
    QTest::addColumn<int>("run");
    QTest::addColumn<bool>("countOn");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("digit");
    QTest::addColumn<bool>("patternOn");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("joined");
    const auto row = [](const char* name, bool containsOn, const QString& contains, bool runOn,
                        int run, bool countOn, int count, const QString& digit, bool patternOn,
                        const QString& pattern, const QString& joined) {
        QTest::newRow(name) << containsOn << contains << runOn << run << countOn << count << digit
                            << patternOn << pattern << joined;
    };
    row("nothing ticked", false, "138", false, 4, false, 3, "8", false, "^13", ",,,");
    row("contains", true, "0571", false, 2, false, 1, "", false, "", "0571,,,");
    row("contains ticked but empty", true, "", false, 2, false, 1, "", false, "", ",,,");
    row("run of four", false, "", true, 4, false, 1, "", false, "", ",([0-9])\\1{3},,");
    row("run at its default", false, "", true, 2, false, 1, "", false, "", ",([0-9])\\1{1},,");
    row("run held at ten", false, "", true, 12, false, 1, "", false, "", ",([0-9])\\1{9},,");
    row("three eights", false, "", false, 2, true, 3, "8", false, "", ",,8{3},");
    row("count without a digit", false, "", false, 2, true, 3, "", false, "", ",,,");
    row("count held at one", false, "", false, 2, true, 0, "6", false, "", ",,6{1},");
    row("pattern", false, "", false, 2, false, 1, "", true, "^1[38]", ",,,^1[38]");
    row("pattern ticked but empty", false, "", false, 2, false, 1, "", true, "", ",,,");
    row("all four in order", true, "88", true, 10, true, 10, "0", true, "9$",
        "88,([0-9])\\1{9},0{10},9$");
}

// Slots in order: substring, run expression, count expression, free pattern. A run of n becomes
// "([0-9])\1{n-1}", one digit followed by n-1 repeats of it, and a count n of digit d becomes
// "d{n}", empty without a digit. The spin boxes clamp, so a run of 12 gives \1{9} and a count of 0
// gives 6{1}. An unticked box or an empty field leaves its slot empty even when other fields hold
// text.
void TestMoveDialogs::numberShape()
{
    QFETCH(bool, containsOn);
    QFETCH(QString, contains);
    QFETCH(bool, runOn);
    QFETCH(int, run);
    QFETCH(bool, countOn);
    QFETCH(int, count);
    QFETCH(QString, digit);
    QFETCH(bool, patternOn);
    QFETCH(QString, pattern);
    QFETCH(QString, joined);

    MoveByType dialog;
    dialog.show();
    // Ticks are set directly; text is still typed into unticked boxes' fields so the row proves it
    // is ignored.
    child<QCheckBox>(&dialog, "checkBox")->setChecked(containsOn);
    QTest::keyClicks(child<QLineEdit>(&dialog, "lineEdit_1"), contains);
    child<QCheckBox>(&dialog, "checkBox_2")->setChecked(runOn);
    child<QSpinBox>(&dialog, "spinBox_2")->setValue(run);
    child<QCheckBox>(&dialog, "checkBox_3")->setChecked(countOn);
    child<QSpinBox>(&dialog, "spinBox")->setValue(count);
    QTest::keyClicks(child<QLineEdit>(&dialog, "lineEdit_2"), digit);
    child<QCheckBox>(&dialog, "checkBox_4")->setChecked(patternOn);
    QTest::keyClicks(child<QLineEdit>(&dialog, "lineEdit_3"), pattern);
    QTest::mouseClick(child<QPushButton>(&dialog, "pushButton"), Qt::LeftButton);

    QStringList criteria;
    QVERIFY(!dialog.getCriteria(criteria));
    QCOMPARE(criteria.size(), 4);
    QCOMPARE(criteria.join(','), joined);
}

void TestMoveDialogs::shapeFieldInput_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    const auto row = [](const char* name, const QString& field, const QString& typed,
                        const QString& kept) { QTest::newRow(name) << field << typed << kept; };
    row("digit", "lineEdit_2", "5", "5");
    row("second digit refused", "lineEdit_2", "56", "5");
    row("non-digit refused", "lineEdit_2", "x", "");
    row("substring free text", "lineEdit_1", "8a-8", "8a-8");
    row("substring eleven at most", "lineEdit_1", "138001380001", "13800138000");
    row("pattern free text", "lineEdit_3", "(\\d)\\1[^4]$", "(\\d)\\1[^4]$");
    // The eleven-character limit cuts the expression right after "{9".
    row("pattern eleven at most", "lineEdit_3", "^1[3-9]\\d{9}$", "^1[3-9]\\d{9");
    // Not validated: a comma goes through and splits the criteria once they are joined.
    row("comma kept in substring", "lineEdit_1", "13,8", "13,8");
    row("comma kept in pattern", "lineEdit_3", "\\d{2,3}", "\\d{2,3}");
}

// lineEdit_2 takes one digit only; lineEdit_1 and lineEdit_3 take any text, commas included, up to
// eleven characters, so a twelfth key is dropped.
void TestMoveDialogs::shapeFieldInput()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, kept);

    MoveByType dialog;
    dialog.show();
    auto* edit = child<QLineEdit>(&dialog, field);
    QVERIFY(edit);
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), kept);
}

void TestMoveDialogs::closing_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Action>("action");
    QTest::addColumn<bool>("cancelled");
    // Crosses each dialog with each action; only OK leaves the dialog accepted.
    const struct
    {
        const char* name;
        Kind kind;
    } kinds[] = {
        {"moveByNum", Kind::ByNum}, {"MoveBySP", Kind::BySP}, {"MoveByType", Kind::ByType}};
    for (const auto& k : kinds) {
        QTest::addRow("%s OK", k.name) << k.kind << Action::Ok << false;
        QTest::addRow("%s cancel", k.name) << k.kind << Action::Cancel << true;
        QTest::addRow("%s title-bar close", k.name) << k.kind << Action::TitleBarClose << true;
        QTest::addRow("%s escape", k.name) << k.kind << Action::Escape << true;
    }
}

void TestMoveDialogs::closing()
{
    QFETCH(Kind, kind);
    QFETCH(Action, action);
    QFETCH(bool, cancelled);

    const auto dialog = makeDialog(kind);
    dialog->show();
    // Waiting until the window is exposed lets the Escape key and clicks reach a shown dialog.
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    switch (action) {
    case Action::Ok:
        QTest::mouseClick(child<QPushButton>(dialog.get(), "pushButton"), Qt::LeftButton);
        break;
    case Action::Cancel:
        QTest::mouseClick(child<QPushButton>(dialog.get(), "pushButton_2"), Qt::LeftButton);
        break;
    case Action::TitleBarClose:
        // close() returns true when the close request is accepted, as a title-bar close would be.
        QVERIFY(dialog->close());
        break;
    case Action::Escape:
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        break;
    }

    // Whatever ended it, the dialog is hidden; the result is Accepted only for OK, and getCriteria
    // returns true exactly when the dialog was rejected.
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(cancelled ? QDialog::Rejected : QDialog::Accepted));
    QStringList criteria;
    QCOMPARE(criteriaOf(dialog.get(), criteria), cancelled);
}

void TestMoveDialogs::modalRun_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("pressOk");
    QTest::addRow("moveByNum OK") << Kind::ByNum << true;
    QTest::addRow("MoveBySP OK") << Kind::BySP << true;
    QTest::addRow("MoveByType OK") << Kind::ByType << true;
    QTest::addRow("MoveBySP title-bar close") << Kind::BySP << false;
}

// The window's own sequence: exec(), then read the getter.
void TestMoveDialogs::modalRun()
{
    QFETCH(Kind, kind);
    QFETCH(bool, pressOk);

    const auto dialog = makeDialog(kind);
    QDialog* d = dialog.get();
    // exec() runs its own event loop, so this zero-delay timer fires inside it and either presses
    // OK or closes the dialog; without it exec() would wait for input. Passing d as context ties
    // the timer to the dialog.
    QTimer::singleShot(0, d, [d, pressOk] {
        if (pressOk)
            QTest::mouseClick(d->findChild<QPushButton*>("pushButton"), Qt::LeftButton);
        else
            d->close();
    });
    // exec() returns the result code set by the button or the close.
    QCOMPARE(d->exec(), int(pressOk ? QDialog::Accepted : QDialog::Rejected));
    QStringList criteria;
    QCOMPARE(criteriaOf(d, criteria), !pressOk);
}

// QTEST_MAIN creates the application object the widgets need and runs every private slot; the moc
// include is required because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestMoveDialogs)
#include "test_movedialogs.moc"
