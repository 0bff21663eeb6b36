// The instrument command mode: a terminal on the connected instrument. Typed commands and command
// files go out line by line; whatever the instrument sends is read every 100 ms and appended to
// the transcript. The Up and Down keys that the tools page relays walk the last ten commands.
#pragma once

#include "tools/CommandModeText.h"
#include "tools/ServiceToolLinks.h"
#include "tools/ToolPage.h"

#include <QFile>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace Ui {
class ToolCommandMode;
}
class QProgressDialog;

class ToolCommandMode : public ToolPage {
    Q_OBJECT
public:
    explicit ToolCommandMode(ServiceToolLinks links, QWidget* parent = nullptr);
    ~ToolCommandMode() override;

    bool busy() const override { return sending; }
    // 1 Up, 2 Down through the history, only for a key the command line received while focused.
    void keyPressed(QObject* source, int key) override;
    Ui::ToolCommandMode& form() const { return *ui; }
    QString header() const { return headerText; }

public slots:
    bool cancelWizard();
    void sendFileClicked();
    void helpClicked() {}
    void commandTextChanged(const QString& text);
    void sendClicked();
    void copyToClipboard();
    void onTimer();
    void CBDevicesIndexChanged(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sendCommand(const QString& command);
    void sendNextFileLine();
    void finishFile(bool failed);
    void endSending();

    ServiceToolLinks links;
    std::unique_ptr<Ui::ToolCommandMode> ui;
    bool sending = false;
    CommandHistory history;
    InstrumentTextReceiver receiver;
    QTimer pollTimer;
    QString headerText;
    void* device = nullptr; // null: the library's current instrument
    // The command file being sent, one line per turn of the event loop.
    std::unique_ptr<QFile> commandFile;
    QPointer<QProgressDialog> fileProgress;
};
