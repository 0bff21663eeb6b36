// The colour-QC client stand-in in its own thread, asked as the file-settings page asks it.
#include "../TestHome.h"

#include "chart/SoapManager.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>

// Drives the client from the test thread while it lives in a worker thread. Requests cross over as
// queued signals, and answers come back through fields that both threads reach under the client's
// mutex. A test calls prepareRequest, emits a request, then blocks in waitForAnswer before it
// reads those fields.
class Requester : public QObject {
    Q_OBJECT
signals:
    void requestTrackList();
    void requestInstrumentList();
};

class SoapManagerTest : public TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        client = new UnavailableSoapManager;
        client->moveToThread(&thread);
        // The client has no parent; the ending thread runs this deferred delete, so the client
        // dies in the thread it lives in.
        QObject::connect(&thread, &QThread::finished, client, &QObject::deleteLater);
        QObject::connect(&requester, &Requester::requestTrackList, client, &SoapManager::getTrackList, Qt::QueuedConnection);
        QObject::connect(&requester, &Requester::requestInstrumentList, client, &SoapManager::getInstrumentTargetList,
            Qt::QueuedConnection);
        thread.start();
    }
    void TearDown() override
    {
        thread.quit();
        // The fixture destroys the QThread next, which must not happen while it still runs.
        thread.wait();
    }

    QThread thread;
    UnavailableSoapManager* client = nullptr;
    Requester requester;
};

TEST_F(SoapManagerTest, EveryListFailsAtOnceWithItsReason)
{
    for (auto request : {&Requester::requestTrackList, &Requester::requestInstrumentList}) {
        {
            // The inner block releases the mutex before the request goes out, as the client's
            // thread needs it to answer.
            QMutexLocker locker(&client->mutex);
            client->errorText = QStringLiteral("an old error"); // must not pass for the new answer
            client->devicesList = {QStringLiteral("old")};
        }
        // Comes before the emit, because the worker may answer before waitForAnswer is entered.
        client->prepareRequest();
        QElapsedTimer timer;
        timer.start();
        emit(requester.*request)();
        ASSERT_TRUE(client->waitForAnswer(20000));
        // At once, not after a request's time-out; the margin is for a loaded machine.
        EXPECT_LT(timer.elapsed(), 5000);
        QMutexLocker locker(&client->mutex);
        EXPECT_EQ(client->errorText, QStringLiteral("The colour-QC service client is not available."));
        EXPECT_FALSE(client->replyReceived);
        EXPECT_TRUE(client->devicesList.isEmpty());
        EXPECT_TRUE(client->instrumentTargets.isEmpty());
    }
}

TEST_F(SoapManagerTest, AWaitWithoutAnAnswerTimesOut)
{
    // No request follows, so the wait has to use up its 100 ms.
    client->prepareRequest();
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(client->waitForAnswer(100));
    EXPECT_GE(timer.elapsed(), 100);
}

TEST_F(SoapManagerTest, NeverUploads)
{
    QSignalSpy uploaded(client, &SoapManager::fileUploaded);
    // Blocks until the slot has returned in the client's thread, so an upload signal emitted there
    // would precede the count.
    QMetaObject::invokeMethod(client, "uploadMeasurementPrint", Qt::BlockingQueuedConnection, Q_ARG(QString, "wf"),
        Q_ARG(QString, home.filePath("m.CIE.txt")), Q_ARG(QString, "m"));
    QMetaObject::invokeMethod(client, "uploadMeasurementInstrument", Qt::BlockingQueuedConnection, Q_ARG(QString, "wf"),
        Q_ARG(QString, home.filePath("m.CIE.txt")), Q_ARG(QString, "m"));
    QCoreApplication::processEvents();
    EXPECT_EQ(uploaded.count(), 0);
}

#include "SoapManagerTest.moc"
