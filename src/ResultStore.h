#pragma once
// Big command results waiting for the page to fetch them over the app scheme. Each is taken once.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

class ResultStore {
public:
    QString put(QByteArray body);
    std::optional<QByteArray> take(const QString& token);
    void clear() { m_items.clear(); }

private:
    QHash<QString, QByteArray> m_items;
};
