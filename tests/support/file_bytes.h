#pragma once

// Whole files as bytes, for tests that compare what the program wrote byte for byte.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

#include <nlohmann/json.hpp>

// The file's bytes, or none when it cannot be read.
inline QByteArray read_bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the file's content; fails the running test when it cannot.
inline void write_bytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The bytes as JSON, members in their order.
inline nlohmann::ordered_json parse_json_bytes(const QByteArray& bytes)
{
    return nlohmann::ordered_json::parse(bytes.constBegin(), bytes.constEnd());
}
