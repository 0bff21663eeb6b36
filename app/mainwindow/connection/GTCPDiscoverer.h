// The dialog in which the user picks a network instrument by its address, from the units the device
// library finds by DNS-SD browsing on a worker thread. One instance lives from start-up to the end.
#pragma once

#include "ui_GTCPDiscoverer.h"

#include <QDialog>
#include <QStandardItemModel>
#include <QThread>

class DiscoverThread : public QThread {
    Q_OBJECT
public:
    using QThread::QThread;

signals:
    void instrumentfound(const QString& ip, const QString& hostname);

protected:
    void run() override;
};

class GTCPDiscoverer : public QDialog {
    Q_OBJECT
public:
    explicit GTCPDiscoverer(QWidget* parent = nullptr);
    ~GTCPDiscoverer() override;

    // Starts a discovery and runs the dialog; 1 when "Use Selected Ip" was pressed.
    int exec() override;

    QString selectedIp;
    Ui::TCPDiscovererUi ui;

public slots:
    void SendDatagram();
    void IPClicked(const QModelIndex& index);
    void addInstrument(const QString& ip, const QString& hostname);
    void discoverThreadStarted();
    void discoverThreadFinshed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void resetModel();
    void stopDiscovery();

    DiscoverThread discoverThread;
    QStandardItemModel model;
    QString instruction; // the form's own text, shown again when a search starts
};

// The program's one discovery dialog lives within a span that main() opens at start-up and closes at its
// end. It is made when first asked for, since most sessions never show it and the first window need not
// wait for its form; the span's end closes and deletes it. Outside the span there is none (null).
void beginTcpDiscovererSpan();
void endTcpDiscovererSpan();
GTCPDiscoverer* tcpDiscoverer();
