// Formats the handheld unit's memory card in its constructor, showing a "please wait" dialog while
// the unit works. The last one made stays until the next formatting replaces it.
#pragma once

#include <QWidget>

#include <memory>

class QDialog;

class Format : public QWidget {
    Q_OBJECT

public:
    Format();
    ~Format() override;

    static Format* current();

private:
    std::unique_ptr<QDialog> dialog;
};
