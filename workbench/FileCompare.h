#pragma once

#include <QStringList>

#include "NumberList.h"
#include "OptionDialog.h"
#include "WorkRequest.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;
class QStringListModel;
class WorkbenchController;

// Compares two number files, or merges several, into files in an output folder; one of the
// written files can then be loaded into the source list. Its requests run in the workbench's
// queue, one after another with the window's own, and outlive a closed dialog.
class FileCompare : public OptionDialog
{
    Q_OBJECT
public:
    explicit FileCompare(WorkbenchController& controller, QWidget* parent = nullptr);

    // Replaces numbers by the loaded file's numbers; returns cancelled (true unless a file was
    // loaded).
    bool getNumbers(QStringList& numbers) const;
    // The same in the compact form.
    bool getNumbers(NumberList& numbers) const;

    // The valid numbers of a number file's CR LF lines, in file order; empty when unreadable.
    static NumberList readNumberFile(const QString& path);

    // The folder the output field starts with.
    static QString defaultOutputFolder();

    QGroupBox* groupBox;
    QLabel* label;
    QLineEdit* lineEdit;
    QPushButton* pushButton;
    QLabel* label_2;
    QLineEdit* lineEdit_2;
    QPushButton* pushButton_2;
    QPushButton* pushButton_3;
    QPushButton* pushButton_4;
    QGroupBox* groupBox_2;
    QLabel* label_4;
    QLabel* label_5;
    QListView* listView;
    QLabel* label_3;
    QListView* listView_2;
    QPushButton* pushButton_6;
    QPushButton* pushButton_7;
    QPushButton* pushButton_8;
    QPushButton* pushButton_9;
    QLineEdit* lineEdit_3;
    QPushButton* pushButton_5;
    QProgressBar* progressBar;

public slots:
    void onOpenFile1();
    void onOpenFile2();
    void onOpenFile3();
    void onExport2File();
    void onExport3File();
    void onAddFile();
    void onDeleteFile();
    void onZhengHe();
    void onAddSrcNum();
    void reflash(const QString& file);
    void onProgress(int nPos);

private:
    void buildForm();
    QString chooseFile();
    void compare(WorkRequest::Operation operation);

    QStringList m_mergeList;
    QStringList m_resultList;
    NumberList m_numbers;
    QStringListModel* m_leftModel;
    QStringListModel* m_rightModel;
    WorkbenchController& m_controller;
};
