// Tells about Delete, Enter and Insert presses on the object it filters, and lets them through.
#pragma once

#include <QObject>

class KeyFilter : public QObject {
    Q_OBJECT

public:
    explicit KeyFilter(QObject* parent = nullptr);

signals:
    void keyDelete();
    void keyEnter();
    void keyInsert();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
