/*
 * Keeps the task list as a two-column table in which each row is one Task. Rows come in blank
 * through insertRows and get their status and text afterwards through setData, one cell at a time;
 * data turns them into what a view shows.
 */
#include "foundation/TasklistModel.h"

TasklistModel::TasklistModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

TasklistModel::~TasklistModel() = default;

int TasklistModel::rowCount(const QModelIndex& /*parent*/) const
{
    return static_cast<int>(tasks_.size());
}

int TasklistModel::columnCount(const QModelIndex& /*parent*/) const
{
    return 2;
}

QVariant TasklistModel::data(const QModelIndex& index, int role) const
{
    if ((role != Qt::DisplayRole && role != Qt::EditRole) || !index.isValid() || index.row() >= tasks_.size())
        return {};
    const Task& task = tasks_.at(index.row());
    switch (index.column()) {
    case 0:
        // Just status 1 gives the mark; 0 and other values leave the cell empty.
        return task.status == 1 ? QStringLiteral(">") : QString();
    case 1:
        return task.description;
    default:
        return {};
    }
}

bool TasklistModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= tasks_.size())
        return false;
    Task& task = tasks_[index.row()];
    if (index.column() == 0)
        task.status = value.toInt();
    else if (index.column() == 1)
        task.description = value.toString();
    else
        return false;
    emit dataChanged(index, index, {Qt::EditRole});
    return true;
}

bool TasklistModel::insertRows(int row, int count, const QModelIndex& parent)
{
    // A row equal to the size is allowed and appends.
    if (row < 0 || row > tasks_.size() || count < 1)
        return false;
    // The last row is inclusive: row 2 with count 3 announces rows 2 to 4.
    beginInsertRows(parent, row, row + count - 1);
    for (int i = 0; i < count; ++i)
        tasks_.insert(row, Task());
    endInsertRows();
    return true;
}

bool TasklistModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (row < 0 || count < 1 || row + count > tasks_.size())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    tasks_.remove(row, count);
    endRemoveRows();
    return true;
}

// Emits no row signals itself; Qt calls it as a model reset ends, which tells the views.
void TasklistModel::resetInternalData()
{
    tasks_.clear();
}
