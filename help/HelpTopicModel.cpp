/*
 * Presents the process-wide help topic list as a one-column table and keeps no copy, so a change
 * to the list must be followed by reloadData().
 */
#include "HelpTopicModel.h"

#include "HelpPanel.h"

int HelpTopicModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent means a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : int(HelpPanel::topics().size());
}

int HelpTopicModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant HelpTopicModel::data(const QModelIndex &index, int role) const
{
    const QList<QVariantMap> &topics = HelpPanel::topics();
    if (role != Qt::DisplayRole || index.row() < 0 || index.row() >= topics.size())
        return {};
    return topics[index.row()].value(QStringLiteral("head"));
}

void HelpTopicModel::reloadData()
{
    beginResetModel();
    endResetModel();
}
