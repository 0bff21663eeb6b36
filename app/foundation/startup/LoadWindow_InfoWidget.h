// The program information panel of the load window: program, library and driver versions.
#pragma once

#include <QWidget>

#include <memory>

class Ui_LoadWindow_InfoWidget;

class LoadWindow_InfoWidget : public QWidget {
    Q_OBJECT
public:
    explicit LoadWindow_InfoWidget(QWidget* parent = nullptr);
    ~LoadWindow_InfoWidget() override;

    Ui_LoadWindow_InfoWidget* form() const { return form_.get(); }

private:
    std::unique_ptr<Ui_LoadWindow_InfoWidget> form_;
};
