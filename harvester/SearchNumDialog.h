#pragma once

class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QRadioButton;
class QTextEdit;
class WebPane;

// The harvester form: every widget under its form object name, at fixed places.
class SearchNumDialog
{
public:
    void setupUi(QDialog* SearchNum);

    // Web view and log
    QLineEdit* lineEdit;
    QPushButton* pushButton_2;
    WebPane* webView;
    QLabel* label_2;
    QTextEdit* textEdit;

    // Numbers found
    QListView* listView;
    QLabel* label;
    QPushButton* pushButton;
    QPushButton* pushButton_3;

    // Keyword search
    QGroupBox* groupBox;
    QTextEdit* textEdit_2;
    QPushButton* pushButton_6;
    QPushButton* pushButton_7;

    // Whole-site search
    QGroupBox* groupBox_2;
    QLabel* label_3;
    QLineEdit* lineEdit_2;

    // Mode and start/stop
    QGroupBox* groupBox_3;
    QRadioButton* radioButton_2;
    QRadioButton* radioButton;
    QPushButton* pushButton_4;
    QPushButton* pushButton_5;
};
