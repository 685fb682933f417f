/*
 * Holds one ListStats and spreads it over four StatsPane tabs below a totals line. setStats copies
 * the figures, refills the carrier, province and block panes, rebuilds the province choice, and
 * then fills the city pane once through showCities. From then on, each change of the chosen
 * province calls showCities again, which reads the stored copy. A red note appears above the tabs
 * when the statistics carry no place data.
 */
#include "StatsWindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "StatsPane.h"

StatsWindow::StatsWindow(QWidget* parent)
    : QDialog(parent), m_totals(new QLabel(this)), m_placesNote(new QLabel(this)),
      m_tabs(new QTabWidget(this)), m_province(new QComboBox(this)),
      m_carriers(new StatsPane(QStringLiteral("运营商"), StatsPane::Chart::Donut, this)),
      m_provinces(new StatsPane(QStringLiteral("省份"), StatsPane::Chart::HorizontalBars, this)),
      m_cities(new StatsPane(QStringLiteral("城市"), StatsPane::Chart::HorizontalBars, this)),
      m_blocks(new StatsPane(QStringLiteral("号段"), StatsPane::Chart::Bars, this))
{
    setWindowTitle(QStringLiteral("号码统计"));
    setObjectName(QStringLiteral("StatsWindow"));
    // Not modal, so the workbench stays usable while this window shows earlier results.
    setModal(false);
    resize(900, 580);

    m_totals->setObjectName(QStringLiteral("statsTotals"));
    m_totals->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_placesNote->setWordWrap(true);
    m_placesNote->setStyleSheet(QStringLiteral("color: #b3261e;"));
    // Hidden until setStats reports that place data could not be read.
    m_placesNote->hide();

    auto* cityTab = new QWidget(this);
    auto* cityLayout = new QVBoxLayout(cityTab);
    cityLayout->setContentsMargins(0, 4, 0, 0);
    auto* choice = new QHBoxLayout;
    choice->addWidget(new QLabel(QStringLiteral("省份："), cityTab));
    m_province->setMinimumContentsLength(8);
    m_province->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    choice->addWidget(m_province);
    choice->addStretch(1);
    cityLayout->addLayout(choice);
    cityLayout->addWidget(m_cities, 1);

    m_tabs->addTab(m_carriers, QStringLiteral("运营商"));
    m_tabs->addTab(m_provinces, QStringLiteral("省份"));
    m_tabs->addTab(cityTab, QStringLiteral("城市"));
    m_tabs->addTab(m_blocks, QStringLiteral("号段"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_totals);
    layout->addWidget(m_placesNote);
    layout->addWidget(m_tabs, 1);

    // Each new index redraws the city pane. setStats blocks this signal while it rebuilds the
    // list, and then calls showCities once itself.
    connect(m_province, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &StatsWindow::showCities);
}

void StatsWindow::setStats(const ListStats& stats, const QString& listName, Plan plan)
{
    // Kept because showCities later reads the city lists from this copy.
    m_stats = stats;
    m_totals->setText(
        QStringLiteral("%1：号码总数 %2　不重复号码 %3　重复出现的号码 %4　（%5）")
            .arg(listName)
            .arg(stats.total)
            .arg(stats.distinct)
            .arg(stats.repeated)
            .arg(plan == Plan::Current ? QStringLiteral("现行规则") : QStringLiteral("经典规则")));
    if (stats.hasPlaces) {
        m_placesNote->hide();
    } else {
        m_placesNote->setText(QStringLiteral("无法读取号段数据库，省份和城市未统计：") +
                              stats.placesError);
        m_placesNote->show();
    }
    m_carriers->setCounts(stats.carriers, stats.total);
    // Provinces go to their pane as name and count only; their city lists stay in m_stats.
    ListStats::Counts provinces;
    for (const ListStats::Province& p : stats.provinces)
        provinces.push_back({p.name, p.count});
    // Carrier, province and block shares are all taken of the list's full total.
    m_provinces->setCounts(provinces, stats.total);
    m_blocks->setCounts(stats.blocks, stats.total);

    // The city tab follows the chosen province; the largest is chosen first, or the one shown
    // before when it is still there.
    const QString before = m_province->currentText();
    {
        // Without the blocker, clear and each addItem would fire currentIndexChanged and redraw
        // the city pane against a half-built list.
        const QSignalBlocker blocker(m_province);
        m_province->clear();
        for (const ListStats::Province& p : stats.provinces)
            m_province->addItem(p.name);
        const int again = m_province->findText(before);
        // With no provinces the combo stays empty, and showCities then finds no province.
        m_province->setCurrentIndex(again >= 0 ? again : 0);
    }
    showCities();
}

void StatsWindow::showCities()
{
    // A name not found, or an empty choice, gives null, which leaves an empty city pane with a
    // total of 0. City shares are taken of the province's count, not of the list total.
    const ListStats::Province* province = m_stats.province(m_province->currentText());
    m_cities->setCounts(province ? province->cities : ListStats::Counts(),
                        province ? province->count : 0);
}
