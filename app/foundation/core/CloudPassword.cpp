#include "foundation/CloudPassword.h"

#include "foundation/Logs.h"
#include "foundation/Settings.h"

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

// The password of an older settings file: into the keyring and out of the file. Empty when the
// file holds none or it was moved; else the password, which stays in the file.
QString passwordLeftInSettings(int timeoutMs)
{
    const QString inFile = Settings::value(Settings::SoapPassword).toString();
    if (inFile.isEmpty())
        return {};
    QString reason;
    if (CloudPassword::store(inFile, timeoutMs, &reason)) {
        Settings::remove(Settings::SoapPassword);
        return {};
    }
    writeErrorLog(QStringLiteral("Error: CloudPassword: the cloud password of the settings file could not be moved into the "
                                 "desktop keyring (%1); it stays in the settings file.")
                      .arg(reason));
    return inFile;
}

} // namespace

QString CloudPassword::read(int timeoutMs)
{
    if (const QString kept = passwordLeftInSettings(timeoutMs); !kept.isEmpty())
        return kept;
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
