/*
 * Lets the user pick a network instrument from a list filled by a worker thread. Opening the
 * dialog or pressing the refresh button clears the list and starts the thread, which browses first
 * and then emits one signal per unit found; the dialog turns each into a row. The thread's started
 * and finished signals switch the buttons and the progress bar. At the bottom, a flag and a
 * pointer manage the single shared dialog, which exists only between the begin and end calls.
 */
#include "mainwindow/GTCPDiscoverer.h"

#include "kandrel/devices.h"
#include "kandrel/files.h"

#include <QCloseEvent>
#include <QStandardItem>

#include <vector>

namespace {

bool discovererSpanOpen = false;
GTCPDiscoverer* discoverer = nullptr;

constexpr int DiscoverySeconds = 15;
constexpr int TextBufferSize = 10000;

// A text the library does not deliver keeps the caller's previous value.
void readText(void (*get)(unsigned, char*, int*), unsigned index, QString& text)
{
    std::vector<char> buffer(TextBufferSize, '\0');
    int size = TextBufferSize;
    get(index, buffer.data(), &size);
    // Decoding stops at the first null byte and never passes the buffer: a reported size of 20
    // with a null at position 8 gives 8 bytes, and a size of 20000 is cut to 10000.
    if (size > 0)
        text = QString::fromUtf8(buffer.data(), qstrnlen(buffer.data(), std::min(size, TextBufferSize)));
}

} // namespace

void DiscoverThread::run()
{
    Zudiruv_DiscoverTCPDevices(DiscoverySeconds);
    const unsigned count = Zudiruv_Get_uNumTCPDevices_d();
    QString ip;
    QString hostname;
    // The interruption request is seen only between units; the browse above has to be ended by the
    // library's own cancel call.
    for (unsigned index = 0; index < count && !isInterruptionRequested(); ++index) {
        readText(Zudiruv_Get_IPAddressByIndex_d, index, ip);
        readText(Zudiruv_Get_HostnameByIndex_d, index, hostname);
        emit instrumentfound(ip, hostname);
    }
}

GTCPDiscoverer::GTCPDiscoverer(QWidget* parent)
    : QDialog(parent)
{
    ui.setupUi(this);
    // Saved before any search can replace the label with the message that nothing was found.
    instruction = ui.infoLabel->text();
    ui.infoLabel->setWordWrap(true);
    ui.messages->setModel(&model);
    ui.progressBar->hide();
    connect(ui.buttonSend, &QPushButton::clicked, this, &GTCPDiscoverer::SendDatagram);
    connect(ui.messages, &QTreeView::clicked, this, &GTCPDiscoverer::IPClicked);
    // The signal is emitted from run() on the worker, while the dialog lives in the GUI thread, so
    // Qt queues it and the model is touched by one thread only.
    connect(&discoverThread, &DiscoverThread::instrumentfound, this, &GTCPDiscoverer::addInstrument);
    connect(&discoverThread, &QThread::started, this, &GTCPDiscoverer::discoverThreadStarted);
    connect(&discoverThread, &QThread::finished, this, &GTCPDiscoverer::discoverThreadFinshed);
}

GTCPDiscoverer::~GTCPDiscoverer()
{
    // A QThread must not be destroyed while it runs, and the thread is a member of this dialog.
    stopDiscovery();
}

int GTCPDiscoverer::exec()
{
    selectedIp.clear();
    ui.okButton->setEnabled(false);
    resetModel();
    // Started before the event loop of QDialog::exec(), which then delivers the queued results.
    discoverThread.start();
    return QDialog::exec();
}

void GTCPDiscoverer::resetModel()
{
    // Clearing the model drops its header labels too, so they are set again each time.
    model.clear();
    model.setHorizontalHeaderLabels({tr("IP Address"), tr("Host Name")});
}

void GTCPDiscoverer::SendDatagram()
{
    resetModel();
    discoverThread.start();
    ui.okButton->setEnabled(false);
}

void GTCPDiscoverer::IPClicked(const QModelIndex& index)
{
    // Column 0 holds the address, so a click on the host name selects the same unit.
    selectedIp = model.index(index.row(), 0).data().toString();
    if (!selectedIp.isEmpty())
        ui.okButton->setEnabled(true);
}

void GTCPDiscoverer::addInstrument(const QString& ip, const QString& hostname)
{
    auto* address = new QStandardItem(ip);
    auto* host = new QStandardItem(hostname);
    address->setEditable(false);
    host->setEditable(false);
    // The model takes ownership of both items.
    model.appendRow({address, host});
    ui.messages->resizeColumnToContents(0);
    ui.messages->resizeColumnToContents(1);
}

void GTCPDiscoverer::discoverThreadStarted()
{
    ui.buttonSend->setEnabled(false);
    ui.okButton->setEnabled(false);
    ui.cancelButton->setEnabled(false);
    ui.progressBar->show();
    ui.infoLabel->setText(instruction);
}

void GTCPDiscoverer::discoverThreadFinshed()
{
    ui.buttonSend->setEnabled(true);
    ui.okButton->setEnabled(true);
    ui.cancelButton->setEnabled(true);
    ui.progressBar->hide();
    // A search that found nothing says so; an empty list alone looks like one still running.
    if (model.rowCount() == 0)
        ui.infoLabel->setText(tr("No instrument was found on the network. Make sure that it is switched on and "
                                 "connected to this network, then press Refresh."));
}

void GTCPDiscoverer::stopDiscovery()
{
    if (!discoverThread.isRunning())
        return;
    discoverThread.requestInterruption();
    // A cancel that comes before the browse has begun is reset by it: repeat until it has ended.
    do
        Zudiruv_CancelDiscoverTCPDevices();
    while (!discoverThread.wait(100));
}

void GTCPDiscoverer::closeEvent(QCloseEvent* event)
{
    stopDiscovery();
    QDialog::closeEvent(event);
}

void beginTcpDiscovererSpan()
{
    discovererSpanOpen = true;
}

void endTcpDiscovererSpan()
{
    // Cleared first, so tcpDiscoverer() cannot make a new dialog once the span has ended.
    discovererSpanOpen = false;
    if (!discoverer)
        return;
    discoverer->close();
    delete discoverer;
    discoverer = nullptr;
}

GTCPDiscoverer* tcpDiscoverer()
{
    // Creation is not locked and makes a widget, so the first call belongs in the GUI thread.
    if (discovererSpanOpen && !discoverer)
        discoverer = new GTCPDiscoverer;
    return discoverer;
}
