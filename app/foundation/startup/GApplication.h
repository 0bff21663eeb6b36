// The application object: delivers events inside an exception trap, so that a failing handler is
// logged and shown before the program ends.
#pragma once

#include <QApplication>

class GApplication : public QApplication {
    Q_OBJECT
public:
    GApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
