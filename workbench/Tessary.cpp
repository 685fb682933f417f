#include "Tessary.h"

#include <thread>

#include <QApplication>
#include <QClipboard>
#include <QFutureWatcher>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QtConcurrent>

#include "Dispatch.h"
#include "FileDialog.h"
#include "FileHelpers.h"
#include "Gbk.h"
#include "MessageBox.h"
#include "MoveBySP.h"
#include "MoveByType.h"
#include "NumModel.h"
#include "NumProcessThread.h"
#include "PickupDialog.h"
#include "SegmentDialog.h"
#include "WebPane.h"
#include "moveByNum.h"

namespace {

const char* const kSiteLinks[3] = {
    "<a href=\"http://www.tessary.cn/\">Tessary 号码工作台 官方网站</a>",
    "<a href=\"http://www.tessary.cn/sms/\">Tessary 短信群发平台</a>",
    "<a href=\"http://www.tessary.cn/agent/\">Tessary 代理加盟</a>",
};

using Lock = IceUtil::RecMutex::Lock;

QString trueFalse(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

QUrl Tessary::makerSite()
{
    return QUrl(QStringLiteral("http://www.tessary.cn/"));
}

Tessary::Tessary(QWidget* parent, const QUrl& sitePage)
    : QWidget(parent), m_siteTimer(new QTimer(this))
{
    NumberLists::setWorkbench(&m_lists);

    setGeometry(0, 0, 700, 550);
    ui.setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/Tessary/Images/ico.ico")));

    ui.label_4->setText(QString::fromUtf8(kSiteLinks[0]));
    ui.label_4->setOpenExternalLinks(true);
    ui.tableView2->hide();
    ui.webView->load(sitePage);

    connect(m_siteTimer, &QTimer::timeout, this, &Tessary::onChangeSite);
    m_siteTimer->start(3000);

    connectButtons();
    ui.progressBar->setValue(0);
}

Tessary::~Tessary()
{
    // A worker writes into m_lists when it ends, so none may outlive the window.
    for (const QPointer<NumProcessThread>& worker : qAsConst(m_running)) {
        if (worker)
            worker->wait();
    }
    if (NumberLists::workbench() == &m_lists)
        NumberLists::setWorkbench(nullptr);
    delete m_sourceModel;
    delete m_destinationModel;
}

void Tessary::connectButtons()
{
    connect(ui.pushButton, &QPushButton::clicked, this, &Tessary::onFileCompare);
    connect(ui.pushButton_25, &QPushButton::clicked, this, &Tessary::setSegment);
    connect(ui.pushButton_4, &QPushButton::clicked, this, &Tessary::ImportSegment);
    connect(ui.pushButton_5, &QPushButton::clicked, this, qOverload<>(&Tessary::importNum));
    connect(ui.pushButton_6, &QPushButton::clicked, this, &Tessary::onPickupNum);
    connect(ui.pushButton_7, &QPushButton::clicked, this, &Tessary::onSortSNum);
    connect(ui.pushButton_26, &QPushButton::clicked, this, &Tessary::onRandomSNum);
    connect(ui.pushButton_2, &QPushButton::clicked, this, &Tessary::onFiltSNum);
    connect(ui.pushButton_8, &QPushButton::clicked, this, &Tessary::onFilterSNum);
    connect(ui.pushButton_27, &QPushButton::clicked, this, &Tessary::onCopyNum);
    connect(ui.pushButton_10, &QPushButton::clicked, this, &Tessary::onClearSNum);

    connect(ui.pushButton_21, &QPushButton::clicked, this, &Tessary::onMoveD2SByNum);
    connect(ui.pushButton_22, &QPushButton::clicked, this, &Tessary::onMoveS2DByNum);
    connect(ui.pushButton_18, &QPushButton::clicked, this, &Tessary::onMoveD2SByType);
    connect(ui.pushButton_3, &QPushButton::clicked, this, &Tessary::onMoveS2DByType);
    connect(ui.pushButton_19, &QPushButton::clicked, this, &Tessary::onMoveD2SBySP);
    connect(ui.pushButton_20, &QPushButton::clicked, this, &Tessary::onMoveS2DBySP);
    connect(ui.pushButton_23, &QPushButton::clicked, this, &Tessary::moveD2SAll);
    connect(ui.pushButton_24, &QPushButton::clicked, this, &Tessary::moveS2DAll);

    connect(ui.pushButton_14, &QPushButton::clicked, this, &Tessary::onSortDNum);
    connect(ui.pushButton_13, &QPushButton::clicked, this, &Tessary::onRandomDNum);
    connect(ui.pushButton_15, &QPushButton::clicked, this, &Tessary::onFiltDNum);
    connect(ui.pushButton_16, &QPushButton::clicked, this, &Tessary::onFilterDNum);
    connect(ui.pushButton_17, &QPushButton::clicked, this, &Tessary::onClearDNum);

    connect(ui.pushButton_30, &QPushButton::clicked, this, &Tessary::onExportArea);
    connect(ui.pushButton_31, &QPushButton::clicked, this, &Tessary::onExportBySP);
    connect(ui.pushButton_28, &QPushButton::clicked, this, &Tessary::onExportBySeg);
    connect(ui.pushButton_29, &QPushButton::clicked, this, &Tessary::onExportByRepeat);
    connect(ui.pushButton_32, &QPushButton::clicked, this, &Tessary::onExportBatch);
    connect(ui.pushButton_33, &QPushButton::clicked, this, &Tessary::onExportAll);
}

void Tessary::startWorker(const Request& request, const NumberList& list)
{
    auto* worker = new NumProcessThread(request);
    connect(worker, qOverload<int>(&NumProcessThread::reflash), this, &Tessary::reflash);
    connect(worker, &NumProcessThread::setProcess, this, &Tessary::onProgress);
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->setList(list);

    m_running.removeAll(QPointer<NumProcessThread>());
    m_running.append(worker);
    m_worker = worker;
    worker->start();
}

void Tessary::startOnList(const QString& funName, Which which)
{
    Lock lock(m_lists.mutex);
    const bool source = which == Which::Source;
    Request request;
    request.insert(QStringLiteral("FunName"), funName);
    request.insert(QStringLiteral("reflash"), source ? QStringLiteral("1") : QStringLiteral("2"));
    startWorker(request, source ? m_lists.source : m_lists.destination);
}

// ---- refresh and progress ----

void Tessary::refreshView(Which which)
{
    const bool source = which == Which::Source;
    NumberList snapshot;
    {
        Lock lock(m_lists.mutex);
        snapshot = source ? m_lists.source : m_lists.destination;
    }
    QTableView* view = source ? ui.tableView : ui.tableView2;
    NumModel*& model = source ? m_sourceModel : m_destinationModel;

    auto* fresh = new NumModel(5, snapshot);
    view->setModel(fresh);
    if (model) {
        // The old snapshot may be the last reference to millions of numbers; free it off the
        // GUI thread so the window does not stall.
        std::thread([old = model->takeList()]() mutable { old.clear(); }).detach();
        delete model;
    }
    model = fresh;

    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    // The font may ask for taller rows than the five 21-pixel rows the view is sized for.
    view->verticalHeader()->setMinimumSectionSize(21);
    for (int row = 0; row < 5; ++row)
        view->setRowHeight(row, 21);
    view->setShowGrid(false);
    if (!source)
        ui.webView->hide();
    view->show();

    const QString text =
        (source ? QStringLiteral("当前原始号码共计") : QStringLiteral("当前目标号码共计")) +
        QString::number(snapshot.size()) + QStringLiteral("个号码");
    (source ? ui.label : ui.label_2)->setText(text);
}

void Tessary::reflash(int nType)
{
    if (nType == 0 || nType == 1)
        refreshView(Which::Source);
    if (nType == 0 || nType == 2)
        refreshView(Which::Destination);
}

void Tessary::onProgress(int nPos)
{
    ui.progressBar->setValue(nPos);
}

void Tessary::onChangeSite()
{
    m_siteIndex = (m_siteIndex + 1) % 3;
    ui.label_4->setText(QString::fromUtf8(kSiteLinks[m_siteIndex]));
}

void Tessary::onADUpdate(const QString& text)
{
    Q_UNUSED(text);
}

// ---- import ----

void Tessary::importNum()
{
    importNum(false);
}

void Tessary::readText(const QString& path, const std::function<void(bool, const QString&)>& done)
{
    using Result = std::pair<bool, QString>;
    ++m_pendingReads;
    auto* watcher = new QFutureWatcher<Result>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, done] {
        --m_pendingReads;
        const Result result = watcher->result();
        watcher->deleteLater();
        done(result.first, result.second);
    });
    watcher->setFuture(QtConcurrent::run([path] {
        QByteArray bytes;
        const bool ok = FileHelpers::readWholeFile(path, bytes);
        return Result(ok, ok ? Gbk::decode(bytes) : QString());
    }));
}

bool Tessary::hasPendingWork() const
{
    if (m_pendingReads > 0)
        return true;
    for (const QPointer<NumProcessThread>& worker : m_running) {
        if (worker)
            return true;
    }
    return false;
}

void Tessary::importNum(bool bPickup)
{
    const QString path =
        FileDialog::getOpenFileName(this, QStringLiteral("导入文件"), FileDialog::desktopDir());
    if (path.isEmpty())
        return;
    // Reading and decoding a file of millions of numbers takes long enough to freeze the
    // window, so it happens beside it; a file that cannot be read starts nothing.
    readText(path, [this, bPickup](bool ok, const QString& text) {
        if (!ok)
            return;
        Request request;
        request.insert(QStringLiteral("FunName"), QStringLiteral("importNum"));
        request.insert(QStringLiteral("strString"), text);
        request.insert(QStringLiteral("reflash"), QStringLiteral("1"));
        request.insert(QStringLiteral("bPickup"), trueFalse(bPickup));
        startWorker(request, NumberList());
    });
}

void Tessary::onPickupNum()
{
    auto dialog = std::make_unique<PickupDialog>();
    dialog->exec();
    bool fromFile = true;
    if (dialog->getFromFile(fromFile))
        return;
    dialog.reset();
    if (fromFile) {
        importNum(true);
        return;
    }
    Request request;
    request.insert(QStringLiteral("FunName"), QStringLiteral("importNum"));
    request.insert(QStringLiteral("reflash"), QStringLiteral("1"));
    request.insert(QStringLiteral("bPickup"), QStringLiteral("true"));
    request.insert(QStringLiteral("strString"), QApplication::clipboard()->text());
    startWorker(request, NumberList());
}

// ---- segments ----

void Tessary::appendSegment(const QString& segment)
{
    NumberList numbers;
    numbers.reserve(10000);
    for (int i = 0; i < 10000; ++i)
        numbers.append(segment + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')));
    // Held here too: a worker may be writing the source list back at this moment.
    Lock lock(m_lists.mutex);
    m_lists.source += numbers;
}

void Tessary::setSegment()
{
    auto dialog = std::make_unique<SegmentDialog>();
    dialog->exec();
    QString segment;
    if (dialog->getSegment(segment))
        return;
    appendSegment(segment);
    reflash(1);
}

void Tessary::ImportSegment() {}

void Tessary::onFileCompare() {}

// ---- list operations ----

void Tessary::onSortSNum()
{
    startOnList(QStringLiteral("sortNum"), Which::Source);
}

void Tessary::onSortDNum()
{
    startOnList(QStringLiteral("sortNum"), Which::Destination);
}

void Tessary::onRandomSNum()
{
    startOnList(QStringLiteral("randomNum"), Which::Source);
}

void Tessary::onRandomDNum()
{
    startOnList(QStringLiteral("randomNum"), Which::Destination);
}

void Tessary::onFilterSNum()
{
    startOnList(QStringLiteral("Repeatfilter"), Which::Source);
}

void Tessary::onFilterDNum()
{
    startOnList(QStringLiteral("Repeatfilter"), Which::Destination);
}

void Tessary::filterByFile(Which which)
{
    const QString path =
        FileDialog::getOpenFileName(this, QStringLiteral("打开过滤文件"), FileDialog::desktopDir(),
                                    QStringLiteral("Txt Files(*.txt)"));
    if (path.size() <= 4)
        return;
    // An unreadable filter file still filters, with nothing to remove.
    readText(path, [this, path, which](bool, const QString& text) {
        const bool source = which == Which::Source;
        Lock lock(m_lists.mutex);
        Request request;
        request.insert(QStringLiteral("FunName"), QStringLiteral("FiltNum"));
        request.insert(QStringLiteral("Path"), path);
        request.insert(QStringLiteral("strString"), text);
        request.insert(QStringLiteral("reflash"),
                       source ? QStringLiteral("1") : QStringLiteral("2"));
        startWorker(request, source ? m_lists.source : m_lists.destination);
    });
}

void Tessary::onFiltSNum()
{
    filterByFile(Which::Source);
}

void Tessary::onFiltDNum()
{
    filterByFile(Which::Destination);
}

// ---- direct list changes ----

void Tessary::onClearSNum()
{
    {
        Lock lock(m_lists.mutex);
        m_lists.source.clear();
    }
    reflash(1);
}

void Tessary::onClearDNum()
{
    {
        Lock lock(m_lists.mutex);
        m_lists.destination.clear();
    }
    reflash(2);
}

void Tessary::showDestinationView()
{
    if (ui.tableView2->isHidden()) {
        ui.webView->hide();
        ui.tableView2->show();
    }
}

void Tessary::moveS2DAll()
{
    Lock lock(m_lists.mutex);
    showDestinationView();
    if (m_lists.source.isEmpty())
        return;
    m_lists.destination += m_lists.source;
    m_lists.source.clear();
    reflash(0);
}

void Tessary::moveD2SAll()
{
    Lock lock(m_lists.mutex);
    if (m_lists.destination.isEmpty())
        return;
    m_lists.source += m_lists.destination;
    m_lists.destination.clear();
    reflash(0);
}

void Tessary::onCopyNum()
{
    Lock lock(m_lists.mutex);
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_lists.source.join(QLatin1Char('\n')));
}

// ---- moves ----

template <typename Dialog> void Tessary::moveBy(const QString& funName, Which from)
{
    auto dialog = std::make_unique<Dialog>();
    dialog->exec();
    QStringList fields;
    if (dialog->getCriteria(fields))
        return;
    Lock lock(m_lists.mutex);
    Request request;
    request.insert(QStringLiteral("FunName"), funName);
    request.insert(QStringLiteral("strString"), fields.join(QLatin1Char(',')));
    request.insert(QStringLiteral("reflash"), QStringLiteral("0"));
    startWorker(request, from == Which::Source ? m_lists.source : m_lists.destination);
}

void Tessary::onMoveS2DByNum()
{
    showDestinationView();
    moveBy<moveByNum>(QStringLiteral("MoveS2DByNum"), Which::Source);
}

void Tessary::onMoveD2SByNum()
{
    moveBy<moveByNum>(QStringLiteral("MoveD2SByNum"), Which::Destination);
}

void Tessary::onMoveS2DByType()
{
    showDestinationView();
    moveBy<MoveByType>(QStringLiteral("MoveS2DByType"), Which::Source);
}

void Tessary::onMoveD2SByType()
{
    moveBy<MoveByType>(QStringLiteral("MoveD2SByType"), Which::Destination);
}

void Tessary::onMoveS2DBySP()
{
    showDestinationView();
    moveBy<MoveBySP>(QStringLiteral("MoveS2DBySP"), Which::Source);
}

void Tessary::onMoveD2SBySP()
{
    moveBy<MoveBySP>(QStringLiteral("MoveD2SBySP"), Which::Destination);
}

// ---- exports ----

bool Tessary::exportListChosen(Which& which)
{
    Lock lock(m_lists.mutex);
    which = ui.radioButton->isChecked() ? Which::Source : Which::Destination;
    const NumberList& list = which == Which::Source ? m_lists.source : m_lists.destination;
    if (list.isEmpty()) {
        MessageBox::critical(this, QStringLiteral("错误"), QStringLiteral("目标号码为空！"),
                             QMessageBox::Close);
        return false;
    }
    return true;
}

bool Tessary::askExportPath(QString& path)
{
    path = FileDialog::getSaveFileName(this, QStringLiteral("导出号码"), FileDialog::desktopDir(),
                                       QStringLiteral("Txt Files(*.txt)"));
    if (path.size() <= 4)
        return false;
    // The last four characters go whether or not they are ".txt".
    path.chop(4);
    return true;
}

void Tessary::startExport(const QString& funName, const Request& extra)
{
    Which which;
    QString path;
    // An export this build cannot carry out yet asks for no file name.
    if (!exportListChosen(which) || !Dispatch::knows(funName) || !askExportPath(path))
        return;
    const bool source = which == Which::Source;
    Lock lock(m_lists.mutex);
    Request request = extra;
    request.insert(QStringLiteral("FunName"), funName);
    request.insert(QStringLiteral("Path"), path);
    request.insert(QStringLiteral("reflash"), source ? QStringLiteral("1") : QStringLiteral("2"));
    startWorker(request, source ? m_lists.source : m_lists.destination);
}

void Tessary::onExportAll()
{
    startExport(QStringLiteral("ExportAll"));
}

void Tessary::onExportBySP()
{
    startExport(QStringLiteral("ExportSP"));
}

void Tessary::onExportByRepeat()
{
    startExport(QStringLiteral("ExportByRepeat"));
}

void Tessary::onExportArea()
{
    Which which;
    if (!exportListChosen(which))
        return;
}

void Tessary::onExportBatch()
{
    Which which;
    if (!exportListChosen(which))
        return;
}

void Tessary::onExportBySeg()
{
    Which which;
    if (!exportListChosen(which))
        return;
}
