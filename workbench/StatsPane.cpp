/*
 * Shows one set of counts twice: as a table listing every entry with its count and share of the
 * total, and as a chart drawn from a list that may be shorter. setCounts stores the counts and the
 * total, folds the list for horizontal bar charts, and then rebuilds the table and replaces the
 * chart. Both views format shares through shareText from the same m_total, so their percentages
 * agree. text() and csv() always render the full m_counts, never the folded chart list. The copy
 * and save buttons hand that text to the clipboard or to a file the user picks.
 */
#include "StatsPane.h"

#include <algorithm>

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include "FileDialog.h"
#include "MessageBox.h"

using namespace QtCharts;

namespace {

// The colours of the light theme: carriers keep theirs from chart to chart.
const QColor kColours[] = {QColor(0x2f, 0x6f, 0xb3), QColor(0xd9, 0x6c, 0x2c),
                           QColor(0x3a, 0x9a, 0x5b), QColor(0x8e, 0x5b, 0xb0),
                           QColor(0x9a, 0xa3, 0xad)};
// Backdrop of every chart, set on the chart itself so each chart that drawChart builds carries it.
const QColor kBackground(0xf4, 0xf6, 0xf9);
// One colour for all chart text: legend, slice labels, bar figures and axis labels.
const QColor kText(0x1f, 0x29, 0x33);

} // namespace

// Builds the widgets once. The view keeps its initial empty chart until the first setCounts, which
// is the only caller of drawChart and fillTable.
StatsPane::StatsPane(const QString& heading, Chart kind, QWidget* parent)
    : QWidget(parent), m_heading(heading), m_kind(kind), m_view(new QChartView(this)),
      m_table(new QTableWidget(this)), m_copy(new QPushButton(QStringLiteral("复制表格"), this)),
      m_save(new QPushButton(QStringLiteral("保存为CSV"), this))
{
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setMinimumSize(360, 260);
    m_view->setObjectName(QStringLiteral("statsChart"));

    // Three columns, matching the three fields that fillTable, text and csv write per row: name,
    // count and share.
    m_table->setColumnCount(3);
    m_table->setHorizontalHeaderLabels({heading, QStringLiteral("号码数"), QStringLiteral("占比")});
    // Read-only, with whole-row selection: the cells only display m_counts, and an edit would
    // reach neither m_counts nor text() or csv().
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    // The name column takes any spare width, and the two figure columns keep their content width.
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    m_table->setObjectName(QStringLiteral("statsTable"));

    auto* side = new QWidget(this);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->addWidget(m_table, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_copy);
    buttons->addWidget(m_save);
    buttons->addStretch(1);
    sideLayout->addLayout(buttons);

    // The chart gets three parts of extra width to the table's two. With collapsing off, neither
    // side can be dragged to nothing, so the chart keeps its 360 by 260 minimum.
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(m_view);
    splitter->addWidget(side);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setChildrenCollapsible(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(splitter);

    // Both buttons act on m_counts as last set, so before any setCounts they copy or save just the
    // header line.
    connect(m_copy, &QPushButton::clicked, this, &StatsPane::copyTable);
    connect(m_save, &QPushButton::clicked, this, &StatsPane::saveTable);
}

// Formatting is left to ListStats::share, with m_total as the whole. setCounts stores m_total
// before anything calls this.
QString StatsPane::shareText(qint64 count) const
{
    return ListStats::share(count, m_total);
}

// Order matters: m_total is stored before fillTable and drawChart, which format shares from it.
// Only horizontal bar charts get the list folded to maxBars; donuts and vertical bars chart every
// entry. Each call rebuilds both views from scratch.
void StatsPane::setCounts(const ListStats::Counts& counts, qint64 total)
{
    m_counts = counts;
    m_total = total;
    m_charted = m_kind == Chart::HorizontalBars ? ListStats::folded(counts, maxBars) : counts;
    fillTable();
    drawChart();
}

void StatsPane::fillTable()
{
    // Painting is off while the rows are rebuilt, so the table repaints once at the end instead of
    // once per item.
    m_table->setUpdatesEnabled(false);
    // clearContents drops the old items, and setRowCount then trims or grows the table, so an
    // empty list leaves an empty table with only its header.
    m_table->clearContents();
    m_table->setRowCount(int(m_counts.size()));
    for (int row = 0; row < int(m_counts.size()); ++row) {
        const ListStats::Count& c = m_counts[size_t(row)];
        // The table takes ownership of every item passed to setItem, so none of these are deleted
        // here.
        auto* count = new QTableWidgetItem(QString::number(c.count));
        count->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* share = new QTableWidgetItem(shareText(c.count));
        share->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_table->setItem(row, 0, new QTableWidgetItem(c.name));
        m_table->setItem(row, 1, count);
        m_table->setItem(row, 2, share);
    }
    m_table->setUpdatesEnabled(true);
}

// A whole new chart is built and only then swapped into the view, so the chart on screen is never
// shown half-changed.
void StatsPane::drawChart()
{
    auto* chart = new QChart;
    chart->setBackgroundBrush(kBackground);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setAnimationOptions(QChart::NoAnimation);
    // The chart draws its own text: it takes the widget's font, which the style sheet sets.
    QFont font = m_view->font();
    chart->legend()->setFont(font);
    chart->legend()->setLabelColor(kText);

    if (m_kind == Chart::Donut) {
        auto* series = new QPieSeries;
        // A hole of 0.45 of the pie's size turns the pie into a ring.
        series->setHoleSize(0.45);
        // Room beside the ring for the outside labels, which Qt Charts elides otherwise.
        series->setPieSize(0.62);
        // Slices past the palette all take its last colour, because std::min clamps the index to
        // 4: with seven carriers, the fifth, sixth and seventh slices share that colour.
        int colour = 0;
        for (const ListStats::Count& c : m_charted) {
            QPieSlice* slice =
                series->append(c.name + QLatin1Char(' ') + shareText(c.count), double(c.count));
            slice->setColor(kColours[std::min<size_t>(size_t(colour++), std::size(kColours) - 1)]);
            slice->setLabelFont(font);
            slice->setLabelColor(kText);
            // A thin slice's label would crowd its neighbours; the legend names every slice.
            slice->setLabelVisible(m_total > 0 && c.count * 100 >= m_total * 3);
        }
        chart->addSeries(series);
        chart->legend()->setAlignment(Qt::AlignBottom);
    } else {
        // A single set holds every bar, so all bars share the first palette colour and the legend
        // is hidden below.
        auto* set = new QBarSet(QStringLiteral("号码数"));
        set->setColor(kColours[0]);
        set->setBorderColor(kColours[0]);
        set->setLabelColor(kText);
        set->setLabelFont(font);
        QStringList names;
        // A horizontal chart draws its first category at the bottom: largest first means
        // appended last.
        ListStats::Counts ordered = m_charted;
        if (m_kind == Chart::HorizontalBars)
            std::reverse(ordered.begin(), ordered.end());
        // The largest count sets the length of the value axis further down.
        qint64 largest = 0;
        for (const ListStats::Count& c : ordered) {
            *set << double(c.count);
            names << c.name;
            largest = std::max(largest, c.count);
        }
        // Both branches put the same single set into a series; only the direction of the bars
        // differs.
        QAbstractBarSeries* series =
            m_kind == Chart::HorizontalBars
                ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries)
                : static_cast<QAbstractBarSeries*>(new QBarSeries);
        series->append(set);
        // Figures are printed only on horizontal bars. Vertical block bars rely on the value axis,
        // or on the tooltip once there are too many blocks to name.
        series->setLabelsVisible(m_kind == Chart::HorizontalBars);
        // Beyond the bar's end: inside, a short bar cuts its own figure.
        series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
        series->setBarWidth(0.7);
        chart->addSeries(series);
        const bool horizontal = m_kind == Chart::HorizontalBars;
        auto* values = new QValueAxis;
        values->setLabelFormat(QStringLiteral("%.0f"));
        // Headroom for the figure printed beyond the longest bar.
        values->setRange(0, double(std::max<qint64>(largest, 1)) * (horizontal ? 1.2 : 1.05));
        values->setLabelsFont(font);
        values->setLabelsColor(kText);
        // This rounds the range already set, so it has to follow setRange.
        values->applyNiceNumbers();
        chart->addAxis(values, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
        series->attachAxis(values);
        // Horizontal charts always get a plain category axis. Vertical bars are named one by one
        // only up to maxNamedBlocks, which is 16.
        if (horizontal || names.size() <= maxNamedBlocks) {
            auto* categories = new QBarCategoryAxis;
            categories->append(names);
            categories->setLabelsFont(font);
            categories->setLabelsColor(kText);
            chart->addAxis(categories, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
            series->attachAxis(categories);
        } else {
            // Too many blocks for a name under each bar (Qt Charts would elide them all, even
            // turned on end): name each run of blocks by its first two digits ("13x") under
            // its bars; a bar's own block and figure show when the pointer is on it.
            auto* groups = new QCategoryAxis;
            groups->setLabelsPosition(QCategoryAxis::AxisLabelsPositionCenter);
            groups->setLabelsFont(font);
            groups->setLabelsColor(kText);
            // Bars sit at whole positions 0 to n-1. Starting at -0.5 and ending each run at end -
            // 0.5 puts every boundary halfway between two bars, so a label centres under exactly
            // its own run.
            groups->setStartValue(-0.5);
            // Example: for the names 130, 131, 150, the first run is 130 and 131 with head 13,
            // labelled 13x and ending at 1.5. 150 stands alone, keeps its own name and ends at
            // 2.5.
            for (int i = 0; i < names.size();) {
                const QString head = names.at(i).left(2);
                int end = i + 1;
                while (end < names.size() && names.at(end).left(2) == head)
                    ++end;
                // Only three-character names in a run of two or more get the x form. A longer
                // name, or a run of one, is shown whole.
                QString label =
                    names.at(i).size() == 3 && end - i > 1 ? head + QLatin1Char('x') : names.at(i);
                // The same label can come back when the order is not sorted: 130, 131, 150, 132,
                // 133 gives 13x, 150, 13x, so the second run is labelled with a trailing space.
                while (groups->categoriesLabels().contains(label))
                    label += QLatin1Char(' '); // labels must differ
                groups->append(label, end - 0.5);
                i = end;
            }
            // The axis spans every bar, matching the boundaries appended above.
            groups->setRange(-0.5, names.size() - 0.5);
            chart->addAxis(groups, Qt::AlignBottom);
            series->attachAxis(groups);
            // The lambda holds its own copies of names and ordered, so it outlives this call and
            // later changes to m_charted. The index it gets is a position in ordered, the same
            // order as names.
            connect(set, &QBarSet::hovered, m_view, [names, ordered](bool on, int index) {
                if (on && index >= 0 && index < names.size())
                    QToolTip::showText(QCursor::pos(),
                                       names.at(index) + QStringLiteral("：") +
                                           QString::number(ordered[size_t(index)].count));
                else
                    QToolTip::hideText();
            });
        }
        // Every bar at least as tall as its name, so the name is not elided.
        if (horizontal)
            m_view->setMinimumHeight(28 * (names.size() + 1) + 40);
        chart->legend()->hide();
    }
    // setChart releases the previous chart without deleting it, so it is deleted here after the
    // swap. On the first call, that is the view's initial empty chart.
    QChart* old = m_view->chart();
    m_view->setChart(chart);
    delete old;
}

// Built from m_counts, so the clipboard gets every row even when the chart folded a tail. Its
// columns follow the table's header.
QString StatsPane::text() const
{
    QString out = m_heading + QStringLiteral("\t号码数\t占比\n");
    for (const ListStats::Count& c : m_counts)
        out += c.name + QLatin1Char('\t') + QString::number(c.count) + QLatin1Char('\t') +
               shareText(c.count) + QLatin1Char('\n');
    return out;
}

QByteArray StatsPane::csv() const
{
    // Only the heading and the names go through csvField. The counts are plain digits, and the
    // share text is written as ListStats::share returns it.
    QString out = ListStats::csvField(m_heading) + QStringLiteral(",号码数,占比\r\n");
    for (const ListStats::Count& c : m_counts)
        out += ListStats::csvField(c.name) + QLatin1Char(',') + QString::number(c.count) +
               QLatin1Char(',') + shareText(c.count) + QStringLiteral("\r\n");
    // The byte order mark goes before the UTF-8 text, as the header's comment on csv() describes.
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

bool StatsPane::saveCsv(const QString& path, QString& error) const
{
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed or short
    // write leaves an existing file as it was.
    QSaveFile file(path);
    const QByteArray bytes = csv();
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    // The message names the file and adds QSaveFile's own error text.
    error = QStringLiteral("无法写入文件：\n") + path + QLatin1Char('\n') + file.errorString();
    return false;
}

void StatsPane::copyTable()
{
    QApplication::clipboard()->setText(text());
}

void StatsPane::saveTable()
{
    // An empty path means the dialog was cancelled.
    const QString path =
        FileDialog::getSaveFileName(this, QStringLiteral("保存统计表"), FileDialog::desktopDir(),
                                    QStringLiteral("CSV Files(*.csv)"), QStringLiteral("stats"));
    if (path.isEmpty())
        return;
    QString error;
    if (!saveCsv(path, error))
        MessageBox::critical(this, QStringLiteral("错误"), error, QMessageBox::Close);
}
