/*
 * Holds the workbench form's widgets as plain pointers, grouped by band. setupUi creates and
 * places them all, and until it runs every pointer is unset. Forward declarations are enough
 * because the header only names the widget types.
 */
#pragma once

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableView;
class QWidget;
class WebPane;

// The workbench form: every widget under its form object name, at fixed places.
class TessaryClass
{
public:
    // Every field gets its value here, under the given widget.
    void setupUi(QWidget* Tessary);

    // Source list
    QGroupBox* groupBox;
    QTableView* tableView;
    QLabel* label;
    QPushButton* pushButton;
    QPushButton* pushButton_25;
    QPushButton* pushButton_4;
    QPushButton* pushButton_5;
    QPushButton* pushButton_6;
    QPushButton* pushButton_7;
    QPushButton* pushButton_26;
    QPushButton* pushButton_2;
    QPushButton* pushButton_8;
    QPushButton* pushButton_27;
    QPushButton* pushButton_10;

    // Move band
    QLabel* label_3;
    QLabel* label_6;
    QLabel* label_5;
    QLabel* label_7;
    QPushButton* pushButton_21;
    QPushButton* pushButton_22;
    QPushButton* pushButton_18;
    QPushButton* pushButton_3;
    QPushButton* pushButton_19;
    QPushButton* pushButton_20;
    QPushButton* pushButton_23;
    QPushButton* pushButton_24;
    QLabel* label_8;
    QLabel* label_9;
    QLabel* label_10;
    QLabel* label_11;

    // Destination list
    QGroupBox* groupBox_2;
    QTableView* tableView2;
    // It has the same rectangle as tableView2, so it occupies the same place in the destination
    // group.
    WebPane* webView;
    QLabel* label_2;
    QPushButton* pushButton_14;
    QPushButton* pushButton_13;
    QPushButton* pushButton_15;
    QPushButton* pushButton_16;
    QPushButton* pushButton_17;

    // Export
    QGroupBox* groupBox_3;
    // This pair chooses the list the export buttons work on. radioButton_2 (destination) starts
    // checked.
    QRadioButton* radioButton;
    QRadioButton* radioButton_2;
    QPushButton* pushButton_30;
    QPushButton* pushButton_31;
    QPushButton* pushButton_28;
    QPushButton* pushButton_29;
    QPushButton* pushButton_32;
    QPushButton* pushButton_33;
    QPushButton* pushButton_34; // 号码统计

    // Bottom
    QProgressBar* progressBar;
    QLabel* label_4;
};
