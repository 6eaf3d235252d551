#pragma once

#include "median.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QSize>
#include <QStringList>
#include <QTreeWidget>

#include <vector>

// How long `step` and the event processing after it (the repaint) take, in milliseconds.
template <typename Step> double time_ms(Step step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    QCoreApplication::processEvents();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// The yardstick the list benchmarks measure against: a plain QTreeWidget of `size`, emptied and
// filled with `rows` (one text per column), nothing filtered, nothing sorted; the median of
// `rounds` fills, repaint included.
inline double fill_tree_ms(const std::vector<QStringList>& rows, QSize size, int rounds)
{
    QTreeWidget tree;
    tree.setColumnCount(5);
    tree.setUniformRowHeights(true);
    tree.resize(size);
    tree.show();
    QCoreApplication::processEvents();
    std::vector<double> fills;
    for (int round = 0; round < rounds; ++round) {
        fills.push_back(time_ms([&] {
            tree.setUpdatesEnabled(false);
            tree.clear();
            QList<QTreeWidgetItem*> items;
            items.reserve(static_cast<qsizetype>(rows.size()));
            for (const QStringList& row : rows) {
                items.push_back(new QTreeWidgetItem(row));
            }
            tree.addTopLevelItems(items);
            tree.setUpdatesEnabled(true);
        }));
    }
    return median(fills);
}
