#pragma once

// What a screen reader hears of this process over AT-SPI, asked by tests/support/atspi_tree.py
// (named by TAMSEL_ATSPI_TREE). Works only on a real display (xcb) with the accessibility bus,
// as the ctest entries "*_atspi" provide under Xvfb; tests skip themselves elsewhere.

#include "TestSupport.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

namespace AtSpiTree {

inline bool available()
{
    return QGuiApplication::platformName() == u"xcb" && !qEnvironmentVariableIsEmpty("TAMSEL_ATSPI_TREE");
}

// One node: depth, role, name, description.
using Node = QStringList;

inline QList<Node> heard()
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"),
                  {qEnvironmentVariable("TAMSEL_ATSPI_TREE"), QString::number(QCoreApplication::applicationPid())});
    // The event loop keeps running: the walker's questions are answered by this process.
    EXPECT_TRUE(TestSupport::runUntil([&] { return process.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    QList<Node> nodes;
    for (const QString &line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        nodes << line.split(QLatin1Char('\t'));
    return nodes;
}

// A node of `role` whose name or description is `label` (or, with `prefix`, begins with it).
inline bool hears(const QList<Node> &nodes, const QString &role, const QString &label, bool prefix = false)
{
    return std::any_of(nodes.begin(), nodes.end(), [&](const Node &node) {
        const auto matches = [&](const QString &text) { return prefix ? text.startsWith(label) : text == label; };
        return node.size() == 4 && node[1] == role && (matches(node[2]) || matches(node[3]));
    });
}

inline std::string dump(const QList<Node> &nodes)
{
    QStringList lines;
    for (const Node &node : nodes)
        lines << node.join(QLatin1Char('|'));
    return lines.join(QLatin1Char('\n')).toStdString();
}

} // namespace AtSpiTree
