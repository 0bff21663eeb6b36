// The answer to one request, made by HttpClient. It reads as Qt's network replies do; a reply whose
// transport could not be loaded finishes soon after with UnknownNetworkError and the reason.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class HttpExchange;

class HttpReply : public QObject {
    Q_OBJECT

public:
    // The numbers of Qt's network errors, so that logged codes read the same.
    enum Error {
        NoError = 0,
        OperationCanceledError = 5,
        UnknownNetworkError = 99,
        ContentAccessDenied = 201,
        ContentOperationNotPermittedError = 202,
        ContentNotFoundError = 203,
        UnknownContentError = 299,
    };

    ~HttpReply() override;

    // Ends a running transfer; errorOccurred and finished follow at once.
    void abort();
    bool isRunning() const;
    bool isFinished() const { return done; }
    qint64 bytesAvailable() const;
    QByteArray readAll();
    int error() const;
    QString errorString() const;
    int httpStatus() const;
    QUrl redirectTarget() const;
    bool hasRawHeader(const QByteArray& name) const;
    QByteArray rawHeader(const QByteArray& name) const;

signals:
    void readyRead();
    void downloadProgress(qint64 received, qint64 total);
    void errorOccurred(int error);
    void finished();

private:
    friend class HttpClient;
    explicit HttpReply(QObject* parent);

    std::unique_ptr<HttpExchange> exchange;
    bool done = false;
    // Without a transport: why.
    QString unavailable;
};
