#include "ImportNum.h"

#include <algorithm>

#include <QFutureWatcher>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegExp>
#include <QTableView>
#include <QThread>
#include <QTreeView>
#include <QtConcurrent>

#include "FormWidgets.h"
#include "ImportOps.h"
#include "MessageBox.h"
#include "NumModel.h"
#include "NumberPatterns.h"
#include "TreeModel.h"

using FormWidgets::make;

namespace {
constexpr int rowsPerColumn = 15;
constexpr qint64 numbersPerSegment = 10000;

QString countLine(const QString& head, qint64 segments)
{
    return head + QStringLiteral("[") + QString::number(segments) + QStringLiteral("]个号码段，[") +
           QString::number(segments * numbersPerSegment) + QStringLiteral("]个号码");
}

// What the range fields let through: the beginning of a valid number of the plan. Under 现行规则
// that is every valid block of the plan in force (17x, 19x too), not only the classic ones.
QString rangePattern(Plan plan)
{
    return plan == Plan::Classic ? NumberPatterns::numberPrefix
                                 : NumberPlan::current().validPrefixPattern();
}

// The data's source, date and size, as the line under the table shows it.
QString dataLine(const SegmentDatabase::Info& info)
{
    QString line = QStringLiteral("数据：");
    if (info.known) {
        line += info.source;
        if (!info.date.isEmpty())
            line += QStringLiteral("，") + info.date;
    } else {
        line += QStringLiteral("来源未知");
    }
    if (info.segments >= 0)
        line += QStringLiteral("，") + QString::number(info.segments) + QStringLiteral("个号段");
    return line;
}
} // namespace

ImportNum::ImportNum(QWidget* parent, const QString& databasePath, const QString& outlinePath,
                     Plan plan)
    : OptionDialog("ImportDialog", QStringLiteral("导入号段"), QSize(581, 492), parent),
      m_databasePath(databasePath), m_plan(plan), m_rangeStart(QStringLiteral("1300000")),
      m_rangeEnd(plan == Plan::Current ? QStringLiteral("1999999") : QStringLiteral("1899999"))
{
    setSizeGripEnabled(false);

    treeView = make<QTreeView>(this, "treeView", QRect(10, 10, 141, 471));
    QFont treeFont = treeView->font();
    treeFont.setPointSize(11);
    treeView->setFont(treeFont);

    radioButton =
        make<QRadioButton>(this, "radioButton", QStringLiteral("全部号码"), QPoint(160, 20));
    radioButton->setChecked(true);
    radioButton_2 =
        make<QRadioButton>(this, "radioButton_2", QStringLiteral("中国移动"), QPoint(260, 20));
    radioButton_3 =
        make<QRadioButton>(this, "radioButton_3", QStringLiteral("中国联通"), QPoint(350, 20));
    radioButton_4 =
        make<QRadioButton>(this, "radioButton_4", QStringLiteral("中国电信"), QPoint(450, 20));
    radioButton_5 =
        make<QRadioButton>(this, "radioButton_5", QStringLiteral("自定义号段"), QPoint(160, 54));

    // With seven characters at most, only the segment of a valid mobile number can be typed.
    lineEdit =
        FormWidgets::lineEdit(this, "lineEdit", QRect(260, 50, 61, 20), 7, rangePattern(m_plan));
    lineEdit->setText(m_rangeStart);
    label = make<QLabel>(this, "label", QStringLiteral("0000～"), QPoint(330, 54));
    lineEdit_2 =
        FormWidgets::lineEdit(this, "lineEdit_2", QRect(370, 50, 61, 20), 7, rangePattern(m_plan));
    lineEdit_2->setText(m_rangeEnd);
    label_2 = make<QLabel>(this, "label_2", QStringLiteral("9999"), QPoint(436, 53));

    tableView = make<QTableView>(this, "tableView", QRect(160, 80, 411, 341));
    tableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tableView->setShowGrid(false);
    tableView->horizontalHeader()->hide();
    tableView->verticalHeader()->hide();
    // Every model shown here gets 21-pixel rows and 70-pixel columns, whatever the font asks.
    tableView->verticalHeader()->setMinimumSectionSize(21);
    tableView->verticalHeader()->setDefaultSectionSize(21);
    tableView->horizontalHeader()->setDefaultSectionSize(70);

    label_3 = make<QLabel>(this, "label_3", QStringLiteral("总计：[0]个号码段,[0]个号码"),
                           QRect(160, 430, 261, 16));
    label_4 = make<QLabel>(this, "label_4", QStringLiteral("选中：[0]个号码段,[0]个号码"),
                           QRect(160, 450, 261, 16));
    // Which data this is, under the two count lines; the whole text in its tip when cut.
    label_5 = make<QLabel>(this, "label_5", QString(), QRect(160, 470, 245, 16));
    pushButton = addButton("pushButton", QStringLiteral("确定"), QPoint(410, 460));
    pushButton_2 = addButton("pushButton_2", QStringLiteral("取消"), QPoint(490, 460));

    connect(treeView, &QTreeView::clicked, this, &ImportNum::selectNums);
    for (QRadioButton* button :
         {radioButton, radioButton_2, radioButton_3, radioButton_4, radioButton_5})
        connect(button, &QRadioButton::clicked, this, &ImportNum::onButtonSelect);
    connect(lineEdit, &QLineEdit::textChanged, this, &ImportNum::onTextChanged);
    connect(lineEdit_2, &QLineEdit::textChanged, this, &ImportNum::onTextChanged2);
    connect(pushButton, &QPushButton::clicked, this, &ImportNum::onClicked);
    connect(pushButton_2, &QPushButton::clicked, this, &ImportNum::onCancel);

    m_connected = SegmentDatabase::open(m_databasePath, QString(), QString());
    if (!m_connected) {
        MessageBox::critical(nullptr, QStringLiteral("Tessary"),
                             tr("数据库连接失败，") + QStringLiteral("\n") +
                                 tr("请重新安装Tessary。"),
                             QMessageBox::Cancel);
        return;
    }
    // The database's own outline names its cities as its rows do; sms.dat is for one without.
    const QByteArray ownOutline = SegmentDatabase::outline(m_databasePath);
    m_treeModel =
        ownOutline.isEmpty() ? new TreeModel(outlinePath, this) : new TreeModel(this, ownOutline);
    treeView->setModel(m_treeModel);
    showDataLine(SegmentDatabase::info(m_databasePath));
}

QString ImportNum::dataDescription() const
{
    return label_5->toolTip();
}

void ImportNum::showDataLine(const SegmentDatabase::Info& info)
{
    const QString line = dataLine(info);
    label_5->setToolTip(line);
    label_5->setText(label_5->fontMetrics().elidedText(line, Qt::ElideRight, label_5->width()));
}

ImportNum::~ImportNum()
{
    if (m_connected)
        SegmentDatabase::close(m_databasePath);
}

bool ImportNum::getSegments(QStringList& segments) const
{
    segments = m_result;
    return cancelled;
}

void ImportNum::selectNums(const QModelIndex& index)
{
    // Only a leaf is a city; a province (or nothing) changes nothing.
    if (!index.isValid() || index.model()->hasChildren(index.siblingAtColumn(0)))
        return;
    m_currentCity = index;
    const QString city = index.data().toString();
    // A new carrier or range for the city shown narrows what was read; its lookup under way
    // narrows by the choice in force when it arrives.
    if (m_haveSegments && city == m_segmentsCity) {
        showNarrowed();
        return;
    }
    if (m_pendingSerial != 0 && city == m_pendingCity)
        return;
    startLookup(city);
}

ImportNum::Lookup ImportNum::lookUp(const QString& databasePath, const QString& city,
                                    quint64 serial)
{
    Lookup lookup;
    lookup.serial = serial;
    lookup.city = city;
    // A connection of this pool thread's own, checked like every open and bounded per statement.
    const QString connection =
        databasePath + QStringLiteral("#city-lookup-%1").arg(quintptr(QThread::currentThreadId()));
    if (SegmentDatabase::open(databasePath, QString(), QString(), connection, &lookup.reason)) {
        lookup.segments =
            SegmentDatabase::segmentsOfCity(connection, city, &lookup.ok, &lookup.reason);
        SegmentDatabase::close(connection);
    }
    return lookup;
}

void ImportNum::startLookup(const QString& city)
{
    m_haveSegments = false;
    m_citySegments.clear();
    m_segmentsCity.clear();
    m_pendingCity = city;
    m_pendingSerial = ++m_lastSerial;
    auto* watcher = new QFutureWatcher<Lookup>(this);
    connect(watcher, &QFutureWatcher<Lookup>::finished, this, [this, watcher] {
        const Lookup lookup = watcher->result();
        watcher->deleteLater();
        onLookedUp(lookup);
    });
    watcher->setFuture(
        QtConcurrent::run(&ImportNum::lookUp, m_databasePath, city, m_pendingSerial));
}

void ImportNum::onLookedUp(const Lookup& lookup)
{
    // A later click asked for another city (or the same again): this answer is not wanted.
    if (lookup.serial != m_pendingSerial)
        return;
    m_pendingSerial = 0;
    m_pendingCity.clear();
    // A failed query keeps the table as it was.
    if (!lookup.ok) {
        qWarning("%s: %s", qPrintable(m_databasePath), qPrintable(lookup.reason));
        emit lookupFinished();
        return;
    }
    m_citySegments = ImportOps::segmentsOfPlan(lookup.segments, m_plan);
    m_segmentsCity = lookup.city;
    m_haveSegments = true;
    showNarrowed();
    emit lookupFinished();
}

void ImportNum::showNarrowed()
{
    QStringList kept = narrowed();
    std::sort(kept.begin(), kept.end());
    showSegments(kept);
}

// The city's segments that pass the chosen carrier or range, in query order.
QStringList ImportNum::narrowed() const
{
    const auto matching = [this](const QString& pattern) {
        return m_citySegments.filter(QRegExp(pattern, Qt::CaseSensitive));
    };
    const NumberPlan& current = NumberPlan::current();
    const bool today = m_plan == Plan::Current;
    // The export pattern of 中国移动, which includes 183; or each carrier's blocks today.
    if (radioButton_2->isChecked())
        return matching(today ? current.carrierPattern(NumberPlan::Mobile)
                              : NumberPatterns::mobileExport);
    if (radioButton_3->isChecked())
        return matching(today ? current.carrierPattern(NumberPlan::Unicom)
                              : NumberPatterns::unicom);
    if (radioButton_4->isChecked())
        return matching(today ? current.carrierPattern(NumberPlan::Telecom)
                              : NumberPatterns::telecom);
    if (radioButton_5->isChecked()) {
        // Compared as text, so a short bound such as "18" sorts before "1800000".
        QStringList kept;
        for (const QString& segment : m_citySegments) {
            if (m_rangeStart <= segment && segment <= m_rangeEnd)
                kept.append(segment);
        }
        return kept;
    }
    return m_citySegments;
}

void ImportNum::showSegments(const QStringList& segments)
{
    auto* fresh = new NumModel(rowsPerColumn, segments, this);
    QItemSelectionModel* oldSelection = tableView->selectionModel();
    tableView->setModel(fresh);
    // The view leaves its old selection model behind; it goes before the model it watched.
    delete oldSelection;
    delete m_tableModel;
    m_tableModel = fresh;

    // The remembered indexes belonged to the deleted model and must never be read again, so
    // a rebuild starts with nothing selected, as the new table shows.
    m_selection.clear();
    setSelectionLine(0);

    tableView->horizontalHeader()->hide();
    tableView->verticalHeader()->hide();
    connect(tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ImportNum::onSelChanged);
    tableView->show();
    tableView->viewport()->update();

    label_3->setText(countLine(QStringLiteral("共计："), segments.size()));
}

void ImportNum::setSelectionLine(int count)
{
    label_4->setText(countLine(QStringLiteral("选中："), count));
}

void ImportNum::onButtonSelect()
{
    selectNums(m_currentCity);
}

void ImportNum::onTextChanged(const QString& text)
{
    m_rangeStart = text;
    selectNums(m_currentCity);
}

void ImportNum::onTextChanged2(const QString& text)
{
    m_rangeEnd = text;
    selectNums(m_currentCity);
}

void ImportNum::onSelChanged()
{
    m_selection = tableView->selectionModel()->selectedIndexes();
    // Cells past the end of the list are empty and count for nothing.
    const auto filled =
        std::count_if(m_selection.cbegin(), m_selection.cend(),
                      [](const QModelIndex& cell) { return !cell.data().toString().isEmpty(); });
    setSelectionLine(int(filled));
}

void ImportNum::onClicked()
{
    m_result.clear();
    for (const QModelIndex& cell : qAsConst(m_selection)) {
        const QString segment = cell.data().toString();
        if (!segment.isEmpty())
            m_result.append(segment);
    }
    confirm();
}

void ImportNum::onCancel()
{
    dismiss();
}
