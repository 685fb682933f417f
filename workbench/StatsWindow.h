#pragma once

#include <QDialog>

#include "ListStats.h"
#include "NumberPlan.h"

class QComboBox;
class QLabel;
class QTabWidget;
class StatsPane;

// 号码统计: what a list holds, by carrier, province, city within a province and block, each a
// chart beside its table. Not modal: it stays open beside the workbench and shows the figures
// of the last request.
class StatsWindow : public QDialog
{
    Q_OBJECT
public:
    explicit StatsWindow(QWidget* parent = nullptr);

    // listName: "原始号码" or "目标号码".
    void setStats(const ListStats& stats, const QString& listName, Plan plan);
    const ListStats& stats() const { return m_stats; }

    QLabel* totalsLabel() const { return m_totals; }
    QLabel* placesNote() const { return m_placesNote; }
    QTabWidget* tabs() const { return m_tabs; }
    QComboBox* provinceChoice() const { return m_province; }
    StatsPane* carrierPane() const { return m_carriers; }
    StatsPane* provincePane() const { return m_provinces; }
    StatsPane* cityPane() const { return m_cities; }
    StatsPane* blockPane() const { return m_blocks; }

private:
    void showCities();

    ListStats m_stats;
    QLabel* m_totals;
    QLabel* m_placesNote;
    QTabWidget* m_tabs;
    QComboBox* m_province;
    StatsPane* m_carriers;
    StatsPane* m_provinces;
    StatsPane* m_cities;
    StatsPane* m_blocks;
};
