// The borderless list of steps on the load window's busy screen; the running step carries ">".
#pragma once

#include <QTableView>

class TasklistModel;

class TasklistWidget : public QTableView {
    Q_OBJECT
public:
    explicit TasklistWidget(QWidget* parent = nullptr);
    ~TasklistWidget() override;

    TasklistModel* tasks() const { return model_; }

public slots:
    void showNewTask(int status, const QString& description);
    void updateLastTaskStatus(int status);
    void showNewTaskInExecution(const QString& description);

private:
    TasklistModel* model_;
};
