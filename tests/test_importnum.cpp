/*
 * Tests two things against fixtures that initTestCase writes once into a temporary directory: a
 * SQLite smssegment table and a GBK-encoded outline of provinces and cities. The first group
 * builds TreeModel from indented outline files. The second opens ImportNum over the shared files,
 * or over private copies when a test must change the database. The city lookups finish later
 * through the event loop, so pick and waitForLookup loop on lookupPending and lookupFinished
 * before any table is checked. MessageBox is queried for a counter and a preset answer, so failing
 * connections can be checked without a blocking box.
 */
#include <QAbstractItemModelTester>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include "Gbk.h"
#include "HostileSegmentDb.h"
#include "ImportNum.h"
#include "MessageBox.h"
#include "ModelDump.h"
#include "TreeModel.h"

// The region tree built from the outline, and the segment import dialog over a small
// database of its own.
namespace {
// City 杭州 has one segment of every prefix family, a duplicate (1390000) and both range ends;
// 宁波 has two; 温州 is in the outline but has no rows. Rows are out of order on purpose.
const char* const hangzhou[] = {"1899999", "1390000", "1300000", "1830000", "1391999", "1330000",
                                "1870000", "1820000", "1860000", "1392000", "1890000", "1800000",
                                "1450000", "1390000", "1470000", "1535000"};
// hangzhou in plain string order, with the duplicate kept. With fifteen rows per column, its
// sixteenth entry, 1899999, lands in row 0 of column 1.
const QStringList allOfHangzhou{"1300000", "1330000", "1390000", "1390000", "1391999", "1392000",
                                "1450000", "1470000", "1535000", "1800000", "1820000", "1830000",
                                "1860000", "1870000", "1890000", "1899999"};
// CR LF line ends and four-space indents make each city a child of its province. The dialog
// therefore shows 浙江(杭州,宁波,温州),北京(北京市).
const QString outline = QStringLiteral("浙江\r\n    杭州\r\n    宁波\r\n    温州\r\n北京\r\n"
                                       "    北京市\r\n");

// Fails when the file cannot be opened or when fewer bytes are written than given.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // On QFile, WriteOnly truncates, so outlineTree can reuse one path across rows without older
    // bytes staying behind.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Returns false at the first failed step, and the short-circuit skips every later insert. 杭州 gets
// 16 rows, 宁波 gets 2 and 温州 gets none, all with province 浙江 and an empty cardtype.
bool writeDatabase(const QString& path)
{
    bool ok = false;
    {
        // A connection name of its own keeps this fixture apart from the connection that ImportNum
        // opens under the database path.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "fixture");
        db.setDatabaseName(path);
        QSqlQuery query(db);
        ok = db.open() &&
             query.exec("create table smssegment(num text, cardtype text, city text, province "
                        "text)");
        const auto insert = [&](const QString& num, const QString& city) {
            query.prepare("insert into smssegment values(:num, '', :city, '浙江')");
            query.bindValue(":num", num);
            query.bindValue(":city", city);
            return query.exec();
        };
        for (const char* num : hangzhou)
            ok = ok && insert(QLatin1String(num), QStringLiteral("杭州"));
        // The 宁波 rows are the small set used for the click, stale-lookup and narrowing checks.
        ok = ok && insert("1580000", "宁波") && insert("1581000", "宁波");
        db.close();
    }
    // Called only after the inner block has destroyed db and query; removing a connection still in
    // use makes Qt warn.
    QSqlDatabase::removeDatabase("fixture");
    return ok;
}

// The segments a table shows, read column by column, empty cells left out.
QStringList shown(const QTableView* view)
{
    QStringList segments;
    const QAbstractItemModel* model = view->model();
    // A dialog with no city read yet has no model, and this gives an empty list.
    if (!model)
        return segments;
    // Reading column-major undoes the table's layout of fifteen rows per column. The empty cells
    // at the end of the last column are skipped.
    for (int column = 0; column < model->columnCount(); ++column) {
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString text = model->index(row, column).data().toString();
            if (!text.isEmpty())
                segments << text;
        }
    }
    return segments;
}

// Builds the expected summary label, with ten thousand numbers per segment. For example, n = 16
// gives [16] segments and [160000] numbers.
QString countLine(const char* head, int n)
{
    return QStringLiteral("%1：[%2]个号码段，[%3]个号码")
        .arg(QString::fromUtf8(head))
        .arg(n)
        .arg(n * 10000);
}
} // namespace

// Each dialog test builds its own ImportNum, so selections and tables never carry over between
// rows or functions.
class TestImportNum : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void outlineTree_data();
    void outlineTree();
    void otherColumns();
    void missingOutline();
    void modelContract();

    void looks_data();
    void looks();
    void rangeFieldInput_data();
    void rangeFieldInput();
    void provinceThenCity();
    void narrowing_data();
    void narrowing();
    void choicesBeforeCityWait();
    void cityWithoutSegments();
    void failedQueryKeepsTable();
    void treeClick();
    void selection();
    void rebuildForgetsSelection();
    void closing_data();
    void closing();
    void missingDatabase();
    void connectionLifetime();
    void hostileDatabase_data();
    void hostileDatabase();
    void lookupOffTheClick();
    void staleLookupDropped();
    void fileTurnedHostile();

private:
    // Sets up the dialog over the fixtures and returns the index of a city or province.
    QModelIndex region(ImportNum& dialog, const QString& province, const QString& city = {});
    // A click on index, waiting for the segments it asks for to arrive.
    static void pick(ImportNum& dialog, const QModelIndex& index);
    // Returns at once when nothing is pending, so waiting after a province click costs no time.
    static void waitForLookup(ImportNum& dialog);

    // Holds every shared fixture and is deleted together with the test object.
    QTemporaryDir m_dir;
    QString m_database;
    QString m_outline;
};

// Runs once before all tests. Tests that drop tables or replace files work on their own copies
// instead of m_database.
void TestImportNum::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_database = m_dir.filePath("sms.db");
    m_outline = m_dir.filePath("sms.dat");
    QVERIFY(writeDatabase(m_database));
    QVERIFY(writeFile(m_outline, Gbk::encode(outline)));
}

// ---- region tree ----

void TestImportNum::outlineTree_data()
{
    // The tree notation lists names separated by commas, with each node's children in parentheses
    // after it.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("tree");
    const auto row = [](const char* name, const QByteArray& bytes, const QString& tree) {
        QTest::newRow(name) << bytes << tree;
    };
    row("LF", "A\n    a1\n    a2\nB\n    b1\n", "A(a1,a2),B(b1)");
    row("CR LF as LF", "A\r\n    a1\r\n    a2\r\nB\r\n    b1\r\n", "A(a1,a2),B(b1)");
    row("no final line end", "A\n  a1", "A(a1)");
    row("GBK bytes", "\xd5\xe3\xbd\xad\n  \xba\xbc\xd6\xdd\n", "浙江(杭州)");
    row("empty file", "", "");
    row("blank and white lines skipped", "A\n\n   \n\t\r\n  a1\n", "A(a1)");
    // However much deeper a line is indented, it becomes a child of the line before it.
    row("much deeper is one level", "A\n          a1\n          a2\n", "A(a1,a2)");
    row("three levels and back", "A\n  a1\n      x\n  a2\nB\n", "A(a1(x),a2),B");
    // Indent 2 matches neither level 0 nor level 4 on the open path, so C goes to the root.
    row("0 4 2 falls back to the root", "A\n    a1\n  C\n", "A(a1),C");
    // Indent 4 falls between 2 and 6, so y becomes a sibling of a1 rather than a child.
    row("0 2 6 4 joins the level of 2", "A\n  a1\n      x\n    y\n", "A(a1(x),y)");
    // Only spaces count as indentation, so a line starting with a TAB is another root.
    row("TAB does not indent", "A\n\ta1\n", "A,a1");
    row("TAB after the spaces", "A\n  \ta1\n", "A(a1)");
    // Text after the first TAB belongs to further columns, and the dump shows only column 0.
    row("TAB columns, first shown", "A\t\tAlias\n  \t a1\tx\n", "A(a1)");
    // The first line's own indentation is ignored. It sits at the root, so B at indent 0 is its
    // sibling.
    row("first line indented", "  A\nB\n", "A,B");
    // A second line with any indentation becomes a child of the first line.
    row("first two lines indented alike", "  A\n  B\n", "A(B)");
    row("trailing blanks trimmed", "A  \t\n  a1 \r\n", "A(a1)");
}

// Every row writes to the same file and checks the fixed header along with the tree.
void TestImportNum::outlineTree()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, tree);

    const QString path = m_dir.filePath("outline.dat");
    QVERIFY(writeFile(path, bytes));
    TreeModel model(path);
    QCOMPARE(dump(model), tree);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("号码地区"));
}

// The pieces after the first TAB are further columns of the same node.
void TestImportNum::otherColumns()
{
    const QString path = m_dir.filePath("columns.dat");
    QVERIFY(writeFile(path, "A\t\tAlias\n  a1\tx\n    y\n  a2\n"));
    TreeModel model(path);
    // The root has one column, the header, even though A carries two values.
    QCOMPARE(model.columnCount(), 1);
    QVERIFY(!model.index(0, 1).isValid());

    // A row has as many columns as its parent node has values.
    const QModelIndex a = model.index(0, 0);
    QCOMPARE(model.columnCount(a), 2);
    const QModelIndex a1x = model.index(0, 1, a);
    QCOMPARE(a1x.data().toString(), QStringLiteral("x"));
    // a1 has a child, but only column 0 has rows.
    QCOMPARE(model.rowCount(a1x), 0);
    QCOMPARE(model.rowCount(a1x.siblingAtColumn(0)), 1);
    // a2 has one value only.
    QVERIFY(model.index(1, 1, a).isValid());
    QVERIFY(!model.index(1, 1, a).data().isValid());
}

// A file that cannot be read gives an empty tree but keeps the single header column.
void TestImportNum::missingOutline()
{
    TreeModel model(m_dir.filePath("absent.dat"));
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 1);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("号码地区"));
    QVERIFY(!model.headerData(1, Qt::Horizontal).isValid());
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
    QVERIFY(!model.index(0, 0).isValid());
}

// The tester checks the model's consistency and reports through QtTest failures.
void TestImportNum::modelContract()
{
    const QString path = m_dir.filePath("contract.dat");
    QVERIFY(writeFile(path, "A\n  a1\n  a2\n    x\nB\n  b1\n"));
    TreeModel model(path);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    const QModelIndex b = model.index(1, 0);
    const QModelIndex x = model.index(0, 0, model.index(1, 0, model.index(0, 0)));
    QCOMPARE(x.data().toString(), QStringLiteral("x"));
    QCOMPARE(x.parent(), model.index(1, 0, model.index(0, 0)));
    QCOMPARE(x.parent().parent(), model.index(0, 0));
    QVERIFY(!b.parent().isValid());
    QVERIFY(!model.index(2, 0).isValid());
    // Only the display role is served; EditRole gives an invalid variant.
    QVERIFY(!model.index(0, 0, b).data(Qt::EditRole).isValid());
    // Items can be selected but not edited, and setData refuses changes.
    QCOMPARE(model.flags(b), Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
    QVERIFY(!model.setData(b, "changed"));
}

// ---- import dialog ----

QModelIndex TestImportNum::region(ImportNum& dialog, const QString& province, const QString& city)
{
    // Searches two levels only. It returns an invalid index when the dialog has no model, as after
    // a failed connection, or when no name matches.
    const QAbstractItemModel* model = dialog.treeView->model();
    for (int row = 0; model && row < model->rowCount(); ++row) {
        const QModelIndex p = model->index(row, 0);
        if (p.data().toString() != province)
            continue;
        if (city.isEmpty())
            return p;
        for (int r = 0; r < model->rowCount(p); ++r) {
            if (model->index(r, 0, p).data().toString() == city)
                return model->index(r, 0, p);
        }
    }
    return QModelIndex();
}

// Pending is checked again after each signal, so the loop ends only when no lookup is outstanding.
void TestImportNum::waitForLookup(ImportNum& dialog)
{
    // Generous: the point is that the lookup ends, not how fast.
    while (dialog.lookupPending()) {
        QSignalSpy finished(&dialog, &ImportNum::lookupFinished);
        // The spy is made before the event loop runs, so a result queued through the event loop
        // cannot be missed.
        QVERIFY(finished.wait(60000));
    }
}

// Calls selectNums directly; treeClick covers the path through a mouse click.
void TestImportNum::pick(ImportNum& dialog, const QModelIndex& index)
{
    dialog.selectNums(index);
    waitForLookup(dialog);
}

// An empty geometry means only the position is compared.
void TestImportNum::looks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("geometry"); // only the position when the size is empty
    const auto row = [](const char* name, const QString& text, QRect geometry) {
        // The row name is also the object name that looks searches for.
        QTest::newRow(name) << name << text << geometry;
    };
    row("treeView", "", QRect(10, 10, 141, 471));
    row("radioButton", "全部号码", QRect(160, 20, 0, 0));
    row("radioButton_2", "中国移动", QRect(260, 20, 0, 0));
    row("radioButton_3", "中国联通", QRect(350, 20, 0, 0));
    row("radioButton_4", "中国电信", QRect(450, 20, 0, 0));
    row("radioButton_5", "自定义号段", QRect(160, 54, 0, 0));
    row("lineEdit", "1300000", QRect(260, 50, 61, 20));
    row("label", "0000～", QRect(330, 54, 0, 0));
    row("lineEdit_2", "1899999", QRect(370, 50, 61, 20));
    row("label_2", "9999", QRect(436, 53, 0, 0));
    row("tableView", "", QRect(160, 80, 411, 341));
    row("label_3", "总计：[0]个号码段,[0]个号码", QRect(160, 430, 261, 16));
    row("label_4", "选中：[0]个号码段,[0]个号码", QRect(160, 450, 261, 16));
    row("pushButton", "确定", QRect(410, 460, 0, 0));
    row("pushButton_2", "取消", QRect(490, 460, 0, 0));
}

// Each row opens a fresh dialog and checks the dialog's own properties as well as one direct child
// widget.
void TestImportNum::looks()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QRect, geometry);

    ImportNum dialog(nullptr, m_database, m_outline);
    QCOMPARE(dialog.objectName(), QStringLiteral("ImportDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("导入号段"));
    QCOMPARE(dialog.size(), QSize(581, 492));
    QVERIFY(dialog.isModal());
    QVERIFY(!dialog.isSizeGripEnabled());
    // The title bar must have no context-help button.
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));

    auto* widget = dialog.findChild<QWidget*>(name);
    QVERIFY(widget);
    QCOMPARE(widget->parentWidget(), &dialog);
    QCOMPARE(widget->property("text").toString(), text);
    if (geometry.isEmpty())
        QCOMPARE(widget->pos(), geometry.topLeft());
    else
        QCOMPARE(widget->geometry(), geometry);
}

// Both fields keep seven characters at most. The third digit may not make 146 or 181. For example,
// typing 1812 keeps 18, refuses the 1 that would make 181, then accepts 2 to give 182.
void TestImportNum::rangeFieldInput_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("segment") << "1391234"
                             << "1391234";
    QTest::newRow("eighth digit dropped") << "13912345"
                                          << "1391234";
    QTest::newRow("short bound") << "18"
                                 << "18";
    // After 14, neither the 6 nor the final 1 is accepted, so 14 remains.
    QTest::newRow("146 refused") << "1461"
                                 << "14";
    QTest::newRow("181 refused") << "1812"
                                 << "182";
    QTest::newRow("183 allowed") << "1830000"
                                 << "1830000";
    QTest::newRow("letters refused") << "1a3b9"
                                     << "139";
}

// The fields start filled with 1300000 and 1899999, so each one is cleared before typing. The
// dialog is shown so the key events reach the fields.
void TestImportNum::rangeFieldInput()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);

    ImportNum dialog(nullptr, m_database, m_outline);
    dialog.show();
    for (QLineEdit* edit : {dialog.lineEdit, dialog.lineEdit_2}) {
        QCOMPARE(edit->maxLength(), 7);
        edit->clear();
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), kept);
    }
}

// A province click makes no table. A later province click leaves the city's table untouched.
void TestImportNum::provinceThenCity()
{
    ImportNum dialog(nullptr, m_database, m_outline);
    QCOMPARE(dump(*dialog.treeView->model()), QStringLiteral("浙江(杭州,宁波,温州),北京(北京市)"));
    // The all-numbers choice is checked when the dialog opens.
    QVERIFY(dialog.radioButton->isChecked());

    pick(dialog, region(dialog, "浙江"));
    QVERIFY(!dialog.tableView->model());
    QCOMPARE(dialog.label_3->text(), QStringLiteral("总计：[0]个号码段,[0]个号码"));

    pick(dialog, region(dialog, "浙江", "杭州"));
    const QAbstractItemModel* table = dialog.tableView->model();
    QVERIFY(table);
    QCOMPARE(shown(dialog.tableView), allOfHangzhou);
    // Fifteen rows per column: the sixteenth segment opens the second column.
    QCOMPARE(table->rowCount(), 15);
    QCOMPARE(table->columnCount(), 2);
    QCOMPARE(table->index(0, 1).data().toString(), QStringLiteral("1899999"));
    QCOMPARE(dialog.label_3->text(), countLine("共计", 16));
    // Row height and column width are fixed, and the headers and grid are hidden.
    QCOMPARE(dialog.tableView->rowHeight(14), 21);
    QCOMPARE(dialog.tableView->columnWidth(1), 70);
    QVERIFY(dialog.tableView->horizontalHeader()->isHidden());
    QVERIFY(dialog.tableView->verticalHeader()->isHidden());
    QVERIFY(!dialog.tableView->showGrid());
    QCOMPARE(dialog.tableView->selectionMode(), QAbstractItemView::ExtendedSelection);

    // A province after a city leaves the table alone.
    pick(dialog, region(dialog, "浙江"));
    // The same model pointer shows the table was not rebuilt.
    QCOMPARE(dialog.tableView->model(), table);
    QCOMPARE(dialog.label_3->text(), countLine("共计", 16));

    pick(dialog, region(dialog, "浙江", "宁波"));
    QCOMPARE(shown(dialog.tableView), (QStringList{"1580000", "1581000"}));
    QCOMPARE(dialog.label_3->text(), countLine("共计", 2));
}

// The carrier rows fix the prefix sets. Mobile is 139, 147, 182, 183 and 187; unicom is 130, 145
// and 186; telecom is 133, 153, 180 and 189.
void TestImportNum::narrowing_data()
{
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QString>("start"); // typed anew unless "-"
    QTest::addColumn<QString>("end");
    QTest::addColumn<QStringList>("segments");
    const auto row = [](const char* name, const QString& radio, const QString& start,
                        const QString& end, const QStringList& segments) {
        QTest::newRow(name) << radio << start << end << segments;
    };
    row("all", "radioButton", "-", "-", allOfHangzhou);
    row("mobile includes 183", "radioButton_2", "-", "-",
        {"1390000", "1390000", "1391999", "1392000", "1470000", "1820000", "1830000", "1870000"});
    row("unicom", "radioButton_3", "-", "-", {"1300000", "1450000", "1860000"});
    row("telecom", "radioButton_4", "-", "-",
        {"1330000", "1535000", "1800000", "1890000", "1899999"});
    // The default range, 1300000 to 1899999, covers every 杭州 segment.
    row("range as it opens", "radioButton_5", "-", "-", allOfHangzhou);
    row("range 1390000 to 1391999", "radioButton_5", "1390000", "1391999",
        {"1390000", "1390000", "1391999"});
    row("range ends included", "radioButton_5", "1391999", "1392000", {"1391999", "1392000"});
    // Bounds compare as text. 1800000 sorts after 18 and is left out, while 1535000 sorts before
    // it and is kept.
    row("end 18 shuts out every 18", "radioButton_5", "-", "18",
        {"1300000", "1330000", "1390000", "1390000", "1391999", "1392000", "1450000", "1470000",
         "1535000"});
    // A start above the end, or two empty bounds, leaves nothing.
    row("start above end", "radioButton_5", "1392000", "1391999", {});
    row("both empty", "radioButton_5", "", "", {});
    // With a carrier chosen, the range fields are ignored.
    row("range ignored for a carrier", "radioButton_3", "1390000", "1391999",
        {"1300000", "1450000", "1860000"});
}

// A city first, then the choice: every radio click and range edit rebuilds the table.
void TestImportNum::narrowing()
{
    QFETCH(QString, radio);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QStringList, segments);

    ImportNum dialog(nullptr, m_database, m_outline);
    dialog.show();
    pick(dialog, region(dialog, "浙江", "杭州"));
    dialog.findChild<QRadioButton*>(radio)->click();
    // A dash leaves that field at its default instead of retyping it.
    for (auto [edit, text] : {std::pair{dialog.lineEdit, start}, {dialog.lineEdit_2, end}}) {
        if (text == "-")
            continue;
        edit->clear();
        QTest::keyClicks(edit, text);
        QCOMPARE(edit->text(), text);
    }

    // No wait is needed here: choices narrow the rows already read, without a new lookup.
    QCOMPARE(shown(dialog.tableView), segments);
    QCOMPARE(dialog.label_3->text(), countLine("共计", segments.size()));
}

// Choices made before any city build no table, but they are applied once the city's rows arrive.
// With start 1391, 1390000 sorts below 1391 and is dropped, while 1391999 is kept.
void TestImportNum::choicesBeforeCityWait()
{
    ImportNum dialog(nullptr, m_database, m_outline);
    dialog.show();
    dialog.radioButton_5->click();
    dialog.lineEdit->clear();
    QTest::keyClicks(dialog.lineEdit, "1391");
    QVERIFY(!dialog.tableView->model());
    QCOMPARE(dialog.label_3->text(), QStringLiteral("总计：[0]个号码段,[0]个号码"));

    pick(dialog, region(dialog, "浙江", "杭州"));
    QCOMPARE(shown(dialog.tableView),
             (QStringList{"1391999", "1392000", "1450000", "1470000", "1535000", "1800000",
                          "1820000", "1830000", "1860000", "1870000", "1890000", "1899999"}));
}

// A city with no rows replaces the old table with an empty one and sets the count to zero.
void TestImportNum::cityWithoutSegments()
{
    ImportNum dialog(nullptr, m_database, m_outline);
    pick(dialog, region(dialog, "浙江", "杭州"));
    pick(dialog, region(dialog, "浙江", "温州"));
    QVERIFY(dialog.tableView->model());
    QCOMPARE(dialog.tableView->model()->rowCount(), 0);
    QCOMPARE(dialog.label_3->text(), countLine("共计", 0));
}

// Uses its own copy of the database, because dropping the table would break every later test.
void TestImportNum::failedQueryKeepsTable()
{
    const QString path = m_dir.filePath("failing.db");
    QVERIFY(writeDatabase(path));
    ImportNum dialog(nullptr, path, m_outline);
    pick(dialog, region(dialog, "浙江", "宁波"));
    const QAbstractItemModel* table = dialog.tableView->model();
    QCOMPARE(shown(dialog.tableView), (QStringList{"1580000", "1581000"}));

    {
        // A separate connection drops the table while the dialog keeps its own connection open.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "saboteur");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec("drop table smssegment"));
        db.close();
    }
    QSqlDatabase::removeDatabase("saboteur");

    // The failed lookup leaves the previous model, its contents and the count label as they were.
    pick(dialog, region(dialog, "浙江", "杭州"));
    QCOMPARE(dialog.tableView->model(), table);
    QCOMPARE(shown(dialog.tableView), (QStringList{"1580000", "1581000"}));
    QCOMPARE(dialog.label_3->text(), countLine("共计", 2));
}

// The real click path: a mouse click on a city in the tree fills the table.
void TestImportNum::treeClick()
{
    // The window must be exposed and the province expanded, or visualRect gives no cell to click.
    ImportNum dialog(nullptr, m_database, m_outline);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QModelIndex city = region(dialog, "浙江", "宁波");
    dialog.treeView->expand(city.parent());
    const QRect cell = dialog.treeView->visualRect(city);
    QVERIFY(cell.isValid());
    QTest::mouseClick(dialog.treeView->viewport(), Qt::LeftButton, {}, cell.center());
    waitForLookup(dialog);
    QCOMPARE(shown(dialog.tableView), (QStringList{"1580000", "1581000"}));
}

// The mobile rows in order are 1390000, 1390000, 1391999, 1392000, 1470000, 1820000, 1830000 and
// 1870000. Row 10 is empty and is not counted, so rows 5, 0 and 1 give 3.
void TestImportNum::selection()
{
    ImportNum dialog(nullptr, m_database, m_outline);
    dialog.show();
    pick(dialog, region(dialog, "浙江", "杭州"));
    dialog.radioButton_2->click();
    // Eight segments in fifteen rows: rows 8 to 14 are empty.
    const QAbstractItemModel* table = dialog.tableView->model();
    QItemSelectionModel* selection = dialog.tableView->selectionModel();
    for (int row : {5, 10, 0, 1})
        selection->select(table->index(row, 0), QItemSelectionModel::Select);
    QCOMPARE(dialog.label_4->text(), countLine("选中", 3));

    // OK hides the dialog as accepted.
    QTest::mouseClick(dialog.pushButton, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QStringList segments{"stale"};
    // Accepted gives false, and the output list is overwritten rather than appended to.
    QVERIFY(!dialog.getSegments(segments));
    // In the order of selection; the duplicate segment stays twice.
    QCOMPARE(segments, (QStringList{"1820000", "1390000", "1390000"}));
}

// A rebuilt table starts without a selection, so nothing of the old one is read or returned.
void TestImportNum::rebuildForgetsSelection()
{
    ImportNum dialog(nullptr, m_database, m_outline);
    dialog.show();
    pick(dialog, region(dialog, "浙江", "杭州"));
    dialog.tableView->selectAll();
    QCOMPARE(dialog.label_4->text(), countLine("选中", 16));

    // The carrier click rebuilds the table, which drops the select-all and resets the count to
    // zero.
    dialog.radioButton_3->click();
    QCOMPARE(dialog.label_4->text(), countLine("选中", 0));
    dialog.tableView->selectionModel()->select(dialog.tableView->model()->index(2, 0),
                                               QItemSelectionModel::Select);
    QCOMPARE(dialog.label_4->text(), countLine("选中", 1));

    // A new city also clears the selection, so OK returns an empty list.
    pick(dialog, region(dialog, "浙江", "宁波"));
    QCOMPARE(dialog.label_4->text(), countLine("选中", 0));
    QTest::mouseClick(dialog.pushButton, Qt::LeftButton);
    QStringList segments{"stale"};
    QVERIFY(!dialog.getSegments(segments));
    QVERIFY(segments.isEmpty());
}

// A cancelled close means Rejected, and getSegments then returns true.
void TestImportNum::closing_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("OK with nothing selected") << "ok" << false;
    QTest::newRow("cancel") << "cancel" << true;
    QTest::newRow("title-bar close") << "close" << true;
}

void TestImportNum::closing()
{
    QFETCH(QString, how);
    QFETCH(bool, cancelled);

    ImportNum dialog(nullptr, m_database, m_outline);
    dialog.show();
    pick(dialog, region(dialog, "浙江", "杭州"));
    // Everything is selected before a cancel or close, so the empty result shows the selection is
    // dropped.
    if (how != "ok")
        dialog.tableView->selectAll();
    if (how == "ok")
        QTest::mouseClick(dialog.pushButton, Qt::LeftButton);
    else if (how == "cancel")
        QTest::mouseClick(dialog.pushButton_2, Qt::LeftButton);
    else
        QVERIFY(dialog.close());
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(cancelled ? QDialog::Rejected : QDialog::Accepted));
    QStringList segments{"stale"};
    QCOMPARE(dialog.getSegments(segments), cancelled);
    QVERIFY(segments.isEmpty());
}

void TestImportNum::missingDatabase()
{
    const QString path = m_dir.filePath("absent.db");
    // The box count is read before and after, and the preset answer stops the box from blocking.
    const int boxes = MessageBox::count();
    MessageBox::setNextAnswer(QMessageBox::Cancel);
    {
        ImportNum dialog(nullptr, path, m_outline);
        QCOMPARE(MessageBox::count(), boxes + 1);
        QCOMPARE(MessageBox::lastTitle(), QStringLiteral("Tessary"));
        QCOMPARE(MessageBox::lastText(), QStringLiteral("数据库连接失败，\n请重新安装Tessary。"));
        QVERIFY(!dialog.treeView->model());
        // No connection named after the path may stay registered.
        QVERIFY(!QSqlDatabase::contains(path));

        dialog.show();
        // Without a database, the choices build no table and OK returns nothing.
        dialog.radioButton_2->click();
        QVERIFY(!dialog.tableView->model());
        QTest::mouseClick(dialog.pushButton, Qt::LeftButton);
        QStringList segments{"stale"};
        QVERIFY(!dialog.getSegments(segments));
        QVERIFY(segments.isEmpty());
    }
    // Opening the database must not have created the missing file.
    QVERIFY(!QFile::exists(path));
}

// The connection is named after the database path. It is open while the dialog lives and removed
// when the dialog is destroyed.
void TestImportNum::connectionLifetime()
{
    {
        ImportNum dialog(nullptr, m_database, m_outline);
        QVERIFY(QSqlDatabase::contains(m_database));
        QVERIFY(QSqlDatabase::database(m_database, false).isOpen());
    }
    QVERIFY(!QSqlDatabase::contains(m_database));
}

void TestImportNum::hostileDatabase_data()
{
    QTest::addColumn<QString>("kind");
    // One row for each kind that HostileSegmentDb reports.
    for (const QString& kind : HostileSegmentDb::hostileKinds())
        QTest::newRow(qPrintable(kind)) << kind;
}

// A refused file is treated as a failed connection: the message, no tree, no connection left.
void TestImportNum::hostileDatabase()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("sms.db");
    const QString error = HostileSegmentDb::make(kind, path);
    // Kinds that need an SQLite module the build lacks are skipped instead of failing.
    if (error.contains("no such module"))
        QSKIP(qPrintable(error));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const int boxes = MessageBox::count();
    MessageBox::setNextAnswer(QMessageBox::Cancel);
    ImportNum dialog(nullptr, path, m_outline);
    QCOMPARE(MessageBox::count(), boxes + 1);
    QCOMPARE(MessageBox::lastTitle(), QStringLiteral("Tessary"));
    QCOMPARE(MessageBox::lastText(), QStringLiteral("数据库连接失败，\n请重新安装Tessary。"));
    QVERIFY(!dialog.treeView->model());
    QVERIFY(!QSqlDatabase::contains(path));
}

// The click only asks: the segments arrive later, through the event loop, so the window keeps
// answering while the database is read.
void TestImportNum::lookupOffTheClick()
{
    ImportNum dialog(nullptr, m_database, m_outline);
    QSignalSpy finished(&dialog, &ImportNum::lookupFinished);
    dialog.selectNums(region(dialog, "浙江", "宁波"));
    // Straight after the request, the lookup is still pending and no table exists yet.
    QVERIFY(dialog.lookupPending());
    QVERIFY(!dialog.tableView->model());
    QVERIFY(finished.wait(60000));
    QVERIFY(!dialog.lookupPending());
    QCOMPARE(shown(dialog.tableView), (QStringList{"1580000", "1581000"}));
    // A choice for the city shown narrows what was read, at once.
    dialog.radioButton_5->click();
    // 1581000 sorts above 1580999, so only 1580000 stays, without a second lookup.
    dialog.lineEdit_2->setText("1580999");
    QVERIFY(!dialog.lookupPending());
    QCOMPARE(shown(dialog.tableView), QStringList{"1580000"});
    QCOMPARE(finished.count(), 1);
}

// Clicks faster than the lookups: only the last city's segments are shown.
void TestImportNum::staleLookupDropped()
{
    ImportNum dialog(nullptr, m_database, m_outline);
    QSignalSpy finished(&dialog, &ImportNum::lookupFinished);
    dialog.selectNums(region(dialog, "浙江", "杭州"));
    dialog.selectNums(region(dialog, "浙江", "宁波"));
    waitForLookup(dialog);
    // Let the dropped lookup finish too, whatever the order.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(shown(dialog.tableView), (QStringList{"1580000", "1581000"}));
    QCOMPARE(dialog.label_3->text(), countLine("共计", 2));
    QCOMPARE(finished.count(), 1);
}

// Each lookup checks the file again: one replaced by a hostile file after the dialog opened is
// refused, the lookup ends and the table stays as it was.
void TestImportNum::fileTurnedHostile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("sms.db");
    QVERIFY(writeDatabase(path));
    ImportNum dialog(nullptr, path, m_outline);
    pick(dialog, region(dialog, "浙江", "宁波"));
    const QAbstractItemModel* table = dialog.tableView->model();
    // The file is replaced at the same path while the dialog holds its connection.
    QVERIFY(QFile::remove(path));
    QCOMPARE(HostileSegmentDb::make("recursive-view", path), QString());
    pick(dialog, region(dialog, "浙江", "杭州"));
    QCOMPARE(dialog.tableView->model(), table);
    QCOMPARE(shown(dialog.tableView), (QStringList{"1580000", "1581000"}));
}

// QTEST_MAIN creates the application object that the widget tests need.
QTEST_MAIN(TestImportNum)
#include "test_importnum.moc"
