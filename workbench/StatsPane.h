#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>

#include "ListStats.h"

class QPushButton;
class QTableWidget;

namespace QtCharts {
class QChart;
class QChartView;
} // namespace QtCharts

// One grouping of 号码统计: a chart beside a table of the same figures (name, count, share).
// The table copies as tab-separated text and saves as CSV.
class StatsPane : public QWidget
{
    Q_OBJECT
public:
    enum class Chart {
        Donut,          // shares of a whole (carriers)
        HorizontalBars, // largest first, the tail folded into "其他" (places)
        Bars            // in the given order (blocks)
    };

    // heading names the first column ("运营商", "省份", ...).
    StatsPane(const QString& heading, Chart kind, QWidget* parent = nullptr);

    // The table lists counts in full; the chart folds a long tail when it is of bars by size.
    void setCounts(const ListStats::Counts& counts, qint64 total);

    QtCharts::QChartView* chartView() const { return m_view; }
    QTableWidget* table() const { return m_table; }
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* saveButton() const { return m_save; }
    // What the chart shows: one entry a bar or slice.
    const ListStats::Counts& charted() const { return m_charted; }

    // The table as text: a header line, then a line a row, tabs between the columns.
    QString text() const;
    // The table as CSV: UTF-8 with a byte order mark, CR LF, so a spreadsheet program on a
    // Chinese system opens it with its Chinese intact.
    QByteArray csv() const;
    // Writes csv() to path; false with a message naming the file.
    bool saveCsv(const QString& path, QString& error) const;

    // Bars a chart of places shows before the rest is folded into "其他": Qt Charts elides a
    // category's name to "..." when its bar is not taller than the text, so the bars stay few.
    static constexpr int maxBars = 12;
    // Blocks a bar chart names one by one; past this each bar is too narrow for its name.
    static constexpr int maxNamedBlocks = 16;

public slots:
    void copyTable();
    // Asks for a file and saves the table there.
    void saveTable();

private:
    void fillTable();
    void drawChart();
    QString shareText(qint64 count) const;

    QString m_heading;
    Chart m_kind;
    ListStats::Counts m_counts;
    ListStats::Counts m_charted;
    qint64 m_total = 0;
    QtCharts::QChartView* m_view;
    QTableWidget* m_table;
    QPushButton* m_copy;
    QPushButton* m_save;
};
