#include "foundation/CloudPassword.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QTimer>

namespace {

const QString Service = QStringLiteral("Tessora");
const QString Key = QStringLiteral("SOAP/Password");

// Runs the keyring job to its end, or gives up after timeoutMs (a keyring that never answers must
// not hang the program); true when it finished without error.
bool run(QKeychain::Job& job, int timeoutMs)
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
    return finished && job.error() == QKeychain::NoError;
}

} // namespace

QString CloudPassword::read(int timeoutMs)
{
    QKeychain::ReadPasswordJob job(Service);
    return run(job, timeoutMs) ? job.textData() : QString();
}

bool CloudPassword::store(const QString& password, int timeoutMs)
{
    QKeychain::WritePasswordJob job(Service);
    job.setTextData(password);
    return run(job, timeoutMs);
}
