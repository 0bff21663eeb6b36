/*
 * Shows the task model as a plain list without headers, selection, editing or scroll bars, and
 * offers slots that append a task or change the status of the last one. Changes go through the
 * model, whose signals update the view.
 */
#include "foundation/TasklistWidget.h"

#include "foundation/TasklistModel.h"

#include <QHeaderView>

TasklistWidget::TasklistWidget(QWidget* parent)
    : QTableView(parent)
    , model_(new TasklistModel)
{
    setModel(model_);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    horizontalHeader()->setMinimumSectionSize(0);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// setModel takes no ownership and the model has no parent, so it is deleted here, after the view
// has let go of it.
TasklistWidget::~TasklistWidget()
{
    setModel(nullptr);
    delete model_;
}

void TasklistWidget::showNewTask(int status, const QString& description)
{
    const int row = model_->rowCount();
    model_->insertRows(row, 1);
    model_->setData(model_->index(row, 0), status, Qt::EditRole);
    model_->setData(model_->index(row, 1), description, Qt::EditRole);
}

void TasklistWidget::updateLastTaskStatus(int status)
{
    const int rows = model_->rowCount();
    if (rows > 0)
        model_->setData(model_->index(rows - 1, 0), status, Qt::EditRole);
}

// The old last row must lose its mark first: after the append, the last row is the new task.
void TasklistWidget::showNewTaskInExecution(const QString& description)
{
    updateLastTaskStatus(0);
    showNewTask(1, description);
}
