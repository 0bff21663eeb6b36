#include "foundation/CloudPassword.h"

#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <utility>

namespace {

const QString Service = QStringLiteral("Tessora");
const QString Key = QStringLiteral("SOAP/Password");

CloudPassword::Keyring& replacement()
{
    static CloudPassword::Keyring keyring;
    return keyring;
}

// Runs the keyring job to its end, or gives up after timeoutMs (a keyring that never answers must
// not hang the program); true when it finished without error, else the reason in *error.
bool run(QKeychain::Job& job, int timeoutMs, QString* error = nullptr)
{
    job.setAutoDelete(false);
    job.setKey(Key);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job.start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (error)
        *error = !finished ? QCoreApplication::translate("CloudPassword", "The desktop keyring did not answer.") : job.errorString();
    return finished && job.error() == QKeychain::NoError;
}

} // namespace

QString CloudPassword::read(int timeoutMs)
{
    if (replacement().read)
        return replacement().read();
    QKeychain::ReadPasswordJob job(Service);
    return run(job, timeoutMs) ? job.textData() : QString();
}

bool CloudPassword::store(const QString& password, int timeoutMs, QString* error)
{
    if (replacement().store)
        return replacement().store(password, error);
    QKeychain::WritePasswordJob job(Service);
    job.setTextData(password);
    return run(job, timeoutMs, error);
}

void CloudPassword::setKeyring(Keyring keyring)
{
    replacement() = std::move(keyring);
}
