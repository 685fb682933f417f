#pragma once

#include <QPointer>
#include <QStringList>

#include "NumProcessThread.h"
#include "NumberList.h"
#include "OptionDialog.h"
#include "Request.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;
class QStringListModel;

// Compares two number files, or merges several, into files in an output folder, each on a
// worker of its own; one of the written files can then be loaded into the source list.
class FileCompare : public OptionDialog
{
    Q_OBJECT
public:
    explicit FileCompare(QWidget* parent = nullptr);

    // Replaces numbers by the loaded file's numbers; returns cancelled (true unless a file was
    // loaded).
    bool getNumbers(QStringList& numbers) const;
    // The same in the compact form.
    bool getNumbers(NumberList& numbers) const;

    // The worker of the last request sent; null once it has finished.
    NumProcessThread* lastWorker() const;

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
    void onWorkerError(const QString& text);

private:
    void buildForm();
    QString chooseFile();
    void compare(const QString& funName);
    void send(const Request& request, const QStringList& files);

    QStringList m_mergeList;
    QStringList m_resultList;
    NumberList m_numbers;
    QStringListModel* m_leftModel;
    QStringListModel* m_rightModel;
    QPointer<NumProcessThread> m_worker;
};
