#include "Tessary.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>

#include "ADUpdateThread.h"
#include "Dispatch.h"
#include "ExportAreaDialog.h"
#include "ExportBatchDialog.h"
#include "ExportSegDialog.h"
#include "FileCompare.h"
#include "FileDialog.h"
#include "ImportNum.h"
#include "IniFile.h"
#include "MessageBox.h"
#include "MoveBySP.h"
#include "MoveByType.h"
#include "NumModel.h"
#include "NumProcessThread.h"
#include "PickupDialog.h"
#include "RequestQueue.h"
#include "SegmentDialog.h"
#include "WebPane.h"
#include "moveByNum.h"

namespace {

const char* const kSiteLinks[3] = {
    "<a href=\"http://www.tessary.cn/\">Tessary 号码工作台 官方网站</a>",
    "<a href=\"http://www.tessary.cn/sms/\">Tessary 短信群发平台</a>",
    "<a href=\"http://www.tessary.cn/agent/\">Tessary 代理加盟</a>",
};

using Which = NumberLists::Which;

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
    : QWidget(parent), m_queue(new RequestQueue(m_lists, this)), m_siteTimer(new QTimer(this))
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

    connect(m_queue, &RequestQueue::reflash, this, &Tessary::reflash);
    connect(m_queue, &RequestQueue::setProcess, this, &Tessary::onProgress);
    connect(m_queue, &RequestQueue::showError, this, &Tessary::onWorkerError);

    connectButtons();
    ui.progressBar->setValue(0);

    // The empty lists are the first step of the history.
    m_history.record(NumberList(), NumberList());
    m_countTimer = new QTimer(this);
    m_countTimer->setSingleShot(true);
    m_countTimer->setInterval(3000);
    connect(m_countTimer, &QTimer::timeout, this, &Tessary::showCounts);
    installShortcuts();
    ui.tableView->setAcceptDrops(true);
    ui.tableView->viewport()->setAcceptDrops(true);
    ui.tableView->viewport()->installEventFilter(this);

    // The background services start with the buttons; nothing here waits for them.
    m_services = std::make_unique<ADUpdateThread>();
    connect(m_services.get(), &ADUpdateThread::setAD, this, &Tessary::onADUpdate);
    m_services->start(QThread::InheritPriority);
}

Tessary::~Tessary()
{
    // A worker writes into m_lists when it ends, so none may outlive the window; a long one
    // is abandoned rather than waited for.
    m_queue->shutdown();
    // Stopping aborts a remote call in progress and the loop's pause, so the wait is short; a
    // thread still busy after it (a disk write) is left to end with the process.
    m_services->stop();
    if (!m_services->wait(2000))
        m_services.release();
    if (NumberLists::workbench() == &m_lists)
        NumberLists::setWorkbench(nullptr);
    delete m_sourceModel;
    delete m_destinationModel;
}

NumProcessThread* Tessary::lastWorker() const
{
    return m_queue->current();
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

void Tessary::startOnList(const QString& funName, Which which)
{
    Request request;
    request.insert(QStringLiteral("FunName"), funName);
    request.insert(QStringLiteral("reflash"), reflashOf(which));
    request.insert(QStringLiteral("Plan"), NumberPlan::nameOf(plan()));
    m_queue->submit(request, which);
}

QString Tessary::reflashOf(Which which)
{
    return which == Which::Source ? QStringLiteral("1") : QStringLiteral("2");
}

// ---- refresh and progress ----

void Tessary::refreshView(Which which)
{
    const bool source = which == Which::Source;
    // A snapshot shares the list's storage; the model formats only the cells on screen.
    const NumberList snapshot = m_lists.snapshot(which);
    QTableView* view = source ? ui.tableView : ui.tableView2;
    NumModel*& model = source ? m_sourceModel : m_destinationModel;

    auto* fresh = new NumModel(5, snapshot);
    view->setModel(fresh);
    delete model;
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

    showCount(which, snapshot.size());
}

void Tessary::showCount(Which which, int size)
{
    const bool source = which == Which::Source;
    const QString text =
        (source ? QStringLiteral("当前原始号码共计") : QStringLiteral("当前目标号码共计")) +
        QString::number(size) + QStringLiteral("个号码");
    (source ? ui.label : ui.label_2)->setText(text);
}

void Tessary::reflash(int nType)
{
    if (nType == 0 || nType == 1)
        refreshView(Which::Source);
    if (nType == 0 || nType == 2)
        refreshView(Which::Destination);
    // Every change ends here: the lists as they are now are the newest step (no step when
    // nothing changed, as after an export that only read its list).
    m_history.record(m_lists.snapshot(Which::Source), m_lists.snapshot(Which::Destination));
}

// ---- undo, redo ----

void Tessary::undo()
{
    // Behind any running request, as the direct changes are.
    m_queue->submit([this] { restoreStep(false); });
}

void Tessary::redo()
{
    m_queue->submit([this] { restoreStep(true); });
}

void Tessary::restoreStep(bool forward)
{
    if (forward ? !m_history.canRedo() : !m_history.canUndo())
        return;
    const int sourceBefore = m_lists.size(Which::Source);
    const int destinationBefore = m_lists.size(Which::Destination);
    const UndoHistory::State& state = forward ? m_history.redo() : m_history.undo();
    m_lists.replace(Which::Source, state.source);
    m_lists.replace(Which::Destination, state.destination);
    reflash(0);
    // Said on the count labels for a moment, the layout untouched.
    const QString verb = forward ? QStringLiteral("已重做") : QStringLiteral("已撤销");
    const auto say = [&verb](QLabel* label, int before, int after) {
        if (before != after)
            label->setText(verb + QStringLiteral("：%1 → %2个号码").arg(before).arg(after));
    };
    say(ui.label, sourceBefore, state.source.size());
    say(ui.label_2, destinationBefore, state.destination.size());
    m_countTimer->start();
}

void Tessary::showCounts()
{
    for (const Which which : {Which::Source, Which::Destination})
        showCount(which, m_lists.size(which));
}

void Tessary::installShortcuts()
{
    const auto shortcut = [this](const QKeySequence& keys, auto slot) {
        auto* action = new QAction(this);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, slot);
        addAction(action);
    };
    shortcut(QKeySequence::Undo, &Tessary::undo);
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &Tessary::redo);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Y), &Tessary::redo);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_O), qOverload<>(&Tessary::importNum));
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), &Tessary::extractFromFile);
    // Paste and copy belong to the list views, so they do not take the keys from a text field.
    for (QTableView* view : {ui.tableView, ui.tableView2}) {
        auto* paste = new QAction(view);
        paste->setShortcut(QKeySequence::Paste);
        paste->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(paste, &QAction::triggered, this, &Tessary::extractClipboard);
        view->addAction(paste);
        auto* copy = new QAction(view);
        copy->setShortcut(QKeySequence::Copy);
        copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        const Which which = view == ui.tableView ? Which::Source : Which::Destination;
        connect(copy, &QAction::triggered, this, [this, which] { copyList(which); });
        view->addAction(copy);
    }
    const auto tip = [](QPushButton* button, const QString& keys) {
        button->setToolTip(button->text() + QStringLiteral(" (") + keys + QLatin1Char(')'));
    };
    tip(ui.pushButton_5, QStringLiteral("Ctrl+O"));
    tip(ui.pushButton_6, QStringLiteral("Ctrl+Shift+O：从文件提取；Ctrl+V：从剪贴板提取"));
    tip(ui.pushButton_27, QStringLiteral("Ctrl+C"));
    tip(ui.pushButton_10, QStringLiteral("Ctrl+Z 撤销"));
    tip(ui.pushButton_17, QStringLiteral("Ctrl+Z 撤销"));
}

// ---- drag and drop ----

bool Tessary::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != ui.tableView->viewport() && watched != ui.tableView)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        if (drag->mimeData()->hasUrls() || drag->mimeData()->hasText()) {
            drag->acceptProposedAction();
            return true;
        }
        return false;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        dropOnSource(drop->mimeData());
        drop->acceptProposedAction();
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void Tessary::dropOnSource(const QMimeData* data)
{
    if (data->hasUrls()) {
        // Files whole-line as 导入文件 does, in the order dropped; unreadable ones named.
        QStringList unreadable;
        for (const QUrl& url : data->urls()) {
            const QString path = url.toLocalFile();
            if (path.isEmpty())
                continue;
            if (!QFileInfo(path).isFile() || !QFile(path).open(QIODevice::ReadOnly)) {
                unreadable << path;
                continue;
            }
            importPath(path, false);
        }
        if (!unreadable.isEmpty())
            MessageBox::critical(this, QStringLiteral("错误"),
                                 QStringLiteral("无法读取文件：\n") +
                                     unreadable.join(QLatin1Char('\n')),
                                 QMessageBox::Close);
        return;
    }
    if (data->hasText())
        extractText(data->text());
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

void Tessary::onWorkerError(const QString& text)
{
    MessageBox::critical(this, QStringLiteral("错误"), text, QMessageBox::Close);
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

bool Tessary::hasPendingWork() const
{
    return m_queue->isBusy();
}

void Tessary::importNum(bool bPickup)
{
    const QString path = FileDialog::getOpenFileName(
        this, QStringLiteral("导入文件"), FileDialog::desktopDir(), QString(),
        bPickup ? QStringLiteral("extract") : QStringLiteral("import"));
    if (path.isEmpty())
        return;
    // A file that cannot be read starts nothing.
    if (!QFile(path).open(QIODevice::ReadOnly))
        return;
    importPath(path, bPickup);
}

void Tessary::importPath(const QString& path, bool bPickup)
{
    // The worker reads the file itself and scans its bytes as they come, so the window never
    // holds a copy of it.
    Request request;
    request.insert(QStringLiteral("FunName"), QStringLiteral("importNum"));
    request.insert(QStringLiteral("Path"), path);
    request.insert(QStringLiteral("reflash"), QStringLiteral("1"));
    request.insert(QStringLiteral("bPickup"), trueFalse(bPickup));
    request.insert(QStringLiteral("Plan"), NumberPlan::nameOf(plan()));
    m_queue->submit(request, std::nullopt);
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
    extractClipboard();
}

void Tessary::extractFromFile()
{
    importNum(true);
}

void Tessary::extractClipboard()
{
    extractText(QApplication::clipboard()->text());
}

void Tessary::extractText(const QString& text)
{
    Request request;
    request.insert(QStringLiteral("FunName"), QStringLiteral("importNum"));
    request.insert(QStringLiteral("reflash"), QStringLiteral("1"));
    request.insert(QStringLiteral("bPickup"), QStringLiteral("true"));
    request.insert(QStringLiteral("strString"), text);
    request.insert(QStringLiteral("Plan"), NumberPlan::nameOf(plan()));
    m_queue->submit(request, std::nullopt);
}

// ---- segments ----

void Tessary::appendSegments(const QStringList& segments)
{
    NumberList numbers;
    numbers.reserve(qsizetype(segments.size()) * 10000);
    for (const QString& segment : segments) {
        NumberList::Code base;
        if (segment.size() == 7 && NumberList::plainCode(segment + QStringLiteral("0000"), base)) {
            for (int i = 0; i < 10000; ++i)
                numbers.appendCode(base + NumberList::Code(i));
        } else {
            for (int i = 0; i < 10000; ++i)
                numbers.append(segment + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')));
        }
    }
    m_lists.append(Which::Source, numbers);
}

void Tessary::setSegment()
{
    auto dialog = std::make_unique<SegmentDialog>();
    dialog->exec();
    QString segment;
    if (dialog->getSegment(segment))
        return;
    // Behind any running request, so that request cannot undo it.
    m_queue->submit([this, segment] {
        appendSegments({segment});
        reflash(1);
    });
}

void Tessary::ImportSegment()
{
    auto dialog = std::make_unique<ImportNum>();
    dialog->exec();
    QStringList segments;
    if (dialog->getSegments(segments))
        return;
    dialog.reset();
    m_queue->submit([this, segments] {
        appendSegments(segments);
        reflash(1);
    });
}

void Tessary::onFileCompare()
{
    auto dialog = std::make_unique<FileCompare>();
    dialog->exec();
    NumberList numbers;
    if (dialog->getNumbers(numbers))
        return;
    dialog.reset();
    // Behind any running request, so that request cannot undo it.
    m_queue->submit([this, numbers] {
        m_lists.append(Which::Source, numbers);
        reflash(1);
    });
}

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
                                    QStringLiteral("Txt Files(*.txt)"), QStringLiteral("filter"));
    if (path.size() <= 4)
        return;
    // The worker reads the filter file; an unreadable one still filters, removing nothing.
    Request request;
    request.insert(QStringLiteral("FunName"), QStringLiteral("FiltNum"));
    request.insert(QStringLiteral("Path"), path);
    request.insert(QStringLiteral("reflash"), reflashOf(which));
    request.insert(QStringLiteral("Plan"), NumberPlan::nameOf(plan()));
    m_queue->submit(request, which);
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

// The direct changes wait behind a running request, so it cannot undo or double them.

void Tessary::onClearSNum()
{
    m_queue->submit([this] {
        m_lists.replace(Which::Source, NumberList());
        reflash(1);
    });
}

void Tessary::onClearDNum()
{
    m_queue->submit([this] {
        m_lists.replace(Which::Destination, NumberList());
        reflash(2);
    });
}

void Tessary::showDestinationView()
{
    if (ui.tableView2->isHidden()) {
        ui.webView->hide();
        ui.tableView2->show();
    }
}

void Tessary::moveAll(Which from)
{
    m_queue->submit([this, from] {
        bool moved = false;
        m_lists.update([&](NumberList& source, NumberList& destination) {
            NumberList& a = from == Which::Source ? source : destination;
            NumberList& b = from == Which::Source ? destination : source;
            if (a.isEmpty())
                return;
            b += a;
            a.clear();
            moved = true;
        });
        if (moved)
            reflash(0);
    });
}

void Tessary::moveS2DAll()
{
    showDestinationView();
    moveAll(Which::Source);
}

void Tessary::moveD2SAll()
{
    moveAll(Which::Destination);
}

void Tessary::onCopyNum()
{
    copyList(Which::Source);
}

void Tessary::copyList(Which which)
{
    // After what was asked for before it, so the clipboard gets the list the user expects.
    m_queue->submit([this, which] {
        QClipboard* clipboard = QApplication::clipboard();
        clipboard->clear();
        clipboard->setText(m_lists.snapshot(which).join(QLatin1Char('\n')));
    });
}

// ---- moves ----

template <typename Dialog> std::unique_ptr<Dialog> Tessary::makeDialog()
{
    return std::make_unique<Dialog>();
}

// The carrier dialog offers the carriers of the plan in force.
template <> std::unique_ptr<MoveBySP> Tessary::makeDialog<MoveBySP>()
{
    return std::make_unique<MoveBySP>(nullptr, plan());
}

Plan Tessary::plan()
{
    return NumberPlan::configured();
}

template <typename Dialog> void Tessary::moveBy(const QString& funName, Which from)
{
    auto dialog = makeDialog<Dialog>();
    dialog->exec();
    QStringList fields;
    if (dialog->getCriteria(fields))
        return;
    Request request;
    request.insert(QStringLiteral("FunName"), funName);
    request.insert(QStringLiteral("strString"), fields.join(QLatin1Char(',')));
    request.insert(QStringLiteral("reflash"), QStringLiteral("0"));
    request.insert(QStringLiteral("Plan"), NumberPlan::nameOf(plan()));
    m_queue->submit(request, from);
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
    which = ui.radioButton->isChecked() ? Which::Source : Which::Destination;
    if (m_lists.size(which) == 0) {
        MessageBox::critical(this, QStringLiteral("错误"), QStringLiteral("目标号码为空！"),
                             QMessageBox::Close);
        return false;
    }
    return true;
}

bool Tessary::askExportPath(QString& path)
{
    path =
        FileDialog::getSaveFileName(this, QStringLiteral("导出号码"), FileDialog::desktopDir(),
                                    QStringLiteral("Txt Files(*.txt)"), QStringLiteral("export"));
    if (path.size() <= 4)
        return false;
    // The last four characters go whether or not they are ".txt".
    path.chop(4);
    return true;
}

void Tessary::startExport(const QString& funName, const Request& extra, bool checkList)
{
    Which which = ui.radioButton->isChecked() ? Which::Source : Which::Destination;
    QString path;
    // An export this build cannot carry out yet asks for no file name.
    if ((checkList && !exportListChosen(which)) || !Dispatch::knows(funName) ||
        !askExportPath(path))
        return;
    Request request = extra;
    request.insert(QStringLiteral("FunName"), funName);
    request.insert(QStringLiteral("Path"), path);
    request.insert(QStringLiteral("reflash"), reflashOf(which));
    request.insert(QStringLiteral("Plan"), NumberPlan::nameOf(plan()));
    m_queue->submit(request, which);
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
    auto dialog = std::make_unique<ExportAreaDialog>();
    dialog->exec();
    bool byProvince = false;
    if (dialog->getByProvince(byProvince))
        return;
    dialog.reset();
    startExport(QStringLiteral("ExportByArea"),
                Request{{QStringLiteral("bProvince"), trueFalse(byProvince)}}, false);
}

void Tessary::onExportBatch()
{
    Which which;
    if (!exportListChosen(which))
        return;
    auto dialog = std::make_unique<ExportBatchDialog>();
    dialog->exec();
    QString count;
    bool automatic = false;
    if (dialog->getBatch(count, automatic))
        return;
    dialog.reset();
    // Text that is not a number gives 0.
    startExport(QStringLiteral("ExportByBatch"),
                Request{{QStringLiteral("nMaxCount"), QString::number(count.toInt())},
                        {QStringLiteral("bIsAuto"), trueFalse(automatic)}},
                false);
}

void Tessary::onExportBySeg()
{
    Which which;
    if (!exportListChosen(which))
        return;
    auto dialog = std::make_unique<ExportSegDialog>();
    dialog->exec();
    QString length;
    if (dialog->getPrefixLength(length))
        return;
    dialog.reset();
    startExport(QStringLiteral("ExportBySeg"), Request{{QStringLiteral("nIndex"), length}}, false);
}
