/*
 * Runs the service requests and keeps their results. Each request gets a new client object, which
 * stays in pending until it is destroyed; the web client sends it, and its requestFinished signal
 * leads through RequestFinished() to the handler of its kind. The handler stores the sign-in data
 * or fills jobsModel, and only then emits the signal that the panel listens to. Signing out and
 * destruction both cut that path before they drop the running requests.
 */
#include "spot/GHueledgerOperations.h"

#include "spot/GHueledgerClientObject.h"

#include <QHash>
#include <QList>
#include <QStandardItem>

namespace {

using Handler = void (*)(GHueledgerOperations*, GHueledgerClientObject*);

// Maps a request kind to its handler. A kind without an entry yields a null pointer from value(),
// which RequestFinished() tests; a new kind needs an entry here and one in the reply's parser
// table.
const QHash<int, Handler>& handlers()
{
    static const QHash<int, Handler> table = {
        {GHueledgerClientObject::SignIn, &GHueledgerOperations::handleLoginResult},
        {GHueledgerClientObject::JobsList, &GHueledgerOperations::handleJobsListResult},
    };
    return table;
}

QList<QStandardItem*> row(const QString& first, const QString& second)
{
    return {new QStandardItem(first), new QStandardItem(second)};
}

} // namespace

GHueledgerOperations::GHueledgerOperations()
{
    handlers();
}

GHueledgerOperations::~GHueledgerOperations()
{
    // Works on a copy with the connections cut, so that no destroyed signal changes the set during
    // the loop. The members still exist here, so the requests go before the web client does.
    const QSet<GHueledgerClientObject*> left = pending;
    pending.clear();
    for (GHueledgerClientObject* client : left) {
        disconnect(client, nullptr, this, nullptr);
        delete client;
    }
}

GHueledgerClientObject* GHueledgerOperations::newRequest()
{
    auto* client = new GHueledgerClientObject;
    pending.insert(client);
    // Connected before the request is started, so that its end cannot be missed.
    connect(client, &GHueledgerClientObject::requestFinished, this, &GHueledgerOperations::RequestFinished);
    connect(client, &QObject::destroyed, this, &GHueledgerOperations::ClientObjectDestroyed);
    return client;
}

void GHueledgerOperations::startSignIn(const QString& email, const QString& password)
{
    webClient.login(newRequest(), email, password);
}

void GHueledgerOperations::startJobsListDownload()
{
    webClient.requestJobsList(newRequest());
}

void GHueledgerOperations::signOut()
{
    signIn.id.clear();
    signIn.token.clear();
    webClient.clearSession();
    const QSet<GHueledgerClientObject*> running = pending;
    for (GHueledgerClientObject* client : running) {
        // Only the result is cut off. The destroyed connection stays, so the deferred deletion
        // still takes the object out of pending.
        disconnect(client, &GHueledgerClientObject::requestFinished, this, &GHueledgerOperations::RequestFinished);
        // Its reply goes with it, which ends the transfer.
        client->deleteLater();
    }
}

void GHueledgerOperations::RequestFinished(GHueledgerClientObject* client)
{
    if (const Handler handle = handlers().value(client->kind))
        handle(this, client);
    // Must stay deferred: this slot runs inside the reply's call to its parser, and the reply
    // writes to the client once more after that returns.
    client->deleteLater();
}

void GHueledgerOperations::ClientObjectDestroyed(QObject* object)
{
    // By now only the QObject part is left, so the pointer serves as a key and must not be
    // dereferenced.
    pending.remove(static_cast<GHueledgerClientObject*>(object));
}

void GHueledgerOperations::handleLoginResult(GHueledgerOperations* operations, GHueledgerClientObject* client)
{
    // A failed request has no response, the cast then gives null, and the id and token of an
    // earlier sign-in are forgotten.
    if (const auto* auth = dynamic_cast<const tAuthData*>(client->response)) {
        operations->signIn.id = auth->id;
        operations->signIn.token = auth->token;
    } else {
        operations->signIn.id.clear();
        operations->signIn.token.clear();
    }
    // Set before the signal, because the panel reads it in its slot to explain a failure.
    operations->loginStatus = client->status;
    emit operations->loginFinished(client->status == GHueledgerClientObject::Answered);
}

void GHueledgerOperations::handleJobsListResult(GHueledgerOperations* operations, GHueledgerClientObject* client)
{
    const bool ok = client->status == GHueledgerClientObject::Answered;
    const auto* list = dynamic_cast<const tJobsListData*>(client->response);
    // After a failed download the model keeps the jobs of the last good one.
    if (ok && list) {
        QStandardItemModel& model = operations->jobsModel;
        model.clear();
        for (const QMap<QString, QString>& job : list->jobs) {
            // A job with name A, id 7 and status done becomes the row "A | 7" with one child row
            // "status | done". The model takes over the items.
            QList<QStandardItem*> top = row(job.value(QStringLiteral("name")), job.value(QStringLiteral("id")));
            // QMap keeps the fields sorted by name.
            for (auto field = job.cbegin(); field != job.cend(); ++field)
                if (field.key() != QLatin1String("name") && field.key() != QLatin1String("id"))
                    top.first()->appendRow(row(field.key(), field.value()));
            model.appendRow(top);
        }
    }
    emit operations->jobsListDownloaded(ok);
}
