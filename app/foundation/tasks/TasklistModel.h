// The tasks of the load window's busy screen, in display order: column 0 holds ">" for the task
// in execution, column 1 its text.
#pragma once

#include "foundation/Task.h"

#include <QAbstractTableModel>
#include <QList>

class TasklistModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TasklistModel(QObject* parent = nullptr);
    ~TasklistModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

protected slots:
    void resetInternalData() override;

private:
    QList<Task> tasks_;
};

Q_DECLARE_METATYPE(TasklistModel*)
