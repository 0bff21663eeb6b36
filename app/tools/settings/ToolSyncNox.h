// Copies a folder tree of this computer onto the connected unit's file system: the device library
// sends every file below the chosen root that the unit does not already hold unchanged and
// reports each file, which the dialog that started the run shows with a progress bar.
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class ToolSyncNox;
}

// The device library's report before each file: a progress value and "Transmit/Verify File: ..."
void syncProgressCallback(int progress, const char* text);

class ToolSyncNox : public QDialog {
    Q_OBJECT
public:
    // The root's UTF-8 form and terminator must fit the library's 300-byte path field.
    static constexpr int RootFieldSize = 300;

    // Builds the form and wires its buttons; progress and file label start hidden.
    explicit ToolSyncNox(QWidget* parent = nullptr);
    ~ToolSyncNox() override;

    Ui::ToolSyncNox& form() const { return *ui; }
    // The root as the library takes it: "/" between folders and exactly one at the end; empty for
    // an empty text.
    static QString libraryRoot(const QString& typed);

signals:
    void progressChanged(int progress);
    void fileChanged(const QString& filename);

public slots:
    void browsePressed();
    void syncPressed();
    void progressSet(int progress);
    void fileSet(const QString& filename);

private:
    std::unique_ptr<Ui::ToolSyncNox> ui;
};
