#pragma once

#include <QModelIndex>
#include <QModelIndexList>
#include <QStringList>

#include "NumberPlan.h"
#include "OptionDialog.h"
#include "SegmentDatabase.h"

class NumModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QTreeView;
class TreeModel;

// Lets the user pick whole number segments: a city from the region tree lists its segments
// from the segment database, narrowed to a carrier or a range; OK hands back those selected.
// A city's segments are read on a pool thread with a connection of its own, so the dialog
// answers while the database is read; the table changes when they arrive.
class ImportNum : public OptionDialog
{
    Q_OBJECT
public:
    // The paths default to "sms.db" and "sms.dat" beside the program; the database path is
    // also the connection name. plan decides which segments are numbers.
    explicit ImportNum(QWidget* parent = nullptr,
                       const QString& databasePath = SegmentDatabase::databasePath(),
                       const QString& outlinePath = SegmentDatabase::outlinePath(),
                       Plan plan = Plan::Classic);
    ~ImportNum() override;

    // Replaces segments with the chosen ones and returns cancelled.
    bool getSegments(QStringList& segments) const;

    // True while the segments of the current city are being read.
    bool lookupPending() const { return m_pendingSerial != 0; }

    // Which data the dialog reads: "数据：" source, date and segment count ("来源未知" for a
    // database that does not say), as its line under the table shows it, uncut.
    QString dataDescription() const;

    QTreeView* treeView;
    QRadioButton* radioButton;   // all
    QRadioButton* radioButton_2; // 中国移动
    QRadioButton* radioButton_3; // 中国联通
    QRadioButton* radioButton_4; // 中国电信
    QRadioButton* radioButton_5; // custom range
    QLineEdit* lineEdit;         // range start
    QLabel* label;
    QLineEdit* lineEdit_2; // range end
    QLabel* label_2;
    QTableView* tableView;
    QLabel* label_3; // total line
    QLabel* label_4; // selection line
    QLabel* label_5; // which data: source, date, segments
    QPushButton* pushButton;
    QPushButton* pushButton_2;

public slots:
    void selectNums(const QModelIndex& index);
    void onButtonSelect();
    void onTextChanged(const QString& text);
    void onTextChanged2(const QString& text);
    void onSelChanged();
    void onClicked();
    void onCancel();

signals:
    // A city's segments were read (or could not be) and the table shows the outcome.
    void lookupFinished();

private:
    struct Lookup
    {
        quint64 serial = 0;
        QString city;
        QStringList segments;
        bool ok = false;
        QString reason;
    };
    static Lookup lookUp(const QString& databasePath, const QString& city, quint64 serial);
    void startLookup(const QString& city);
    void onLookedUp(const Lookup& lookup);
    void showNarrowed();
    void showDataLine(const SegmentDatabase::Info& info);

    QStringList narrowed() const;
    void showSegments(const QStringList& segments);
    void setSelectionLine(int count);

    TreeModel* m_treeModel = nullptr;
    NumModel* m_tableModel = nullptr;
    QString m_databasePath;
    // The plan set when the dialog opened: which segments it offers.
    Plan m_plan;
    bool m_connected = false;
    // The segments of m_segmentsCity as read; m_pendingSerial names the one lookup whose result
    // is still wanted (0: none), so a result for a city no longer current is dropped.
    QStringList m_citySegments;
    QString m_segmentsCity;
    bool m_haveSegments = false;
    QString m_pendingCity;
    quint64 m_pendingSerial = 0;
    quint64 m_lastSerial = 0;
    QModelIndex m_currentCity;
    QModelIndexList m_selection;
    QString m_rangeStart;
    QString m_rangeEnd;
    QStringList m_result;
};
