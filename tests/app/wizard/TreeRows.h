// Selects rows of a tree of the job-list page by the text of their first column, as a click with Ctrl
// held on each would: top rows and file rows alike, the tree expanded first.
#pragma once

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QStringList>
#include <QTreeView>

#include <gtest/gtest.h>

inline void selectTreeRows(QTreeView* tree, const QStringList& texts)
{
    tree->expandAll();
    tree->selectionModel()->clearSelection();
    for (const QString& text : texts) {
        const QModelIndexList found = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, text, 1,
                                                           Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        tree->selectionModel()->select(found.first(), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        tree->selectionModel()->setCurrentIndex(found.first(), QItemSelectionModel::NoUpdate);
    }
}
