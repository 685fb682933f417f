/*
 * Drives the three export option dialogs through QtTest. Each test builds a dialog by Kind through
 * makeDialog, acts on its children found by object name, and checks geometry, texts, input
 * filtering and what the getters report. Data-driven tests pair a *_data function that adds table
 * rows with a body that reads them with QFETCH. valuesOf flattens the three getters into one
 * string plus a cancelled flag, so choices, closing and modalRun can compare any kind against one
 * column. Tests that need settled layouts show the dialog and wait for exposure first; only
 * modalRun goes through exec(), acting from a queued timer.
 */
#include <algorithm>
#include <memory>

#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include "ExportAreaDialog.h"
#include "ExportBatchDialog.h"
#include "ExportSegDialog.h"

// The option dialogs of export by area, in batches and by number prefix.
namespace {
// Selects which dialog makeDialog builds; table rows carry it through the Q_DECLARE_METATYPE
// registration below.
enum class Kind { Area, Batch, Seg };
// How closing leaves a dialog; Ok has no row in closing_data, so its branch there does nothing.
enum class Action { Ok, Cancel, TitleBarClose, Escape };

// Owns the new dialog through its OptionDialog base; the nullptr return is reached only for a
// value outside the three enumerators.
std::unique_ptr<OptionDialog> makeDialog(Kind kind)
{
    switch (kind) {
    case Kind::Area:
        return std::make_unique<ExportAreaDialog>();
    case Kind::Batch:
        return std::make_unique<ExportBatchDialog>();
    case Kind::Seg:
        return std::make_unique<ExportSegDialog>();
    }
    return nullptr;
}

// Every getter's values as one text, so one table column can describe them all.
QString valuesOf(QDialog* dialog, bool& cancelled)
{
    // Getters are tried by concrete type, and the first qobject_cast that succeeds reports; each
    // getter's bool return is taken as the cancelled flag.
    if (auto* d = qobject_cast<ExportAreaDialog*>(dialog)) {
        bool byProvince = false;
        cancelled = d->getByProvince(byProvince);
        return byProvince ? QStringLiteral("province") : QStringLiteral("city");
    }
    if (auto* d = qobject_cast<ExportBatchDialog*>(dialog)) {
        // Preset so that a getter which never writes count shows as "untouched" rather than as an
        // empty text.
        QString count = QStringLiteral("untouched");
        bool automatic = false;
        cancelled = d->getBatch(count, automatic);
        return count + (automatic ? QStringLiteral(",auto") : QStringLiteral(",manual"));
    }
    QString length = QStringLiteral("untouched");
    // A dialog that is neither Area nor Batch is taken to be a Seg and the cast result is used
    // directly, so only these three kinds may be passed in.
    cancelled = qobject_cast<ExportSegDialog*>(dialog)->getPrefixLength(length);
    return length;
}

// Looks up a descendant of type T by object name, returning null when none matches.
template <class T> T* child(QWidget* parent, const char* name)
{
    return parent->findChild<T*>(QLatin1String(name));
}

// Types the text one key at a time, so the line edit's input rules apply to each keystroke just as
// they would for a user.
void typeInto(QWidget* dialog, const char* field, const QString& text)
{
    QTest::keyClicks(child<QLineEdit>(dialog, field), text);
}
} // namespace

// Registers both enums with the meta-type system, which QTest::addColumn and QFETCH need for
// column types that are not built in.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Action)

class TestExportDialogs : public QObject
{
    Q_OBJECT

private slots:
    void frame_data();
    void frame();
    void widgets_data();
    void widgets();
    void rows_data();
    void rows();
    void defaults();
    void fieldInput_data();
    void fieldInput();
    void choices_data();
    void choices();
    void batchRefusal_data();
    void batchRefusal();
    void closing_data();
    void closing();
    void modalRun_data();
    void modalRun();
};

// Object name, window title and fixed size for each kind; the Seg dialog's object name is
// ExportBySegDialog, not its class name.
void TestExportDialogs::frame_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QSize>("size");
    QTest::addRow("area") << Kind::Area << "ExportAreaDialog"
                          << "按地区分类导出" << QSize(247, 137);
    QTest::addRow("batch") << Kind::Batch << "ExportBatchDialog"
                           << "号码分批保存" << QSize(311, 157);
    QTest::addRow("seg") << Kind::Seg << "ExportBySegDialog"
                         << "按号码段导出" << QSize(246, 132);
}

void TestExportDialogs::frame()
{
    QFETCH(Kind, kind);
    QFETCH(QString, name);
    QFETCH(QString, title);
    QFETCH(QSize, size);

    const auto dialog = makeDialog(kind);
    QCOMPARE(dialog->objectName(), name);
    QCOMPARE(dialog->windowTitle(), title);
    QCOMPARE(dialog->size(), size);
    // Besides the table values, every kind must be top-level and modal, with no size grip, no help
    // button hint and a non-null icon, and must carry both buttons with their OK and cancel texts.
    QVERIFY(!dialog->parent());
    QVERIFY(dialog->isModal());
    QVERIFY(!dialog->isSizeGripEnabled());
    QVERIFY(!(dialog->windowFlags() & Qt::WindowContextHelpButtonHint));
    QVERIFY(!dialog->windowIcon().isNull());
    QCOMPARE(child<QPushButton>(dialog.get(), "pushButton")->text(), QStringLiteral("确定"));
    QCOMPARE(child<QPushButton>(dialog.get(), "pushButton_2")->text(), QStringLiteral("取消"));
}

void TestExportDialogs::widgets_data()
{
    // Each labelled widget's text and place in dialog coordinates; rows in a layout are
    // checked by their order from left to right instead.
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QPoint>("place");
    const auto row = [](Kind kind, const char* name, const QString& text, QPoint place) {
        QTest::addRow("%s", name) << kind << name << text << place;
    };
    row(Kind::Area, "radioButton", "以省为分类单位", QPoint(60, 30));
    row(Kind::Area, "radioButton_2", "以市为分类单位", QPoint(60, 60));
    row(Kind::Area, "pushButton", "确定", QPoint(30, 90));
    row(Kind::Area, "pushButton_2", "取消", QPoint(130, 90));
    row(Kind::Batch, "checkBox", "全部号码自动分批保存", QPoint(40, 70));
    row(Kind::Batch, "pushButton", "确定", QPoint(70, 120));
    row(Kind::Batch, "pushButton_2", "取消", QPoint(170, 120));
    row(Kind::Seg, "label", "按号码前", QPoint(50, 30));
    row(Kind::Seg, "label_2", "位进行导出", QPoint(140, 30));
}

void TestExportDialogs::widgets()
{
    QFETCH(Kind, kind);
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QPoint, place);

    const auto dialog = makeDialog(kind);
    // Found by object name anywhere below the dialog, because labelled widgets may sit inside
    // containers.
    auto* widget = dialog->findChild<QWidget*>(name);
    QVERIFY(widget);
    // Read through the "text" property so that buttons, labels and check boxes are all checked by
    // one call.
    QCOMPARE(widget->property("text").toString(), text);
    // Mapping the child's origin into the dialog gives its position even when it is nested,
    // because the offsets of any enclosing containers are added in.
    QCOMPARE(widget->mapTo(dialog.get(), QPoint()), place);
}

void TestExportDialogs::rows_data()
{
    // A horizontal row: its place and size, and its widgets' texts from left to right.
    QTest::addColumn<Kind>("kind");
    // first names any widget in the row; that widget's parent is taken as the row container.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QStringList>("texts");
    // The empty middle text belongs to the line edit, which is empty until something is typed into
    // it.
    QTest::addRow("batch count") << Kind::Batch << "label" << QRect(40, 30, 255, 22)
                                 << QStringList{"每个文件保存号码", "", "个"};
    QTest::addRow("seg buttons") << Kind::Seg << "pushButton" << QRect(40, 90, 158, 25)
                                 << QStringList{"确定", "取消"};
}

void TestExportDialogs::rows()
{
    QFETCH(Kind, kind);
    QFETCH(QString, first);
    QFETCH(QRect, geometry);
    QFETCH(QStringList, texts);

    const auto dialog = makeDialog(kind);
    // Shown and exposed first so the row's layout has run and both its geometry and its children's
    // x positions are final.
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QWidget* row = dialog->findChild<QWidget*>(first)->parentWidget();
    // Guards that the widget sits in a container of its own rather than directly on the dialog.
    QVERIFY(row != dialog.get());
    QCOMPARE(row->geometry(), geometry);
    QCOMPARE(row->layout()->contentsMargins(), QMargins());

    // Only direct children are taken. They are sorted by x so the comparison follows on-screen
    // order rather than creation order.
    QList<QWidget*> widgets = row->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    std::sort(widgets.begin(), widgets.end(),
              [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    QStringList shown;
    for (QWidget* widget : widgets)
        shown << widget->property("text").toString();
    QCOMPARE(shown, texts);
}

void TestExportDialogs::defaults()
{
    ExportAreaDialog area;
    // Province is preselected, which the "area at once" row of choices relies on.
    QVERIFY(area.radioButton->isChecked());
    QVERIFY(!area.radioButton_2->isChecked());
    // Sharing one parent keeps the two radio buttons in one auto-exclusive set, so clicking
    // radioButton_2 unchecks radioButton.
    QCOMPARE(area.radioButton->parentWidget(), area.radioButton_2->parentWidget());

    ExportBatchDialog batch;
    QVERIFY(batch.lineEdit->text().isEmpty());
    QVERIFY(batch.checkBox->isChecked());

    ExportSegDialog seg;
    QVERIFY(seg.lineEdit->text().isEmpty());
    QCOMPARE(seg.lineEdit->geometry(), QRect(104, 26, 31, 21));
    // Two characters at most, which the "seg two characters" row of fieldInput exercises.
    QCOMPARE(seg.lineEdit->maxLength(), 2);
}

void TestExportDialogs::fieldInput_data()
{
    // typed is fed in one key at a time; kept is what the line edit holds afterwards.
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    const auto row = [](const char* name, Kind kind, const QString& typed, const QString& kept) {
        QTest::newRow(name) << kind << typed << kept;
    };
    row("batch count", Kind::Batch, "5000", "5000");
    row("batch upper bound", Kind::Batch, "10000000", "10000000");
    // Each key that would push the value past 10000000 is refused: 1000000 is kept, then the final
    // 1 would give 10000001, so it is dropped.
    row("batch above the bound", Kind::Batch, "10000001", "1000000");
    row("batch eight digits above the bound", Kind::Batch, "12345678", "1234567");
    // After 9999999, any further 9 would give 99999999, which is above the bound, so the last two
    // keys are lost.
    row("batch nine digits", Kind::Batch, "999999999", "9999999");
    // Characters other than digits are dropped wherever they fall: -1a2+ leaves 12.
    row("batch letters and signs", Kind::Batch, "-1a2+", "12");
    row("batch no group separator", Kind::Batch, "1,000", "1000");
    row("batch no blanks", Kind::Batch, "1 000", "1000");
    row("seg one digit", Kind::Seg, "7", "7");
    row("seg upper bound", Kind::Seg, "11", "11");
    // Seg accepts values up to 11: after 1, the 2 would make 12 and is refused.
    row("seg above the bound", Kind::Seg, "12", "1");
    row("seg far above the bound", Kind::Seg, "99", "9");
    // For 101, 10 is within the bound, and the third character is stopped by the two-character
    // maximum length.
    row("seg two characters", Kind::Seg, "101", "10");
    row("seg letters", Kind::Seg, "x3", "3");
    row("seg no separator", Kind::Seg, "1,", "1");
}

void TestExportDialogs::fieldInput()
{
    QFETCH(Kind, kind);
    QFETCH(QString, typed);
    QFETCH(QString, kept);

    const auto dialog = makeDialog(kind);
    dialog->show();
    typeInto(dialog.get(), "lineEdit", typed);
    // Read back from the same line edit the keys went to.
    QCOMPARE(child<QLineEdit>(dialog.get(), "lineEdit")->text(), kept);
}

void TestExportDialogs::choices_data()
{
    // What the user does before OK, and what the getter then reports.
    QTest::addColumn<Kind>("kind");
    // Object name of a button clicked before OK, or empty for none; for Batch, clicking checkBox
    // clears its default check.
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("values");
    const auto row = [](const char* name, Kind kind, const QString& other, const QString& typed,
                        const QString& values) {
        QTest::newRow(name) << kind << other << typed << values;
    };
    row("area at once", Kind::Area, "", "", "province");
    row("area by city", Kind::Area, "radioButton_2", "", "city");
    // Batch's checkBox starts checked, so without a click the getter reports auto.
    row("batch count only", Kind::Batch, "", "20000", "20000,auto");
    row("batch one, auto off", Kind::Batch, "checkBox", "1", "1,manual");
    // The count comes back as the typed text, so a leading zero is kept rather than normalised.
    row("batch leading zero as typed", Kind::Batch, "", "0100", "0100,auto");
    row("seg length", Kind::Seg, "", "7", "7");
    // Seg accepts OK with an empty field, unlike Batch, whose refusal is covered by batchRefusal.
    row("seg empty accepted", Kind::Seg, "", "", "");
}

void TestExportDialogs::choices()
{
    QFETCH(Kind, kind);
    QFETCH(QString, other);
    QFETCH(QString, typed);
    QFETCH(QString, values);

    const auto dialog = makeDialog(kind);
    dialog->show();
    // The click comes before the typing, and either step is skipped when its column is empty.
    if (!other.isEmpty())
        QTest::mouseClick(dialog->findChild<QAbstractButton*>(other), Qt::LeftButton);
    if (!typed.isEmpty())
        typeInto(dialog.get(), "lineEdit", typed);
    QTest::mouseClick(child<QPushButton>(dialog.get(), "pushButton"), Qt::LeftButton);

    // OK must both hide the dialog and set Accepted before the getter is read.
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    // Preset to true so that only a getter which reports "not cancelled" passes.
    bool cancelled = true;
    QCOMPARE(valuesOf(dialog.get(), cancelled), values);
    QVERIFY(!cancelled);
}

void TestExportDialogs::batchRefusal_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("empty") << "";
    QTest::newRow("zero") << "0";
    // 000 is refused just like 0, so the check is on the value and not on the text being exactly
    // "0".
    QTest::newRow("zeros") << "000";
}

// A count that is not above zero keeps the dialog open, silently; Cancel still closes it.
void TestExportDialogs::batchRefusal()
{
    QFETCH(QString, typed);

    ExportBatchDialog dialog;
    dialog.show();
    QTest::keyClicks(dialog.lineEdit, typed);
    // The field keeps these inputs as typed, so the refusal below comes from OK and not from key
    // filtering.
    QCOMPARE(dialog.lineEdit->text(), typed);
    QTest::mouseClick(dialog.pushButton, Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    QString count;
    bool automatic = false;
    // While the dialog is still open after the refused OK, the getter reports cancelled.
    QVERIFY(dialog.getBatch(count, automatic));

    QTest::mouseClick(dialog.pushButton_2, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // After Cancel, the getter still reports cancelled and hands back the typed text as count.
    QVERIFY(dialog.getBatch(count, automatic));
    QCOMPARE(count, typed);
}

void TestExportDialogs::closing_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Action>("action");
    // Every kind is crossed with each of the three closing actions, giving nine rows in all.
    const struct
    {
        const char* name;
        Kind kind;
    } kinds[] = {{"area", Kind::Area}, {"batch", Kind::Batch}, {"seg", Kind::Seg}};
    for (const auto& k : kinds) {
        QTest::addRow("%s cancel", k.name) << k.kind << Action::Cancel;
        QTest::addRow("%s title-bar close", k.name) << k.kind << Action::TitleBarClose;
        QTest::addRow("%s escape", k.name) << k.kind << Action::Escape;
    }
}

// Whatever was chosen, a dialog closed without OK reports cancelled.
void TestExportDialogs::closing()
{
    QFETCH(Kind, kind);
    QFETCH(Action, action);

    const auto dialog = makeDialog(kind);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // A valid value goes into the dialogs that have a line edit, so the result shows that closing
    // without OK ignores it.
    if (kind != Kind::Area)
        typeInto(dialog.get(), "lineEdit", "5");
    switch (action) {
    case Action::Cancel:
        QTest::mouseClick(child<QPushButton>(dialog.get(), "pushButton_2"), Qt::LeftButton);
        break;
    case Action::TitleBarClose:
        // close() stands in for the title-bar button; it returns true when the close is accepted.
        QVERIFY(dialog->close());
        break;
    case Action::Escape:
        // Escape goes through QDialog's own key handling, which rejects the dialog.
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        break;
    case Action::Ok:
        break;
    }

    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    // Preset to false so that only a getter which reports cancelled passes.
    bool cancelled = false;
    valuesOf(dialog.get(), cancelled);
    QVERIFY(cancelled);
}

void TestExportDialogs::modalRun_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("pressOk");
    QTest::addRow("area OK") << Kind::Area << true;
    QTest::addRow("batch OK") << Kind::Batch << true;
    QTest::addRow("seg OK") << Kind::Seg << true;
    QTest::addRow("batch title-bar close") << Kind::Batch << false;
}

// The window's own sequence: exec(), then read the getter.
void TestExportDialogs::modalRun()
{
    QFETCH(Kind, kind);
    QFETCH(bool, pressOk);

    const auto dialog = makeDialog(kind);
    QDialog* d = dialog.get();
    // Queued with zero delay, the lambda runs only once exec() has started its event loop, so the
    // clicks reach a dialog that is already shown.
    QTimer::singleShot(0, d, [d, pressOk] {
        // Area has no lineEdit, so the lookup returns null and typing is skipped; 8 is within the
        // bounds of both Batch and Seg.
        if (auto* edit = d->findChild<QLineEdit*>(QStringLiteral("lineEdit")))
            QTest::keyClicks(edit, QStringLiteral("8"));
        if (pressOk)
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("pushButton")),
                              Qt::LeftButton);
        else
            d->close();
    });
    QCOMPARE(d->exec(), int(pressOk ? QDialog::Accepted : QDialog::Rejected));
    // Preset to the opposite of the expected flag, so the comparison proves the getter wrote it.
    bool cancelled = pressOk;
    valuesOf(d, cancelled);
    QCOMPARE(cancelled, !pressOk);
}

// Expands to a main that creates the application object widgets need and runs the slots above.
QTEST_MAIN(TestExportDialogs)
#include "test_exportdialogs.moc"
