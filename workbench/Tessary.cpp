/*
 * The main workbench: two number lists shown in table views, with buttons, shortcuts and drops
 * that become calls on one WorkbenchController. Most slots ask for a choice in a modal dialog,
 * stop when it was cancelled, and then either change a list directly or submit a WorkRequest to
 * the controller's queue. The controller's signals come back to redraw the views, move the
 * progress bar, report errors, show step texts for a while, and open the statistics window. The
 * destination view starts hidden behind a web pane and replaces it once the destination is
 * refreshed or moved into.
 */
#include "Tessary.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>

#include "ExportAreaDialog.h"
#include "ExportBatchDialog.h"
#include "ExportOps.h"
#include "ExportSegDialog.h"
#include "FileCompare.h"
#include "FileDialog.h"
#include "ImportNum.h"
#include "MessageBox.h"
#include "MoveBySP.h"
#include "MoveByType.h"
#include "NumModel.h"
#include "OfficeReader.h"
#include "PickupDialog.h"
#include "SegmentDialog.h"
#include "StatsWindow.h"
#include "WebPane.h"
#include "moveByNum.h"

namespace {

// Cycled through by onChangeSite, whose modulus of 3 has to match the length of this array.
const char* const kSiteLinks[3] = {
    "<a href=\"http://www.tessary.cn/\">Tessary 号码工作台 官方网站</a>",
    "<a href=\"http://www.tessary.cn/sms/\">Tessary 短信群发平台</a>",
    "<a href=\"http://www.tessary.cn/agent/\">Tessary 代理加盟</a>",
};

using Which = NumberLists::Which;
using Operation = WorkRequest::Operation;

} // namespace

QUrl Tessary::makerSite()
{
    return QUrl(QStringLiteral("http://www.tessary.cn/"));
}

// setupUi has to run before any ui member is touched below.
Tessary::Tessary(QWidget* parent, const QUrl& sitePage)
    : QWidget(parent), m_controller(new WorkbenchController(this)), m_siteTimer(new QTimer(this))
{
    setGeometry(0, 0, 700, 550);
    ui.setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/Tessary/Images/ico.ico")));

    ui.label_4->setText(QString::fromUtf8(kSiteLinks[0]));
    ui.label_4->setOpenExternalLinks(true);
    // The web pane sits in the destination view's place until showDestinationView or a destination
    // refresh swaps them.
    ui.tableView2->hide();
    ui.webView->load(sitePage);

    connect(m_siteTimer, &QTimer::timeout, this, &Tessary::onChangeSite);
    // The link label moves to the next entry every three seconds.
    m_siteTimer->start(3000);

    // Every list change, progress step, error, step text and statistics result reaches the window
    // only through these controller signals.
    connect(m_controller, &WorkbenchController::listsChanged, this, &Tessary::reflash);
    connect(m_controller, &WorkbenchController::progress, this, &Tessary::onProgress);
    connect(m_controller, &WorkbenchController::error, this, &Tessary::onWorkerError);
    connect(m_controller, &WorkbenchController::stepTaken, this, &Tessary::showStep);
    connect(m_controller, &WorkbenchController::statisticsReady, this, &Tessary::showStatistics);

    connectButtons();
    ui.progressBar->setValue(0);

    // Single shot, and start restarts it, so the counts come back three seconds after the last
    // showStep.
    m_countTimer = new QTimer(this);
    m_countTimer->setSingleShot(true);
    m_countTimer->setInterval(3000);
    connect(m_countTimer, &QTimer::timeout, this, &Tessary::showCounts);
    installShortcuts();
    // Drops are taken on the source view only. The filter sits on the viewport, because that is
    // where a table view's drag events arrive.
    ui.tableView->setAcceptDrops(true);
    ui.tableView->viewport()->setAcceptDrops(true);
    ui.tableView->viewport()->installEventFilter(this);
}

Tessary::~Tessary()
{
    // The running request is abandoned before the views it reports to go.
    m_controller->shutdown();
    // setModel does not take ownership, so the two current models are deleted here.
    delete m_sourceModel;
    delete m_destinationModel;
}

void Tessary::setSegmentData(const QString& database, const QString& outline)
{
    m_controller->setDatabasePath(database);
    m_outlinePath = outline;
}

NumProcessThread* Tessary::lastWorker() const
{
    return m_controller->currentWorker();
}

void Tessary::connectButtons()
{
    // pushButton_5 uses qOverload to pick the importNum with no arguments, because a bool overload
    // also exists.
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
    connect(ui.pushButton_34, &QPushButton::clicked, this, &Tessary::onStatistics);
}

// ---- refresh and progress ----

void Tessary::refreshView(Which which)
{
    const bool source = which == Which::Source;
    // A snapshot shares the list's storage; the model formats only the cells on screen.
    const NumberList snapshot = lists().snapshot(which);
    QTableView* view = source ? ui.tableView : ui.tableView2;
    // A reference to the member, so the swap below updates the pointer for the chosen list.
    NumModel*& model = source ? m_sourceModel : m_destinationModel;

    // The new model is set before the old one is deleted, so the view never points at a freed
    // model.
    auto* fresh = new NumModel(5, snapshot);
    view->setModel(fresh);
    delete model;
    model = fresh;

    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    // The font may ask for taller rows than the five 21-pixel rows the view is sized for.
    view->verticalHeader()->setMinimumSectionSize(21);
    // Five rows, matching the 5 given to NumModel.
    for (int row = 0; row < 5; ++row)
        view->setRowHeight(row, 21);
    view->setShowGrid(false);
    // Refreshing the destination always uncovers its view in place of the web pane.
    if (!source)
        ui.webView->hide();
    view->show();

    // The count label shows the size of the snapshot just displayed.
    showCount(which, snapshot.size());
}

void Tessary::showCount(Which which, int size)
{
    (which == Which::Source ? ui.label : ui.label_2)
        ->setText(WorkbenchController::countText(which, size));
}

void Tessary::reflash(int nType)
{
    // 0 refreshes both lists, 1 only the source and 2 only the destination; any other value
    // refreshes neither.
    if (nType == 0 || nType == 1)
        refreshView(Which::Source);
    if (nType == 0 || nType == 2)
        refreshView(Which::Destination);
}

// ---- undo, redo ----

void Tessary::undo()
{
    m_controller->undo();
}

void Tessary::redo()
{
    m_controller->redo();
}

void Tessary::showStep(const QString& sourceText, const QString& destinationText)
{
    // Said on the count labels for a moment, the layout untouched.
    if (!sourceText.isEmpty())
        ui.label->setText(sourceText);
    if (!destinationText.isEmpty())
        ui.label_2->setText(destinationText);
    m_countTimer->start();
}

void Tessary::showCounts()
{
    // Replaces any step text with the current size of each list.
    for (const Which which : {Which::Source, Which::Destination})
        showCount(which, m_controller->count(which));
}

void Tessary::installShortcuts()
{
    // Each call adds a window-wide action on this widget; slot can be any member of Tessary that
    // takes no arguments.
    const auto shortcut = [this](const QKeySequence& keys, auto slot) {
        auto* action = new QAction(this);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, slot);
        addAction(action);
    };
    shortcut(QKeySequence::Undo, &Tessary::undo);
    // Redo answers to both Ctrl+Shift+Z and Ctrl+Y.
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
        // Copy in either view copies that view's own list.
        const Which which = view == ui.tableView ? Which::Source : Which::Destination;
        connect(copy, &QAction::triggered, this, [this, which] { copyList(which); });
        view->addAction(copy);
    }
    const auto tip = [](QPushButton* button, const QString& keys) {
        // The tooltip repeats the button's text and adds its keys in brackets.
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
    // Only the source view and its viewport are handled here; events from anything else go to the
    // base filter.
    if (watched != ui.tableView->viewport() && watched != ui.tableView)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        // Accepting the enter and move events is what lets the drop arrive. Data with neither URLs
        // nor text is refused.
        if (drag->mimeData()->hasUrls() || drag->mimeData()->hasText()) {
            drag->acceptProposedAction();
            return true;
        }
        return false;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // Any drop that got this far is taken, and dropOnSource then chooses between files and
        // text.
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
    // URLs win: a drop that carries both URLs and text imports only the files.
    if (data->hasUrls()) {
        // Files whole-line as 导入文件 does, in the order dropped; unreadable ones named.
        QStringList paths;
        for (const QUrl& url : data->urls()) {
            // URLs that are not local files give an empty path and are skipped.
            if (!url.toLocalFile().isEmpty())
                paths << url.toLocalFile();
        }
        // importFiles returns the paths it could not read, which are then listed one per line.
        const QStringList unreadable = m_controller->importFiles(paths);
        if (!unreadable.isEmpty())
            MessageBox::critical(this, QStringLiteral("错误"),
                                 QStringLiteral("无法读取文件：\n") +
                                     unreadable.join(QLatin1Char('\n')),
                                 QMessageBox::Close);
        return;
    }
    // Dropped text is handled like pasted text, through the same extractText as extractClipboard.
    if (data->hasText())
        m_controller->extractText(data->text());
}

void Tessary::onProgress(int nPos)
{
    ui.progressBar->setValue(nPos);
}

void Tessary::onChangeSite()
{
    // Cycles 0, 1, 2, 0, matching the three entries of kSiteLinks.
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
    return m_controller->isBusy();
}

void Tessary::importNum(bool bPickup)
{
    const QString path = FileDialog::getOpenFileName(
        this, QStringLiteral("导入文件"), FileDialog::desktopDir(), OfficeReader::fileFilter(),
        bPickup ? QStringLiteral("extract") : QStringLiteral("import"));
    // No name, or a file that cannot be read, starts nothing.
    if (!path.isEmpty())
        m_controller->importFile(path, bPickup);
}

void Tessary::onPickupNum()
{
    auto dialog = std::make_unique<PickupDialog>();
    dialog->exec();
    bool fromFile = true;
    // A true return stops here, as with the other dialogs' getters in this window.
    if (dialog->getFromFile(fromFile))
        return;
    // The dialog is freed before a file dialog or a clipboard read follows.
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
    m_controller->extractText(QApplication::clipboard()->text());
}

// ---- segments ----

void Tessary::setSegment()
{
    // The dialog gets the plan in force, so it accepts only blocks valid under that plan.
    auto dialog = std::make_unique<SegmentDialog>(nullptr, m_controller->plan());
    dialog->exec();
    QString segment;
    if (dialog->getSegment(segment))
        return;
    // A single typed segment goes through the same appendSegments as an imported list.
    m_controller->appendSegments({segment});
}

void Tessary::ImportSegment()
{
    auto dialog = std::make_unique<ImportNum>(nullptr, m_controller->databasePath(), m_outlinePath,
                                              m_controller->plan());
    dialog->exec();
    QStringList segments;
    if (dialog->getSegments(segments))
        return;
    dialog.reset();
    m_controller->appendSegments(segments);
}

void Tessary::onFileCompare()
{
    // Its requests go through this window's queue, one after another with the others.
    auto dialog = std::make_unique<FileCompare>(*m_controller);
    dialog->exec();
    NumberList numbers;
    if (dialog->getNumbers(numbers))
        return;
    dialog.reset();
    // The numbers FileCompare returns are appended to the source list.
    m_controller->appendToSource(numbers);
}

// ---- list operations ----

void Tessary::onSortSNum()
{
    // Sort, shuffle and dedupe are queued requests. The views change when the controller emits
    // listsChanged, not when this call returns.
    m_controller->submit(WorkRequest::onList(Operation::Sort, Which::Source));
}

void Tessary::onSortDNum()
{
    m_controller->submit(WorkRequest::onList(Operation::Sort, Which::Destination));
}

void Tessary::onRandomSNum()
{
    m_controller->submit(WorkRequest::onList(Operation::Shuffle, Which::Source));
}

void Tessary::onRandomDNum()
{
    m_controller->submit(WorkRequest::onList(Operation::Shuffle, Which::Destination));
}

void Tessary::onFilterSNum()
{
    m_controller->submit(WorkRequest::onList(Operation::Dedupe, Which::Source));
}

void Tessary::onFilterDNum()
{
    m_controller->submit(WorkRequest::onList(Operation::Dedupe, Which::Destination));
}

void Tessary::filterByFile(Which which)
{
    const QString path =
        FileDialog::getOpenFileName(this, QStringLiteral("打开过滤文件"), FileDialog::desktopDir(),
                                    OfficeReader::fileFilter(), QStringLiteral("filter"));
    // An empty path from a cancelled dialog, or any name of four characters or fewer, starts
    // nothing.
    if (path.size() <= 4)
        return;
    // The worker reads the filter file; an unreadable one still filters, removing nothing.
    m_controller->submit(WorkRequest::filterByFile(which, path));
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
    // Clearing goes straight to the controller instead of being queued as a request.
    m_controller->clear(Which::Source);
}

void Tessary::onClearDNum()
{
    m_controller->clear(Which::Destination);
}

void Tessary::showDestinationView()
{
    // Swaps only the first time; after that the destination view stays shown.
    if (ui.tableView2->isHidden()) {
        ui.webView->hide();
        ui.tableView2->show();
    }
}

void Tessary::moveS2DAll()
{
    // Moves into the destination uncover its view first; moves out of it leave the pane as it is.
    showDestinationView();
    m_controller->moveAll(Which::Source);
}

void Tessary::moveD2SAll()
{
    m_controller->moveAll(Which::Destination);
}

void Tessary::onCopyNum()
{
    copyList(Which::Source);
}

void Tessary::copyList(Which which)
{
    // After what was asked for before it, so the clipboard gets the list the user expects.
    m_controller->withListText(which, [](const QString& text) {
        QClipboard* clipboard = QApplication::clipboard();
        // The clipboard is cleared before the list text is set.
        clipboard->clear();
        clipboard->setText(text);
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
    return std::make_unique<MoveBySP>(nullptr, m_controller->plan());
}

template <typename Dialog> void Tessary::moveBy(Operation operation, Which from)
{
    // The primary template builds a dialog with no arguments; only MoveBySP is specialised to take
    // the plan.
    auto dialog = makeDialog<Dialog>();
    dialog->exec();
    QStringList fields;
    if (dialog->getCriteria(fields))
        return;
    // The dialog's fields become one comma-separated string, so 130 and 131 are sent as "130,131".
    m_controller->submit(WorkRequest::move(operation, from, fields.join(QLatin1Char(','))));
}

void Tessary::onMoveS2DByNum()
{
    showDestinationView();
    moveBy<moveByNum>(Operation::MoveByNum, Which::Source);
}

void Tessary::onMoveD2SByNum()
{
    moveBy<moveByNum>(Operation::MoveByNum, Which::Destination);
}

void Tessary::onMoveS2DByType()
{
    showDestinationView();
    moveBy<MoveByType>(Operation::MoveByType, Which::Source);
}

void Tessary::onMoveD2SByType()
{
    moveBy<MoveByType>(Operation::MoveByType, Which::Destination);
}

void Tessary::onMoveS2DBySP()
{
    showDestinationView();
    moveBy<MoveBySP>(Operation::MoveBySP, Which::Source);
}

void Tessary::onMoveD2SBySP()
{
    moveBy<MoveBySP>(Operation::MoveBySP, Which::Destination);
}

// ---- exports ----

bool Tessary::exportListChosen(Which& which)
{
    // A checked radio button picks the source list; otherwise the destination list is used.
    which = ui.radioButton->isChecked() ? Which::Source : Which::Destination;
    if (m_controller->count(which) == 0) {
        MessageBox::critical(this, QStringLiteral("错误"), QStringLiteral("目标号码为空！"),
                             QMessageBox::Close);
        return false;
    }
    return true;
}

bool Tessary::askExportPath(QString& path, FileFormat& format)
{
    // The type chosen gives the name its extension, which decides the format of every file
    // of the export.
    path = FileDialog::getSaveFileName(this, QStringLiteral("导出号码"), FileDialog::desktopDir(),
                                       QStringLiteral("Txt Files(*.txt);;Excel 工作簿 (*.xlsx)"),
                                       QStringLiteral("export"));
    // The extension of the chosen name decides between xlsx and text.
    format = FileFormats::ofName(path);
    if (format == FileFormat::Xlsx) {
        // Its name without ".xlsx"; a bare ".xlsx" names nothing.
        path.chop(5);
        return !path.isEmpty() && !path.endsWith(QLatin1Char('/'));
    }
    // For text, a cancelled dialog or a name of four characters or fewer stops here. Otherwise
    // report.txt becomes report, and report.csv would also become report.
    if (path.size() <= 4)
        return false;
    // The last four characters go whether or not they are ".txt".
    path.chop(4);
    return true;
}

void Tessary::startExport(Operation operation, const std::function<void(WorkRequest&)>& options)
{
    // startExport reads the radio button again itself; it does not take the list from its caller.
    const Which which = ui.radioButton->isChecked() ? Which::Source : Which::Destination;
    QString path;
    FileFormat format = FileFormat::Text;
    if (!askExportPath(path, format))
        return;
    WorkRequest request = WorkRequest::exportList(operation, which, path);
    request.format = format;
    // The options run after the path, list and format are set, so they only add the fields their
    // export needs.
    if (options)
        options(request);
    m_controller->submit(request);
}

void Tessary::onExportAll()
{
    Which which;
    if (exportListChosen(which))
        startExport(Operation::ExportAll);
}

void Tessary::onExportBySP()
{
    Which which;
    if (exportListChosen(which))
        startExport(Operation::ExportSP);
}

void Tessary::onExportByRepeat()
{
    Which which;
    if (exportListChosen(which))
        startExport(Operation::ExportByRepeat);
}

void Tessary::onExportArea()
{
    Which which;
    if (!exportListChosen(which))
        return;
    // The dialog only asks whether to group by province or by city.
    auto dialog = std::make_unique<ExportAreaDialog>();
    dialog->exec();
    bool byProvince = false;
    if (dialog->getByProvince(byProvince))
        return;
    dialog.reset();
    startExport(Operation::ExportByArea,
                [byProvince](WorkRequest& request) { request.byProvince = byProvince; });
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
    // The lambda captures by reference, which holds because startExport runs it before returning,
    // while count and automatic still exist.
    startExport(Operation::ExportByBatch, [&](WorkRequest& request) {
        // Text that is not a number gives 0.
        request.maxCount = count.toInt();
        request.automatic = automatic;
    });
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
    startExport(Operation::ExportBySeg, [&](WorkRequest& request) {
        // ExportOps::prefixLength turns the dialog's text into the number of leading digits to
        // group by.
        request.prefixDigits = ExportOps::prefixLength(length);
    });
}

// ---- statistics ----

void Tessary::onStatistics()
{
    Which which;
    if (!exportListChosen(which))
        return;
    // statisticsReady carries only the figures, so the list and plan of each request wait here.
    // showStatistics takes them from the front, which relies on results arriving in the order they
    // were asked for.
    m_statsAsked.emplace_back(which, m_controller->plan());
    m_controller->requestStatistics(which);
}

void Tessary::showStatistics(const ListStats& stats)
{
    // The window is built on first use and reused for later results.
    if (!m_statsWindow) {
        // A window of its own that closes with the workbench.
        m_statsWindow = new StatsWindow(this);
        // Qt::Window gives it a frame of its own while it stays a child of the workbench, so it
        // closes with it.
        m_statsWindow->setWindowFlag(Qt::Window);
        m_statsWindow->setAttribute(Qt::WA_DeleteOnClose);
    }
    // With nothing queued, the figures are labelled as the destination list under the classic
    // plan.
    std::pair<Which, Plan> asked(Which::Destination, Plan::Classic);
    if (!m_statsAsked.empty()) {
        asked = m_statsAsked.front();
        m_statsAsked.pop_front();
    }
    m_statsWindow->setStats(stats,
                            asked.first == Which::Source ? QStringLiteral("原始号码")
                                                         : QStringLiteral("目标号码"),
                            asked.second);
    // Raising and activating bring an already open window back to the front for the new figures.
    m_statsWindow->show();
    m_statsWindow->raise();
    m_statsWindow->activateWindow();
}
